#pragma once
// The sample markers of the cameras and the aim, data/assets/swf/markers.swf.
// Drawn in twips for 0.05 pixels per twip.
//
//   "markers/indicatorLeft", "markers/indicatorRight": the level camera's
//     clickable plates for ships out of view, each a red plate ending in a
//     point on its origin (the left one reaching right from it, the right one
//     left), with one sprite per look ("_idle", "_hover", "_depressed");
//   "markers/arrow": the battle camera's marker for the enemy out of view, a
//     brass arrow with a head at each end, reaching left from its origin;
//   "markers/reticle": the aiming ring, centred on its origin;
//   "markers/targetFlag": the target flag's pole and pennant (TargetFlagArt.h).

#include <string>

namespace sampleart {

std::string markerMovie();

}  // namespace sampleart
