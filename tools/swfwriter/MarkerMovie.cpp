// The sample markers (MarkerMovie.h). Coordinates in twips, y down.

#include "MarkerMovie.h"

#include "MovieBuilder.h"
#include "SamplePalette.h"
#include "SampleShapes.h"
#include "SwfWriter.h"
#include "TargetFlagArt.h"

#include <vector>

namespace sampleart {

namespace {

using namespace swfw;
using namespace palette;

// The indicator plate: 3200 x 1280 twips, its point on the origin.
const int kPlateLength = 3200;
const int kPlateHalfHeight = 640;
const int kPointLength = 800;

// The plate pointing right with its point at x 0, grown by `grow` on every side;
// `dir` -1 mirrors it to point left.
std::vector<Pt> platePoints(int dir, int grow) {
    const int back = -kPlateLength - grow, shoulder = -kPointLength + grow / 2, h = kPlateHalfHeight + grow;
    std::vector<Pt> pts = {{back, -h}, {shoulder, -h}, {grow * 2, 0}, {shoulder, h}, {back, h}};
    if (dir < 0) {
        // Mirrored points run anticlockwise; reversed they run clockwise again.
        std::vector<Pt> mirrored;
        for (auto it = pts.rbegin(); it != pts.rend(); ++it) mirrored.emplace_back(-it->first, it->second);
        return mirrored;
    }
    return pts;
}

// One look of an indicator: the face's colour and how far it sinks.
struct Look {
    const char* name;
    Rgba face;
    int sink;
};

Shape plateOutline(int dir) {
    Shape s;
    s.bounds =
        dir > 0
            ? Rect{-kPlateLength - kOutline, 2 * kOutline, -kPlateHalfHeight - kOutline, kPlateHalfHeight + kOutline}
            : Rect{-2 * kOutline, kPlateLength + kOutline, -kPlateHalfHeight - kOutline, kPlateHalfHeight + kOutline};
    s.fills = {FillStyle::solid(kOutlineColor)};
    polygon(s.records, 1, platePoints(dir, kOutline));
    return s;
}

Shape plateFace(int dir, const Look& look) {
    Shape s;
    const int h = kPlateHalfHeight;
    s.bounds = dir > 0 ? Rect{-kPlateLength, 0, -h, h} : Rect{0, kPlateLength, -h, h};
    s.fills = {FillStyle::linear(verticalRamp(-h + look.sink, h + look.sink),
                                 {{0, shade(look.face, 30)}, {255, shade(look.face, -40)}})};
    polygon(s.records, 1, platePoints(dir, 0));
    return s;
}

// A shine along the plate's upper edge, clear of the point.
Shape plateShine(int dir, const Look& look) {
    Shape s;
    const int y0 = -kPlateHalfHeight + 80 + look.sink;
    const int x0 = dir > 0 ? -kPlateLength + 120 : kPointLength;
    const int x1 = dir > 0 ? -kPointLength : kPlateLength - 120;
    s.bounds = Rect{x0, x1, y0, y0 + 60};
    s.fills = {FillStyle::solid(shade(look.face, 70))};
    rect(s.records, 1, x0, y0, x1, y0 + 60);
    return s;
}

// An indicator's sprites: the base (its idle look, which the pointer hits)
// and one per look.
void defineIndicator(MovieBuilder& b, const std::string& name, int dir) {
    const std::vector<Look> looks = {
        {"idle", kPaintRed, 0}, {"hover", shade(kPaintRed, 40), 0}, {"depressed", shade(kPaintRed, -40), 40}};
    const int outline = b.shape(plateOutline(dir));
    std::vector<std::vector<Place>> frames;
    for (const Look& look : looks) {
        const int face = b.shape(plateFace(dir, look));
        const int shine = b.shape(plateShine(dir, look));
        frames.push_back({place(1, outline), place(2, face), place(3, shine)});
    }
    b.exported(name, {frames[0]});
    for (size_t i = 0; i < looks.size(); ++i) b.exported(name + "_" + looks[i].name, {frames[i]});
}

// The battle camera's arrow, 1400 x 880 twips left of its origin: a brass
// shaft with a head at each end, so one marker serves both edges. Grown by
// `grow`, it is the outline band around itself.
std::vector<Pt> arrowPoints(int grow) {
    const int shaft = 160 + grow, head = 440 + 2 * grow, right = -400 - grow, left = -1000 + grow;
    return {{left, -shaft}, {right, -shaft}, {right, -head}, {2 * grow, 0},         {right, head},
            {right, shaft}, {left, shaft},   {left, head},   {-1400 - 2 * grow, 0}, {left, -head}};
}

Shape arrowShape() {
    Shape s;
    s.bounds = Rect{-1400 - 2 * kOutline, 2 * kOutline, -440 - 2 * kOutline, 440 + 2 * kOutline};
    s.fills = {FillStyle::solid(kOutlineColor),
               FillStyle::radial(radialAround(-900, -300, 1400), {{0, kBrassLight}, {255, kBrassDark}})};
    polygon(s.records, 1, arrowPoints(kOutline));
    polygon(s.records, 2, arrowPoints(0));
    return s;
}

// The reticle: a red ring of 1200 twips with four ticks across it and a dot
// in the middle. Outlines and paint are separate shapes, so that no two
// outlines of one fill style overlap.
const int kRing = 1200, kRingWidth = 160, kTickFrom = 700, kTickTo = 1500, kTickHalf = 80, kDot = 100;

Shape reticleRingOutline() {
    Shape s;
    s.bounds = Rect{-kRing - kOutline, kRing + kOutline, -kRing - kOutline, kRing + kOutline};
    s.fills = {FillStyle::solid(kOutlineColor)};
    circle(s.records, 1, 0, 0, kRing + kOutline);
    circle(s.records, 1, 0, 0, kRing - kRingWidth - kOutline, true);
    return s;
}

// The four ticks, right, down, left, up, as rectangles grown by `grow`.
void ticks(std::vector<ShapeRecord>& r, int f, int grow) {
    const int a = kTickFrom - grow, b = kTickTo + grow, w = kTickHalf + grow;
    rect(r, f, a, -w, b, w);
    rect(r, f, -w, a, w, b);
    rect(r, f, -b, -w, -a, w);
    rect(r, f, -w, -b, w, -a);
}

Shape reticleTickOutlines() {
    Shape s;
    const int e = kTickTo + kOutline;
    s.bounds = Rect{-e, e, -e, e};
    s.fills = {FillStyle::solid(kOutlineColor)};
    ticks(s.records, 1, kOutline);
    circle(s.records, 1, 0, 0, kDot + kOutline);
    return s;
}

Shape reticlePaint() {
    Shape s;
    s.bounds = Rect{-kTickTo, kTickTo, -kTickTo, kTickTo};
    s.fills = {FillStyle::solid(kPaintRed)};
    circle(s.records, 1, 0, 0, kRing);
    circle(s.records, 1, 0, 0, kRing - kRingWidth, true);
    return s;
}

Shape reticleTicks() {
    Shape s;
    s.bounds = Rect{-kTickTo, kTickTo, -kTickTo, kTickTo};
    s.fills = {FillStyle::solid(kPaintRed)};
    ticks(s.records, 1, 0);
    circle(s.records, 1, 0, 0, kDot);
    return s;
}

}  // namespace

std::string markerMovie() {
    MovieBuilder b(8000, 8000);

    defineIndicator(b, "markers/indicatorLeft", -1);
    defineIndicator(b, "markers/indicatorRight", 1);

    b.exported("markers/arrow", {{place(1, b.shape(arrowShape()))}});

    b.exported("markers/reticle", {{place(1, b.shape(reticleRingOutline())), place(2, b.shape(reticleTickOutlines())),
                                    place(3, b.shape(reticlePaint())), place(4, b.shape(reticleTicks()))}});

    defineTargetFlag(b);

    return b.finish();
}

}  // namespace sampleart
