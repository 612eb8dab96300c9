#pragma once
// The special weapons' art, added to weapons.swf (SampleMovies.h lists the movies):
//
//   "weapons/backLaser"         the laser piece: a gun-steel plate under a
//                               copper coil housing that the emitter turns on
//   "weapons/backLaserBarrel"   the emitter, its pivot at the origin and its
//                               lens along +x, with "weapons/backLaserBarrel_fire"
//                               (the lens glowing, 8 frames, looped while the
//                               beam is on) and "weapons/backLaserBarrel_idle"
//   "weapons/lightningGun"      the lightning gun piece: a gun-steel plate under
//                               a brass mast housing that the tube turns on
//   "weapons/lightningGunBarrel" the launcher tube, pivot at the origin, mouth
//                               along +x, with "weapons/lightningGunBarrel_fire"
//                               (its kick, 8 frames) and "weapons/lightningGunBarrel_idle"
//   "weapons/lightningRod"      the copper rod it fires, point along +x
//   "weapons/lightningRodStub"  the blackened stub a rod leaves after its strike
//   "weapons/seedlingLauncher"  the seedling launcher piece: a gun-steel plate
//                               under a wooden trestle that the arm turns on
//   "weapons/seedlingLauncherBarrel" the throwing arm, pivot at the origin,
//                               its cup 24 pixels up (-y)
//   "weapons/seedling"          the seedling, with "weapons/seedling_sabatoge"
//                               (24 frames, played once a time),
//                               "weapons/seedling_leap" (12) and
//                               "weapons/seedling_grapplePull" (8)

#include "MovieBuilder.h"

namespace sampleart {

/// Defines the special weapons' shapes and sprites from `firstId` on, each
/// weapon's shapes and then its sprites in blocks of ids from round numbers,
/// and writes each weapon's exports (named after the builder's root).
void addSpecialWeaponsArt(MovieBuilder& b, int firstId);

}  // namespace sampleart
