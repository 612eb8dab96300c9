// The target flag's art (TargetFlagArt.h). Coordinates in twips, y down.

#include "TargetFlagArt.h"

#include "SamplePalette.h"
#include "SampleShapes.h"

namespace sampleart {

namespace {

using namespace swfw;
using namespace palette;

// The pole: 120 twips wide, from its foot on the origin up to its knob.
const int kPoleHalf = 60, kPoleTop = -2400, kKnob = 110;
// The pennant hangs right of the pole from its top: 1100 twips long, 800 deep.
const int kPennantTop = -2340, kPennantBottom = -1540, kPennantLength = 1100;

std::vector<Pt> pennantPoints(int grow) {
    return {{kPoleHalf - grow, kPennantTop - grow},
            {kPoleHalf + kPennantLength + 2 * grow, (kPennantTop + kPennantBottom) / 2},
            {kPoleHalf - grow, kPennantBottom + grow}};
}

Shape outlines() {
    Shape s;
    s.bounds =
        Rect{-kKnob - kOutline, kPoleHalf + kPennantLength + 2 * kOutline, kPoleTop - kKnob - kOutline, kOutline};
    s.fills = {FillStyle::solid(kOutlineColor)};
    rect(s.records, 1, -kPoleHalf - kOutline, kPoleTop, kPoleHalf + kOutline, kOutline);
    circle(s.records, 1, 0, kPoleTop, kKnob + kOutline);
    polygon(s.records, 1, pennantPoints(kOutline));
    return s;
}

Shape pole() {
    Shape s;
    s.bounds = Rect{-kKnob, kKnob, kPoleTop - kKnob, 0};
    s.fills = {FillStyle::linear(horizontalRamp(-kPoleHalf, kPoleHalf), {{0, kBrassLight}, {255, kBrassDark}}),
               FillStyle::radial(radialAround(-30, kPoleTop - 40, kKnob * 2), {{0, kBrassLight}, {255, kGold}})};
    rect(s.records, 1, -kPoleHalf, kPoleTop, kPoleHalf, 0);
    circle(s.records, 2, 0, kPoleTop, kKnob);
    return s;
}

Shape pennant() {
    Shape s;
    s.bounds = Rect{kPoleHalf, kPoleHalf + kPennantLength, kPennantTop, kPennantBottom};
    s.fills = {FillStyle::linear(verticalRamp(kPennantTop, kPennantBottom), {{0, kPaintRed}, {255, kWoodSeam}})};
    polygon(s.records, 1, pennantPoints(0));
    return s;
}

}  // namespace

void defineTargetFlag(MovieBuilder& b) {
    b.exported("markers/targetFlag",
               {{place(1, b.shape(outlines())), place(2, b.shape(pole())), place(3, b.shape(pennant()))}});
}

}  // namespace sampleart
