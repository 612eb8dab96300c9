#pragma once
// The world pictures of the level select, drawn from code: 60 x 40 scenes of
// the four worlds, registered at their centre, standing in for the SWF
// sprites "/ui/levelSelect/lvlbugWorldImgs/<world>".

#include "SpriteFileEncoder.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace spritefile {

/// The picture of the world ("jungle", "village", "ice", "lab"); a plain sky for any other.
Image worldPicture(const std::string& world);
/// Appends each picture as "swfSprites/ui/levelSelect/lvlbugWorldImgs/<world>.png" with its settings.
void appendWorldPictureSources(std::vector<std::pair<std::string, std::vector<uint8_t>>>& files);

}  // namespace spritefile
