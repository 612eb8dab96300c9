#pragma once
// The sample ship's own art (SampleMovies.h lists the movies):
//
//   data/assets/swf/pieces.swf   "ships/woodPlate", "ships/stonePlate", "ships/steelPlate",
//                                "ships/core", "ships/gunMount", "ships/balloonPlate" with
//                                "ships/balloonPlate_open", "ships/driveWheel", "ships/balloon",
//                                "ships/chair"
//   data/assets/swf/effects.swf  "fx/iceBlock", "fx/chip"
//
// and the gunner who sits on the chair, added to crew.swf: "crew/gunner" with
// "crew/gunner_sit" and "crew/gunner_surrender".

#include "SwfWriter.h"

#include <string>

namespace sampleart {

std::string piecesMovie();
std::string effectsMovie();

/// Defines the gunner's shapes and sprites from `firstId` on and exports
/// them; `arm` and `head` are the ids of the sailor's arm and head shapes.
void addGunner(swfw::TagStream& tags, int firstId, int arm, int head);

}  // namespace sampleart
