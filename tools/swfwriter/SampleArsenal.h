#pragma once
// The art of the heavier weapons (SampleMovies.h lists the movies):
//
//   data/assets/swf/arsenal.swf  the six gun mounts "arsenal/cannonMount",
//                                "arsenal/timeBomberMount", "arsenal/mirvMount",
//                                "arsenal/rocketMount", "arsenal/flamerMount",
//                                "arsenal/rapidRifleMount"; their projectiles
//                                "arsenal/bomb", "arsenal/canister",
//                                "arsenal/rocket", "arsenal/slug"; and
//                                "arsenal/mine"
//
// In the pieces' style: twips with y down at 0.05 pixels per twip, a mount
// 800 twips square round its origin, projectiles pointing along +x.

#include <string>

namespace sampleart {

std::string arsenalMovie();

}  // namespace sampleart
