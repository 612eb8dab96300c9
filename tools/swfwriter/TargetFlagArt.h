#pragma once
// The target flag's art, "markers/targetFlag" of data/assets/swf/markers.swf:
// a brass pole standing up from its foot on the origin, 2400 twips tall,
// with a cloth pennant on its top half that leaves room for the flag's
// number. Drawn in twips for 0.05 pixels per twip.

#include "SwfWriter.h"

#include <string>
#include <utility>
#include <vector>

namespace sampleart {

/// Defines the flag's shapes and sprite in `tags` from id `nextId` on and
/// appends the sprite's export.
void defineTargetFlag(swfw::TagStream& tags, std::vector<std::pair<int, std::string>>& exports, int& nextId);

}  // namespace sampleart
