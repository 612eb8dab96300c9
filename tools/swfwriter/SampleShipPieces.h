#pragma once
// The sample ship's own art (SampleMovies.h lists the movies):
//
//   data/assets/swf/pieces.swf   "ships/woodPlate", "ships/stonePlate", "ships/steelPlate",
//                                "ships/core", "ships/gunMount", "ships/balloonPlate" with
//                                "ships/balloonPlate_open", "ships/driveWheel", "ships/balloon",
//                                "ships/chair", "ships/shieldPlate"
//   data/assets/swf/effects.swf  "fx/iceBlock", "fx/chip"
//
// and the gunner who sits on the chair, added to crew.swf: "crew/gunner" with
// "crew/gunner_sit" and "crew/gunner_surrender".

#include "MovieBuilder.h"

#include <string>

namespace sampleart {

std::string piecesMovie();
std::string effectsMovie();

/// Defines the gunner's shapes from `firstId` on and his sprites from
/// `firstId` + 10, and writes their exports (named after the builder's root);
/// `arm` and `head` are the ids of the sailor's arm and head shapes.
void addGunner(MovieBuilder& b, int firstId, int arm, int head);

}  // namespace sampleart
