#pragma once
// The rifle's art, added to weapons.swf (SampleMovies.h lists the movies):
//
//   "weapons/rifle"             the rifle piece: a gun-steel plate under an
//                               iron trunnion block that the barrel turns on
//   "weapons/rifleBarrel"       the long barrel, its pivot at the origin and
//                               its muzzle along +x, with "weapons/rifleBarrel_fire"
//                               (its recoil, 10 frames) and "weapons/rifleBarrel_idle"
//   "weapons/bullet"            the brass slug it fires, nose along +x

#include "SwfWriter.h"

namespace sampleart {

/// Defines the rifle's shapes and sprites from `firstId` on and exports them.
void addRifleArt(swfw::TagStream& tags, int firstId);

}  // namespace sampleart
