// The battle end's menus (see SampleMovies.h): the victory menu, which the
// level logic shows after a won battle and whose parts come in one after
// another, and the failure menu with its retry and quit buttons. Each menu
// is centred on its origin; its parts are nested by the names the game looks
// them up by. The texts are not art: the labels, titles and captions are
// empty sprites that their base templates give the DejaVu fonts and the
// string keys. The medals show an empty socket until they play their tier
// ("0" bronze, "1" silver, "2" gold); the "new best" badge shows nothing
// until it plays "on", and spells "NEW" in shapes. Twips, y down, at 0.05
// pixels per twip.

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

Place named(int depth, int characterId, int x, int y, const char* name) {
    Place p = place(depth, characterId, Matrix2D::translate(x * kPx, y * kPx));
    p.name = name;
    return p;
}

// A panel of dark glass in a brass frame, hw by hh pixels each side of its middle.
Shape panelShape(int hw, int hh) {
    const int w = hw * kPx, h = hh * kPx;
    Shape s = edgedBox(-w, -h, w, h, 24 * kPx, kBrassLight, kBrassDark);
    s.fills.push_back(ramp(Rgba{40, 48, 70, 240}, Rgba{18, 22, 34, 240}, -h, h));
    roundRect(s.records, 1, -w + 10 * kPx, -h + 10 * kPx, w - 10 * kPx, h - 10 * kPx, 16 * kPx);
    roundRect(s.records, 3, -w + 12 * kPx, -h + 12 * kPx, w - 12 * kPx, h - 12 * kPx, 14 * kPx);
    return s;
}

// A medal of the radius: a disc edged in the outline colour, lit from the
// top left, with a five-pointed star raised on it and its ribbon above.
Shape medalShape(int radius, const Rgba& light, const Rgba& dark, bool ribbon) {
    const int r = radius * kPx;
    Shape s;
    s.bounds = Rect{-r, r, -r * 2, r};
    s.fills = {FillStyle::solid(kOutlineColor),
               FillStyle::radial(radialAround(-r / 3, -r / 3, r * 3 / 2), {{0, light}, {255, dark}}),
               FillStyle::solid(dark), FillStyle::solid(kPaintRed), FillStyle::solid(kCoat)};
    if (ribbon) {
        // A striped ribbon down to the disc, red, blue and red.
        const int top = -r * 2, bottom = -r / 2, half = r / 2, third = r / 6;
        rect(s.records, 1, -half, top, half, bottom);
        rect(s.records, 4, -half + kOutline, top + kOutline, -third, bottom);
        rect(s.records, 5, -third, top + kOutline, third, bottom);
        rect(s.records, 4, third, top + kOutline, half - kOutline, bottom);
    }
    circle(s.records, 1, 0, 0, r);
    circle(s.records, 2, 0, 0, r - kOutline);
    std::vector<Pt> star;
    for (int k = 0; k < 10; ++k) {
        const double a = -M_PI / 2 + M_PI * k / 5;
        const int len = (k % 2 == 0) ? r * 3 / 5 : r / 4;
        star.emplace_back(int(std::lround(len * std::cos(a))), int(std::lround(len * std::sin(a))));
    }
    polygon(s.records, 3, star);
    return s;
}

// The socket a medal stands in until its tier plays: a dark ring.
Shape socketShape(int radius) {
    const int r = radius * kPx;
    return edgedRing(r, r - 8 * kPx, FillStyle::solid(Rgba{60, 64, 78, 255}));
}

// The "new best" badge: a gold burst with "NEW" across it, the letters
// drawn as strokes (no text in the art).
Shape newBadgeShape() {
    const int r = 44 * kPx;
    Shape s;
    s.bounds = Rect{-r, r, -r, r};
    s.fills = {FillStyle::solid(kOutlineColor),
               FillStyle::linear(verticalRamp(-r, r), {{0, kBrassLight}, {255, kGold}}),
               // The letters' own: inside the burst's outline, the outline's fill would cut them out.
               FillStyle::solid(kOutlineColor)};
    std::vector<Pt> burst, inner;
    for (int k = 0; k < 24; ++k) {
        const double a = M_PI * k / 12;
        const int len = (k % 2 == 0) ? r : r * 3 / 4;
        burst.emplace_back(int(std::lround(len * std::cos(a))), int(std::lround(len * std::sin(a))));
        const int in = len - kOutline * 2;
        inner.emplace_back(int(std::lround(in * std::cos(a))), int(std::lround(in * std::sin(a))));
    }
    polygon(s.records, 1, burst);
    polygon(s.records, 2, inner);
    // The letters, 20 pixels high with strokes 3 pixels wide, each one
    // outline; 4 pixels between them.
    const int h = 10 * kPx, t = 3 * kPx, w = 14 * kPx, ww = 18 * kPx, gap = 4 * kPx;
    const int n = -(w * 2 + ww + gap * 2) / 2, e = n + w + gap, x = e + w + gap;
    polygon(s.records, 3,
            {{n, -h},
             {n + t, -h},
             {n + w - t, h - 3 * t},
             {n + w - t, -h},
             {n + w, -h},
             {n + w, h},
             {n + w - t, h},
             {n + t, -h + 3 * t},
             {n + t, h},
             {n, h}});
    polygon(s.records, 3,
            {{e, -h},
             {e + w, -h},
             {e + w, -h + t},
             {e + t, -h + t},
             {e + t, -t / 2},
             {e + w * 3 / 4, -t / 2},
             {e + w * 3 / 4, t / 2},
             {e + t, t / 2},
             {e + t, h - t},
             {e + w, h - t},
             {e + w, h},
             {e, h}});
    polygon(s.records, 3,
            {{x, -h},
             {x + t, -h},
             {x + ww / 4, h - 3 * t},
             {x + ww / 2 - t / 2, -h / 3},
             {x + ww / 2 + t / 2, -h / 3},
             {x + ww * 3 / 4, h - 3 * t},
             {x + ww - t, -h},
             {x + ww, -h},
             {x + ww * 3 / 4 + t / 2, h},
             {x + ww * 3 / 4 - t / 2, h},
             {x + ww / 2, -h / 3 + 3 * t},
             {x + ww / 4 + t / 2, h},
             {x + ww / 4 - t / 2, h}});
    return s;
}

}  // namespace

std::string battleEndMovie() {
    MovieBuilder b(kScreenWidth, kScreenHeight);
    const std::string root = "ui/battleEnd/";

    // Empty sprites: the texts, given their font and string by their templates.
    const int label = b.exported(root + "label", {{}});
    const int victoryTitle = b.exported(root + "victoryTitle", {{}});
    const int failTitle = b.exported(root + "failTitle", {{}});
    const int goCaption = b.exported(root + "goCaption", {{}});
    const int retryCaption = b.exported(root + "retryCaption", {{}});
    const int quitCaption = b.exported(root + "quitCaption", {{}});

    // The medals: an empty socket, and a sprite per tier.
    const struct {
        const char* tier;
        Rgba light, dark;
    } tiers[] = {{"0", kBronzeLight, kBronzeDark}, {"1", kSilverLight, kSilverDark}, {"2", kBrassLight, kGold}};
    const struct {
        const char* name;
        int radius;
    } medals[] = {{"medal", 40}, {"bigMedal", 64}};
    int medalIds[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
        medalIds[i] = b.exported(root + medals[i].name, {{place(1, b.shape(socketShape(medals[i].radius)))}});
        for (const auto& tier : tiers) {
            b.exported(root + medals[i].name + "_" + tier.tier,
                       {{place(1, b.shape(medalShape(medals[i].radius, tier.light, tier.dark, true)))}});
        }
    }
    const int newLabel = b.exported(root + "newLabel", {{}});
    b.exported(root + "newLabel_on", {{place(1, b.shape(newBadgeShape()))}});

    // The buttons, in the look of the interface's widgets, each with its caption.
    auto button = [&](const char* name, int caption) {
        return defineWidget(b, root + name, 90 * kPx, 30 * kPx, 12 * kPx, kBlueLooks,
                            {named(4, caption, 0, 0, "label")});
    };
    const int buttonGo = button("buttonGo", goCaption);
    const int buttonRetry = button("buttonRetry", retryCaption);
    const int buttonQuit = button("buttonQuit", quitCaption);

    // The victory menu: 760 x 600 pixels. Its parts come in one after
    // another: the material and gun medals under their labels, the title
    // with the final medal and the badge, the backdrop, the go button.
    const int subMedals =
        b.exported(root + "subMedals",
                   {{named(1, label, -180, -245, "labelMaterial"), named(2, medalIds[0], -180, -135, "medalMaterial"),
                     named(3, label, 180, -245, "labelGun"), named(4, medalIds[0], 180, -135, "medalGun")}});
    const int finalMedal = b.exported(root + "finalMedal",
                                      {{named(1, victoryTitle, 0, -60, "title"), named(2, medalIds[1], 0, 110, "medal"),
                                        named(3, newLabel, 100, 70, "newLabel")}});
    const int background = b.exported(root + "background", {{place(1, b.shape(panelShape(380, 300)))}});
    b.exported(root + "victory", {{named(1, subMedals, 0, 0, "subMedals"), named(2, finalMedal, 0, 0, "finalMedal"),
                                   named(3, background, 0, 0, "background"), named(4, buttonGo, 0, 220, "buttonGo")}});

    // The failure menu: 600 x 340 pixels, its title over its two buttons.
    b.exported(root + "fail",
               {{place(1, b.shape(panelShape(300, 170))), named(2, failTitle, 0, -60, "title"),
                 named(3, buttonRetry, -130, 80, "buttonRetry"), named(4, buttonQuit, 130, 80, "buttonQuit")}});

    return b.finish();
}

}  // namespace sampleart
