#pragma once
// The plate under every gun piece of the sample art: 800 twips square of gun
// steel lit from above inside the outline, a seam across its lower half and
// rivets in pairs; the gun's own housing is drawn over it. And the sprites
// every gun exports for its piece and its barrel.

#include "MovieBuilder.h"
#include "SamplePalette.h"
#include "SampleShapes.h"
#include "SwfWriter.h"

#include <initializer_list>
#include <string>

namespace sampleart {

/// The plate, its fills first in its list: the outline, the steel, the seam,
/// the rivets (a pair, at x -300 and 300, on each of `rivetRows`, in order).
inline swfw::Shape gunPlateShape(std::initializer_list<int> rivetRows) {
    namespace pal = palette;
    swfw::Shape s;
    s.bounds = swfw::Rect{-400, 400, -400, 400};
    outlinedRect(s, ramp(pal::kGunSteelLight, pal::kGunSteelDark), -400, -400, 400, 400);
    rect(s.records, solidFill(s, pal::kSteelSeam), -360, 88, 360, 112);
    const int rivet = solidFill(s, pal::kRivet);
    for (int y : rivetRows)
        for (int x : {-300, 300}) circle(s.records, rivet, x, y, 22);
    return s;
}

/// A gun's sprites: the piece's shape as `name`, its barrel's as `name` +
/// "Barrel", the barrel's `fire` frames as `name` + "Barrel_fire" and the
/// barrel at rest as `name` + "Barrel_idle".
inline void exportGun(MovieBuilder& b, const std::string& name, int piece, int barrel,
                      const MovieBuilder::Frames& fire) {
    b.exported(name, {{place(1, piece)}});
    b.exported(name + "Barrel", {{place(1, barrel)}});
    b.exported(name + "Barrel_fire", fire);
    b.exported(name + "Barrel_idle", {{place(1, barrel)}});
}

}  // namespace sampleart
