#pragma once
/// The world the game plays until levels load by themselves: the template
/// tree on "/objects/", an environment on it, "/activeLevel" aliased to the
/// level's directory and that directory populated. Main thread only.

#include "core/RefCounted.h"

#include <string>

class Env;

/// The level directory the game starts in, below "/objects/".
constexpr const char* kStartLevelDir = "levels/demo";

/// Builds the world on the level directory (a path below "/objects/").
StrongPtr<Env> buildGameWorld(const std::string& levelDir = kStartLevelDir);
