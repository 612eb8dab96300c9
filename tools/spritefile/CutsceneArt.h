#pragma once
// The cutscene pictures of the sample data, drawn from code: 960 x 540
// scenes of ships in the sky (the first at Tarnwing's harbour, its town on a
// hill over the sea at dawn), registered at their centre.

#include "SpriteFileEncoder.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace spritefile {

/// The picture of that name ("harbour", "launch", "pursuit", "skyline"); a
/// plain sky for any other.
Image cutscenePicture(const std::string& name);
/// Appends each picture as "sprites/cutscenes/<name>.png" with its settings.
void appendCutsceneSources(std::vector<std::pair<std::string, std::vector<uint8_t>>>& files);

}  // namespace spritefile
