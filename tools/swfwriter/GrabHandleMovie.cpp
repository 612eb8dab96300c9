// The grab handle and rotation markers (GrabHandleMovie.h). Coordinates in
// twips, y down.

#include "GrabHandleMovie.h"

#include "MovieBuilder.h"
#include "SamplePalette.h"
#include "SampleShapes.h"
#include "SwfWriter.h"
#include "WidgetArt.h"

#include <cmath>
#include <vector>

namespace sampleart {

namespace {

using namespace swfw;
using namespace palette;

// The buttons: 600 twips square with well rounded corners (the widgets'
// shine needs a straight stretch of the top edge).
const int kButtonHalf = 300;
const int kButtonCorner = 180;
const int kIconReach = 210;

// A four-way arrow of reach `kIconReach`, grown by `grow` on every side.
std::vector<Pt> crossArrowPoints(int grow) {
    const int w = 40 + grow, l = 120 - grow / 2, h = 100 + 2 * grow, t = kIconReach + 2 * grow;
    return {{t, 0},   {l, h},   {l, w},  {w, w},  {w, l},  {h, l},   {0, t},   {-h, l},
            {-w, l},  {-w, w},  {-l, w}, {-l, h}, {-t, 0}, {-l, -h}, {-l, -w}, {-w, -w},
            {-w, -l}, {-h, -l}, {0, -t}, {h, -l}, {w, -l}, {w, -w},  {l, -w},  {l, -h}};
}

// Three quarters of a ring ending in an arrow head, clockwise on screen,
// grown by `grow` on every side.
std::vector<Pt> turnArrowPoints(int grow) {
    const double outer = 170 + grow, inner = 100 - grow, middle = 135, head = 75 + 2 * grow;
    const double from = -M_PI * 0.5, to = M_PI * 0.9;
    const int steps = 12;
    auto at = [](double radius, double angle) {
        return Pt(int(std::lround(radius * std::cos(angle))), int(std::lround(radius * std::sin(angle))));
    };
    std::vector<Pt> pts;
    for (int i = 0; i <= steps; ++i) pts.push_back(at(outer, from + (to - from) * i / steps));
    pts.push_back(at(middle + head, to));
    pts.push_back(at(middle, to + 0.75 + grow / 300.0));
    pts.push_back(at(middle - head, to));
    for (int i = steps; i >= 0; --i) pts.push_back(at(inner, from + (to - from) * i / steps));
    return pts;
}

// A cross of two bars, grown by `grow` on every side.
std::vector<Pt> crossPoints(int grow) {
    const int w = 45 + grow, l = 180 + grow;
    return turned(
        {{l, -w}, {l, w}, {w, w}, {w, l}, {-w, l}, {-w, w}, {-l, w}, {-l, -w}, {-w, -w}, {-w, -l}, {w, -l}, {w, -w}},
        M_PI / 4);
}

// An icon: its outline band under its paint.
Shape icon(const std::vector<Pt>& outline, const std::vector<Pt>& paint, const Rgba& color) {
    Shape s;
    const int e = kIconReach + 3 * kOutline;
    s.bounds = Rect{-e, e, -e, e};
    s.fills = {FillStyle::solid(kOutlineColor), FillStyle::solid(color)};
    polygon(s.records, 1, outline);
    polygon(s.records, 2, paint);
    return s;
}

// A button's looks around its icon.
void defineButton(MovieBuilder& b, const std::string& name, const Rgba& face, int iconId) {
    defineWidget(b, name, kButtonHalf, kButtonHalf, kButtonCorner,
                 {{"idle", face, 0}, {"hover", shade(face, 36), 0}, {"depressed", shade(face, -30), 30}},
                 {place(4, iconId)});
}

// A ring with a pointer along +x: the pivot marker and the handle's hub.
Shape ringMarker(int radius, int width, int pointer, const Rgba& color) {
    Shape s;
    const int e = radius + pointer + 2 * kOutline;
    s.bounds = Rect{-e, e, -e, e};
    s.fills = {FillStyle::solid(kOutlineColor),
               FillStyle::radial(radialAround(-radius / 3, -radius / 3, radius * 2), {{0, kBrassLight}, {255, color}})};
    circle(s.records, 1, 0, 0, radius + kOutline);
    circle(s.records, 1, 0, 0, radius - width - kOutline, true);
    if (pointer > 0) rect(s.records, 1, radius + kOutline, -30 - kOutline, radius + pointer + kOutline, 30 + kOutline);
    circle(s.records, 2, 0, 0, radius);
    circle(s.records, 2, 0, 0, radius - width, true);
    if (pointer > 0) rect(s.records, 2, radius + kOutline, -30, radius + pointer, 30);
    return s;
}

// The turn's handle: a red knob with a cream pointer along +x.
Shape knob() {
    Shape s;
    const int radius = 140, e = radius + 2 * kOutline;
    s.bounds = Rect{-e, e, -e, e};
    s.fills = {FillStyle::solid(kOutlineColor),
               FillStyle::radial(radialAround(-50, -50, 280), {{0, Rgba{224, 96, 80, 255}}, {255, kPaintRed}}),
               FillStyle::solid(kCloth)};
    circle(s.records, 1, 0, 0, radius + kOutline);
    circle(s.records, 2, 0, 0, radius);
    rect(s.records, 3, 0, -25, radius - 30, 25);
    return s;
}

}  // namespace

std::string grabHandleMovie() {
    MovieBuilder b(4000, 4000);

    const Rgba steel{70, 96, 140, 255};
    const int moveIcon = b.shape(icon(crossArrowPoints(kOutline), crossArrowPoints(0), kCloth));
    const int groupMoveIcon = b.shape(icon(crossArrowPoints(kOutline), crossArrowPoints(0), kGold));
    const int turnIcon = b.shape(icon(turnArrowPoints(kOutline), turnArrowPoints(0), kCloth));
    const int groupTurnIcon = b.shape(icon(turnArrowPoints(kOutline), turnArrowPoints(0), kGold));
    const int deleteIcon = b.shape(icon(crossPoints(kOutline), crossPoints(0), kCloth));

    const std::string root = "ui/builder/grabDingus/";
    defineButton(b, root + "buttonTranslate", steel, moveIcon);
    defineButton(b, root + "buttonTranslateMore", steel, groupMoveIcon);
    defineButton(b, root + "buttonRotate", steel, turnIcon);
    defineButton(b, root + "buttonRotateMore", steel, groupTurnIcon);
    defineButton(b, root + "buttonDelete", kPaintRed, deleteIcon);

    b.exported(root + "hub", {{place(1, b.shape(ringMarker(120, 50, 0, kBrassDark)))}});
    b.exported("builder/rotate/dingus", {{place(1, b.shape(ringMarker(180, 60, 200, kBrassDark)))}});
    b.exported("builder/rotate/dingusEnd", {{place(1, b.shape(knob()))}});

    return b.finish();
}

}  // namespace sampleart
