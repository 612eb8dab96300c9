#pragma once
// The rifle's art, added to weapons.swf (SampleMovies.h lists the movies):
//
//   "weapons/rifle"             the rifle piece: a gun-steel plate under an
//                               iron trunnion block that the barrel turns on
//   "weapons/rifleBarrel"       the long barrel, its pivot at the origin and
//                               its muzzle along +x, with "weapons/rifleBarrel_fire"
//                               (its recoil, 10 frames) and "weapons/rifleBarrel_idle"
//   "weapons/bullet"            the brass slug it fires, nose along +x

#include "MovieBuilder.h"

namespace sampleart {

/// Defines the rifle's shapes from `firstId` on and its sprites from
/// `firstId` + 10, and writes their exports (named after the builder's root).
void addRifleArt(MovieBuilder& b, int firstId);

}  // namespace sampleart
