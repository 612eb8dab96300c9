// The builder's heads-up display (see SampleMovies.h), under
// "ui/builder/hud/": the left bar's panel, the trays' backdrop, the slot,
// tab and push buttons in the widget style of ui.swf, the lock and the
// cover of an entry the ship cannot afford, the clear question's panel, and
// the resource meter: the dial's rim and arm, the digit wheels (each digit
// rolls in from below over four frames), the gun bulbs (each tier's colour
// fades in over six frames; played backwards it goes out), the tier hints
// and the flash of a bulb that lights. Twips, y down, at 0.05 pixels per
// twip; every part is centred on its origin but the panel, which is drawn
// where it stands at the left edge of the 1920 x 1080 screen.

#include "SampleMovies.h"

#include "MovieBuilder.h"
#include "SamplePalette.h"
#include "SampleShapes.h"
#include "SwfWriter.h"
#include "WidgetArt.h"

#include <cmath>
#include <string>
#include <vector>

namespace sampleart {

namespace {

using namespace swfw;
using namespace palette;

constexpr int kPx = 20;  // twips per pixel

// A ring between two radii, edged on both sides.
Shape ring(int outer, int inner, const Rgba& light, const Rgba& dark) {
    return edgedRing(outer, inner,
                     FillStyle::radial(radialAround(-outer / 3, -outer / 3, outer * 2), {{0, light}, {255, dark}}));
}

// A seven-segment digit, 18 x 28 pixels around its origin, light on the
// dark window the wheel's cell draws; `segments` lists the lit ones.
Shape glyph(const std::string& segments) {
    const int w = 9 * kPx, h = 14 * kPx, t = 3 * kPx;
    struct Seg {
        char name;
        int x0, y0, x1, y1;
    };
    const Seg all[] = {{'a', -w + t, -h, w - t, -h + t},   {'b', w - t, -h + t, w, -t / 2},
                       {'c', w - t, t / 2, w, h - t},      {'d', -w + t, h - t, w - t, h},
                       {'e', -w, t / 2, -w + t, h - t},    {'f', -w, -h + t, -w + t, -t / 2},
                       {'g', -w + t, -t / 2, w - t, t / 2}};
    Shape s;
    s.bounds = Rect{-w, w, -h, h};
    s.fills = {FillStyle::solid(kCloth)};
    for (const Seg& seg : all)
        if (segments.find(seg.name) != std::string::npos) rect(s.records, 1, seg.x0, seg.y0, seg.x1, seg.y1);
    return s;
}

// A padlock: an iron shackle over a brass body with a keyhole.
Shape padlock() {
    const int u = kPx;
    Shape s;
    s.bounds = Rect{-14 * u, 14 * u, -20 * u, 16 * u};
    s.fills = {FillStyle::solid(kOutlineColor), FillStyle::solid(kIron),
               FillStyle::linear(verticalRamp(-2 * u, 16 * u), {{0, kBrassLight}, {255, kBrassDark}}),
               FillStyle::solid(kHole)};
    // The shackle: a thick arch, edged.
    polygon(s.records, 1,
            {{-10 * u, 0},
             {-10 * u, -12 * u},
             {-6 * u, -20 * u},
             {6 * u, -20 * u},
             {10 * u, -12 * u},
             {10 * u, 0},
             {6 * u, 0},
             {6 * u, -11 * u},
             {4 * u, -15 * u},
             {-4 * u, -15 * u},
             {-6 * u, -11 * u},
             {-6 * u, 0}});
    polygon(s.records, 2,
            {{-8 * u, -2 * u},
             {-8 * u, -12 * u},
             {-5 * u, -18 * u},
             {5 * u, -18 * u},
             {8 * u, -12 * u},
             {8 * u, -2 * u},
             {8 * u - kOutline, -2 * u},
             {8 * u - kOutline, -11 * u},
             {4 * u, -17 * u + kOutline},
             {-4 * u, -17 * u + kOutline},
             {-8 * u + kOutline, -11 * u},
             {-8 * u + kOutline, -2 * u}});
    roundRect(s.records, 1, -14 * u, -4 * u, 14 * u, 16 * u, 3 * u);
    roundRect(s.records, 3, -14 * u + kOutline, -4 * u + kOutline, 14 * u - kOutline, 16 * u - kOutline,
              3 * u - kOutline);
    circle(s.records, 4, 0, 3 * u, 3 * u);
    rect(s.records, 4, -u, 4 * u, u, 11 * u);
    return s;
}

// The cover of an entry the ship cannot afford: the slot greyed, crossed by a red bar.
Shape cover(int half) {
    Shape s;
    s.bounds = Rect{-half, half, -half, half};
    s.fills = {FillStyle::solid(Rgba{60, 60, 64, 170}), FillStyle::solid(Rgba{176, 48, 40, 200})};
    roundRect(s.records, 1, -half, -half, half, half, 8 * kPx);
    polygon(s.records, 2,
            turned({{-half + 8 * kPx, -2 * kPx},
                    {half - 8 * kPx, -2 * kPx},
                    {half - 8 * kPx, 2 * kPx},
                    {-half + 8 * kPx, 2 * kPx}},
                   -M_PI / 4));
    return s;
}

// The arm: a brass needle along +x from a hub on its origin.
Shape needle(int length) {
    const int u = kPx;
    Shape s;
    s.bounds = Rect{-8 * u, length, -8 * u, 8 * u};
    s.fills = {FillStyle::solid(kOutlineColor), FillStyle::solid(kPaintRed), FillStyle::solid(kBrassLight)};
    polygon(s.records, 1, {{0, -4 * u}, {length, 0}, {0, 4 * u}});
    polygon(s.records, 2, {{kOutline, -3 * u}, {length - 2 * kOutline, 0}, {kOutline, 3 * u}});
    circle(s.records, 1, 0, 0, 8 * u);
    circle(s.records, 3, 0, 0, 8 * u - kOutline);
    return s;
}

// The dial's rim: a steel ring round the slices, with ticks over its top
// half, every 18 degrees from the left end (the empty mark) to the right.
Shape dialRim(int inner, int outer) {
    Shape s = edgedRing(outer, inner, ramp(kSteelLight, kSteelDark, -outer, outer));
    for (int k = 0; k <= 10; ++k) {
        const double a = M_PI + M_PI * k / 10;
        polygon(s.records, 1,
                turned({{inner - 8 * kPx, -kPx}, {inner, -kPx}, {inner, kPx}, {inner - 8 * kPx, kPx}}, a));
    }
    return s;
}

}  // namespace

std::string builderHudMovie() {
    MovieBuilder b(kScreenWidth, kScreenHeight, "ui/builder/hud/");

    // The panel along the left edge, 220 pixels wide: iron with a steel face.
    b.exported("bar", {{place(1, b.shape(edgedBox(-20 * kPx, -20 * kPx, 220 * kPx, 1100 * kPx, 16 * kPx, kSteelDark,
                                                  Rgba{44, 50, 60, 255})))}});
    // The trays' backdrop, 200 x 520 pixels: dark glass.
    b.exported("trayBack", {{place(1, b.shape(edgedBox(-100 * kPx, -260 * kPx, 100 * kPx, 260 * kPx, 12 * kPx,
                                                       Rgba{40, 48, 66, 255}, Rgba{20, 24, 34, 255})))}});
    // The question's panel, 520 x 220 pixels.
    b.exported("confirm", {{place(1, b.shape(edgedBox(-260 * kPx, -110 * kPx, 260 * kPx, 110 * kPx, 20 * kPx,
                                                      Rgba{226, 226, 216, 255}, Rgba{170, 166, 150, 255})))}});

    // Widgets, in ui.swf's style: the slots a little sunk, tabs gold when selected.
    const std::vector<WidgetLook> slot = {{"idle", Rgba{96, 104, 120, 255}, 0},
                                          {"hover", Rgba{130, 140, 160, 255}, 0},
                                          {"depressed", Rgba{70, 76, 88, 255}, 40},
                                          {"selected", Rgba{96, 104, 120, 255}, 0}};
    defineWidget(b, "slot", 44 * kPx, 44 * kPx, 8 * kPx, slot);
    defineWidget(b, "tab", 46 * kPx, 20 * kPx, 8 * kPx, kBlueLooks);
    defineWidget(b, "button", 46 * kPx, 20 * kPx, 10 * kPx, kBlueLooks);
    defineWidget(b, "answer", 90 * kPx, 26 * kPx, 12 * kPx, kBlueLooks);

    b.exported("lock", {{place(1, b.shape(padlock()))}});
    b.exported("unaffordable", {{place(1, b.shape(cover(42 * kPx)))}});

    // The dial: its dark face, the slices of radius 70 over it (drawn by the
    // game), the rim over those, the arm over all.
    b.exported("dial", {{place(1, b.shape(litDisc(70 * kPx, Rgba{60, 56, 52, 255}, Rgba{30, 28, 26, 255})))}});
    b.exported("dialRim", {{place(1, b.shape(dialRim(70 * kPx, 80 * kPx)))}});
    b.exported("dialArm", {{place(1, b.shape(needle(66 * kPx)))}});

    // A digit wheel: a dark window, the digit rolling in from below.
    const char* const segments[] = {"abcdef", "bc",     "abdeg", "abcdg",   "bcfg",
                                    "acdfg",  "acdefg", "abc",   "abcdefg", "abcdfg"};
    const int window =
        b.shape(edgedBox(-11 * kPx, -17 * kPx, 11 * kPx, 17 * kPx, 3 * kPx, kHole, Rgba{50, 44, 40, 255}));
    std::vector<int> glyphs;
    for (const char* s : segments) glyphs.push_back(b.shape(glyph(s)));
    b.exported("digit", {{place(1, window), place(2, glyphs[0])}});
    for (int d = 0; d < 10; ++d) {
        std::vector<std::vector<Place>> frames;
        for (int k = 0; k < 4; ++k) {
            const Matrix2D at = Matrix2D::translate(0, (3 - k) * 4 * kPx);
            frames.push_back(k == 0 ? std::vector<Place>{place(1, window), place(2, glyphs[size_t(d)], at)}
                                    : std::vector<Place>{moveTo(2, at)});
        }
        b.exported("digit_" + std::to_string(d), frames);
    }

    // A gun bulb: dark glass; each tier's colour grows in over six frames
    // from the bare glass of its first, which a bulb put out (its colour
    // played backwards) comes to rest on, as dark as one never lit.
    const struct {
        const char* name;
        Rgba light, dark;
    } tiers[] = {
        {"bronze", kBronzeLight, kBronzeDark}, {"silver", kSilverLight, kSilverDark}, {"gold", kBrassLight, kGold}};
    const int glass = b.shape(litDisc(14 * kPx, Rgba{70, 64, 60, 255}, Rgba{30, 28, 26, 255}));
    b.exported("bulb", {{place(1, glass)}});
    b.exported("bulb_off", {{place(1, glass)}});
    for (const auto& tier : tiers) {
        const int lit = b.shape(litDisc(14 * kPx, tier.light, tier.dark));
        std::vector<std::vector<Place>> frames{{place(1, glass)}};
        for (int k = 1; k <= 6; ++k) {
            const double s = k / 6.0;
            frames.push_back(k == 1 ? std::vector<Place>{place(2, lit, Matrix2D::scale(s, s))}
                                    : std::vector<Place>{moveTo(2, Matrix2D::scale(s, s))});
        }
        b.exported(std::string("bulb_") + tier.name, frames);
    }
    // The tier that many guns would earn, a small medal under the bulb.
    const int hint0 = b.shape(litDisc(5 * kPx, tiers[0].light, tiers[0].dark));
    b.exported("tierHint", {{place(1, hint0, Matrix2D::translate(0, 22 * kPx))}});
    for (int t = 0; t < 3; ++t) {
        const int medal = t == 0 ? hint0 : b.shape(litDisc(5 * kPx, tiers[t].light, tiers[t].dark));
        b.exported("tierHint_" + std::to_string(t), {{place(1, medal, Matrix2D::translate(0, 22 * kPx))}});
    }
    // The flash of a bulb that lights: a bright ring that grows and goes.
    const int flash = b.shape(ring(22 * kPx, 14 * kPx, kCloth, kBrassLight));
    std::vector<std::vector<Place>> grow;
    for (int k = 1; k <= 8; ++k) {
        const double s = 0.6 + k * 0.1;
        grow.push_back(k == 1 ? std::vector<Place>{place(1, flash, Matrix2D::scale(s, s))}
                              : std::vector<Place>{moveTo(1, Matrix2D::scale(s, s))});
    }
    b.exported("bulbFlash", {{}});
    b.exported("bulbFlash_flash", grow);

    return b.finish();
}

}  // namespace sampleart
