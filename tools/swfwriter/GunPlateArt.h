#pragma once
// The plate under every gun piece of the sample art: 800 twips square of gun
// steel lit from above inside the outline, a seam across its lower half and
// rivets in pairs; the gun's own housing is drawn over it.

#include "SamplePalette.h"
#include "SampleShapes.h"
#include "SwfWriter.h"

#include <initializer_list>

namespace sampleart {

/// The plate as shape `id`, its fills first in its list: the outline, the
/// steel, the seam, the rivets (a pair, at x -300 and 300, on each of
/// `rivetRows`, in order).
inline swfw::Shape gunPlateShape(int id, std::initializer_list<int> rivetRows) {
    namespace pal = palette;
    swfw::Shape s;
    s.id = id;
    s.bounds = swfw::Rect{-400, 400, -400, 400};
    outlinedRect(s, ramp(pal::kGunSteelLight, pal::kGunSteelDark), -400, -400, 400, 400);
    rect(s.records, solidFill(s, pal::kSteelSeam), -360, 88, 360, 112);
    const int rivet = solidFill(s, pal::kRivet);
    for (int y : rivetRows)
        for (int x : {-300, 300}) circle(s.records, rivet, x, y, 22);
    return s;
}

}  // namespace sampleart
