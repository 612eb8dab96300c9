#pragma once
/// What the drawing benchmarks share. The GL set-up: a hidden 1280 x 720
/// window with its context, the extension loader, the game's "/assets" mounted
/// and the render manager with its main shader. False when any of it fails
/// (no display, no usable shader); the benchmark then skips itself.

#include "core/RefCounted.h"

class Env;
class GameObject;

bool openBenchGlContext(const char* title);

/// Object number `i` of a benchmark's crowd: in `env`, with a placement
/// spread over the screen and a render layer. The caller adds what draws and
/// starts it.
StrongPtr<GameObject> newScreenObject(Env& env, int i);
/// Sets the render manager's call, dynamic-call and polygon counters to 0.
void resetRenderCounters();
