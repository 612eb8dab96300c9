#pragma once
/// `applyBlastDamage`: the one area-damage routine of shells, explosives and
/// mines. Every object whose shape comes within `radius` of `centre` is
/// looked at once; the blaster's own team is spared but for its pieces that
/// are no longer connected to their ship; each object's nearest health takes
/// the hit, a damage spreader passing it on to its welded neighbours instead
/// (`CoHealth::spreadTargets`; but for "ice"); every health so chosen takes
/// the full `damage` once, in the order it was chosen, with no falloff. When
/// the mean of the material factors is below 0.5 the sound "damageWeak"
/// plays. World units (pixels). Main thread only.

#include "core/Matrix.h"

#include <string>

class Env;

void applyBlastDamage(Env* env, int team, const Vec2& centre, float radius, float damage,
                      const std::string& damageType);
