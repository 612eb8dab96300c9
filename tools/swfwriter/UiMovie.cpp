// The sample interface art (UiMovie.h). Coordinates in twips, y down, every
// widget centred on its origin.

#include "UiMovie.h"

#include "MovieBuilder.h"
#include "SampleShapes.h"
#include "SwfWriter.h"
#include "WidgetArt.h"

#include <vector>

namespace sampleart {

namespace {

using namespace swfw;

// A widget's dark rim: the whole outline, so the face and its shine lie over
// it. Shapes that overlap in one outline would cancel each other in the hit
// test, so each part is a shape of its own.
Shape rimShape(int hw, int hh, int radius) {
    Shape s;
    s.bounds = Rect{-hw, hw, -hh, hh};
    s.fills = {FillStyle::solid(Rgba{24, 28, 36, 255})};
    roundRect(s.records, 1, -hw, -hh, hw, hh, radius);
    return s;
}

// The face of one look inside the rim, lit from above, sunk by the look's depth.
Shape faceShape(int hw, int hh, int radius, const WidgetLook& look) {
    Shape s;
    const int y0 = -hh + 60 + look.sink, y1 = hh - 60 + look.sink;
    s.bounds = Rect{-hw + 60, hw - 60, y0, y1};
    s.fills = {FillStyle::linear(verticalRamp(y0, y1), {{0, shade(look.face, 30)}, {255, shade(look.face, -30)}})};
    roundRect(s.records, 1, -hw + 60, y0, hw - 60, y1, radius - 40);
    return s;
}

// A shine along the face's upper edge.
Shape shineShape(int hw, int hh, int radius, const WidgetLook& look) {
    Shape s;
    const int y0 = -hh + 60 + look.sink;
    s.bounds = Rect{-hw + radius, hw - radius, y0 + 30, y0 + 70};
    s.fills = {FillStyle::solid(shade(look.face, 60))};
    rect(s.records, 1, -hw + radius, y0 + 30, hw - radius, y0 + 70);
    return s;
}

}  // namespace

int defineWidget(MovieBuilder& b, const std::string& name, int hw, int hh, int radius,
                 const std::vector<WidgetLook>& looks, const std::vector<Place>& overlay) {
    const int rim = b.shape(rimShape(hw, hh, radius));
    std::vector<std::vector<Place>> frames;
    for (const WidgetLook& look : looks) {
        const int face = b.shape(faceShape(hw, hh, radius, look));
        const int shine = b.shape(shineShape(hw, hh, radius, look));
        frames.push_back({place(1, rim), place(2, face), place(3, shine)});
        frames.back().insert(frames.back().end(), overlay.begin(), overlay.end());
    }
    const int base = b.exported(name, {frames[0]});
    for (size_t i = 0; i < looks.size(); ++i) b.exported(name + "_" + looks[i].name, {frames[i]});
    return base;
}

namespace {

// The panel behind the widgets: dark glass in a light frame.
Shape panelShape() {
    Shape s;
    s.bounds = Rect{-3000, 3000, -3300, 3300};
    s.fills = {FillStyle::solid(Rgba{150, 160, 180, 255}), FillStyle::solid(Rgba{28, 34, 46, 235})};
    roundRect(s.records, 1, -3000, -3300, 3000, 3300, 400);
    roundRect(s.records, 2, -2920, -3220, 2920, 3220, 340);
    return s;
}

// A tick for the check box: a short stroke down to the right, a long one up.
Shape checkShape() {
    Shape s;
    s.bounds = Rect{-360, 400, -420, 340};
    s.fills = {FillStyle::solid(Rgba{40, 150, 60, 255})};
    polygon(s.records, 1, {{-360, -20}, {-220, -160}, {-60, 20}, {260, -420}, {400, -290}, {-60, 340}});
    return s;
}

// The builder's tooltip backdrop: a light frame round dark glass, 480
// pixels wide, centred on its origin. The tall one holds a line of text
// above a row of damage-type icons; the short one, its top edge level with
// the tall one's, holds the line alone.
Shape tooltipShape(int top, int bottom) {
    Shape s;
    s.bounds = Rect{-4800, 4800, top, bottom};
    s.fills = {FillStyle::solid(Rgba{150, 160, 180, 255}), FillStyle::solid(Rgba{28, 34, 46, 235})};
    roundRect(s.records, 1, -4800, top, 4800, bottom, 300);
    roundRect(s.records, 2, -4720, top + 80, 4720, bottom - 80, 250);
    return s;
}

// The sign of one damage type inside a round badge of radius 480: a bullet,
// a flame, a burst or a weight.
std::vector<Pt> damageSign(const std::string& type) {
    if (type == "ballistic") return {{-320, 120}, {120, 120}, {300, 0}, {120, -120}, {-320, -120}};
    if (type == "fire") return {{0, -340}, {200, -40}, {240, 200}, {0, 320}, {-240, 200}, {-200, -40}};
    if (type == "explosive")
        return {{0, -360}, {90, -120},  {340, -110}, {140, 40},    {220, 300},
                {0, 150},  {-220, 300}, {-140, 40},  {-340, -110}, {-90, -120}};
    return {{-300, -60}, {300, -60}, {300, 300}, {-300, 300}};  // crush: a block falling
}

// One damage-type icon: its badge and sign in colour ("on": the material
// takes the damage) and greyed under a bar ("off": it shrugs it off). The
// base sprite shows "on"; "<name>_on" and "<name>_off" are its looks.
void defineDamageIcon(MovieBuilder& b, const std::string& type, const Rgba& colour) {
    const std::string name = "ui/builder/materialHint/damageTypeIcons/" + type;
    std::vector<int> looks;
    std::vector<Place> onFrame;
    for (bool on : {true, false}) {
        const Rgba badge = on ? Rgba{236, 226, 200, 255} : Rgba{96, 96, 100, 255};
        const Rgba sign = on ? colour : Rgba{140, 140, 146, 255};
        Shape back;
        back.bounds = Rect{-480, 480, -480, 480};
        back.fills = {FillStyle::solid(Rgba{24, 28, 36, 255}), FillStyle::solid(badge)};
        circle(back.records, 1, 0, 0, 480);
        circle(back.records, 2, 0, 0, 420);
        const int backId = b.shape(back);
        Shape mark;
        mark.bounds = Rect{-360, 360, -360, 360};
        mark.fills = {FillStyle::solid(sign)};
        polygon(mark.records, 1, damageSign(type));
        std::vector<Place> frame = {place(1, backId), place(2, b.shape(mark))};
        if (!on) {
            Shape bar;
            bar.bounds = Rect{-400, 400, -400, 400};
            bar.fills = {FillStyle::solid(Rgba{170, 40, 40, 255})};
            polygon(bar.records, 1, {{-400, 330}, {330, -400}, {400, -330}, {-330, 400}});
            frame.push_back(place(3, b.shape(bar)));
        }
        looks.push_back(b.sprite({frame}));
        if (on) onFrame = frame;
    }
    // The base is defined after its looks but exported before them.
    b.exported(name, {onFrame});
    b.exportAs(looks[0], name + "_on");
    b.exportAs(looks[1], name + "_off");
}

}  // namespace

std::string uiMovie() {
    MovieBuilder b(8000, 8000);
    b.exported("ui/panel", {{place(1, b.shape(panelShape()))}});

    defineWidget(b, "ui/button", 2000, 560, 240, kBlueLooks);
    defineWidget(b, "ui/tab", 1000, 480, 200,
                 {{"idle", Rgba{90, 92, 104, 255}, 0},
                  {"hover", Rgba{130, 132, 152, 255}, 0},
                  {"selected", Rgba{220, 180, 80, 255}, 0}});
    defineWidget(b, "ui/checkBox", 480, 480, 120,
                 {{"idle", Rgba{226, 226, 216, 255}, 0},
                  {"hover", Rgba{250, 246, 200, 255}, 0},
                  {"depressed", Rgba{180, 180, 170, 255}, 30},
                  {"selected", Rgba{226, 226, 216, 255}, 0}});

    b.exported("ui/check", {{place(1, b.shape(checkShape()))}});

    b.exported("ui/builder/tooltip", {{place(1, b.shape(tooltipShape(-1700, 1700)))}});
    b.exported("ui/builder/tooltipLine", {{place(1, b.shape(tooltipShape(-1700, -300)))}});
    defineDamageIcon(b, "ballistic", Rgba{90, 90, 110, 255});
    defineDamageIcon(b, "fire", Rgba{230, 110, 30, 255});
    defineDamageIcon(b, "explosive", Rgba{200, 40, 40, 255});
    defineDamageIcon(b, "crush", Rgba{110, 80, 50, 255});

    // The builder's Go button, which ends the build and starts the battle: green.
    defineWidget(b, "ui/goButton", 1400, 560, 280,
                 {{"idle", Rgba{56, 140, 70, 255}, 0},
                  {"hover", Rgba{84, 184, 96, 255}, 0},
                  {"depressed", Rgba{36, 96, 48, 255}, 40},
                  {"selected", Rgba{206, 160, 56, 255}, 0}});

    return b.finish();
}

}  // namespace sampleart
