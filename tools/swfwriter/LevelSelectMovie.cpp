// The level select's art (see SampleMovies.h): the big wheel and its gold
// track, the level tiles (selectable and locked), the medals of the tiles and
// of the lens, the lens housing and its shutter, the world pictures (bitmaps
// stand in for them), the paper scrolls with their level art, the digit
// glyphs, the gears, the star, the world buttons, the star gate notice and
// the cheat button. Twips, y down, at 0.05 pixels per twip; every part is
// centred on its origin unless said otherwise.

#include "SampleMovies.h"

#include "MovieBuilder.h"
#include "SamplePalette.h"
#include "SampleShapes.h"
#include "SwfWriter.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace sampleart {

namespace {

using namespace swfw;
using namespace palette;

constexpr int kPx = 20;  // twips per pixel

Place named(int depth, int characterId, int x, int y, const char* name) {
    Place p = place(depth, characterId, Matrix2D::translate(x, y));
    p.name = name;
    return p;
}

// A ring between two radii, edged on both sides.
Shape ring(int outer, int inner, const Rgba& light, const Rgba& dark) {
    return edgedRing(outer, inner, FillStyle::linear(verticalRamp(-outer, outer), {{0, light}, {255, dark}}));
}

// A toothed gear: `teeth` teeth round a body of the radius, a hub hole.
Shape gear(int radius, int teeth, const Rgba& light, const Rgba& dark) {
    const int tooth = radius / 6;
    std::vector<Pt> outline;
    for (int k = 0; k < teeth; ++k) {
        const double a = 2 * M_PI * k / teeth, w = M_PI / teeth / 2;
        for (double da : {-w * 1.6, -w * 0.7, w * 0.7, w * 1.6}) {
            const int r = (da > -w && da < w) ? radius + tooth : radius;
            outline.emplace_back(int(std::lround(r * std::cos(a + da))), int(std::lround(r * std::sin(a + da))));
        }
    }
    std::vector<Pt> inner;
    for (const Pt& p : outline) {
        const double len = std::hypot(p.first, p.second);
        const double k = (len - kOutline) / len;
        inner.emplace_back(int(std::lround(p.first * k)), int(std::lround(p.second * k)));
    }
    Shape s;
    s.bounds = Rect{-radius - tooth, radius + tooth, -radius - tooth, radius + tooth};
    s.fills = {FillStyle::solid(kOutlineColor),
               FillStyle::linear(verticalRamp(-radius, radius), {{0, light}, {255, dark}})};
    polygon(s.records, 1, outline);
    circle(s.records, 1, 0, 0, radius / 4, true);
    polygon(s.records, 2, inner);
    circle(s.records, 2, 0, 0, radius / 4 + kOutline, true);
    return s;
}

// The big wheel: an iron disc with eight spokes of wood, so its turn shows.
Shape wheelShape(int radius) {
    Shape s;
    s.bounds = Rect{-radius, radius, -radius, radius};
    s.fills = {FillStyle::solid(kOutlineColor),
               FillStyle::radial(radialAround(0, 0, radius), {{0, kSteelLight}, {255, kSteelDark}}),
               FillStyle::solid(kWoodDark)};
    circle(s.records, 1, 0, 0, radius);
    circle(s.records, 2, 0, 0, radius - kOutline);
    for (int k = 0; k < 8; ++k) {
        const double a = M_PI / 4 * k;
        polygon(s.records, 3, turned({{-200, -radius + 200}, {200, -radius + 200}, {200, -900}, {-200, -900}}, a));
    }
    return s;
}

// A seven-segment digit in a 36 x 56 pixel cell whose left edge is the
// origin; `segments` lists the lit ones as "abcdefg", "m" a bar down the middle.
Shape glyph(const std::string& segments) {
    const int w = 36 * kPx, h = 28 * kPx, t = 7 * kPx;
    struct Seg {
        char name;
        int x0, y0, x1, y1;
    };
    const Seg all[] = {{'a', t, -h, w - t, -h + t},    {'b', w - t, -h + t, w, -t / 2},
                       {'c', w - t, t / 2, w, h - t},  {'d', t, h - t, w - t, h},
                       {'e', 0, t / 2, t, h - t},      {'f', 0, -h + t, t, -t / 2},
                       {'g', t, -t / 2, w - t, t / 2}, {'m', (w - t) / 2, -h, (w + t) / 2, h}};
    Shape s;
    s.bounds = Rect{0, w, -h, h};
    s.fills = {FillStyle::solid(Rgba{70, 44, 24, 255})};
    for (const Seg& seg : all)
        if (segments.find(seg.name) != std::string::npos) rect(s.records, 1, seg.x0, seg.y0, seg.x1, seg.y1);
    return s;
}

// A five-pointed star of the radius.
Shape star(int radius, const Rgba& light, const Rgba& dark) {
    std::vector<Pt> pts, inner;
    for (int k = 0; k < 10; ++k) {
        const double a = -M_PI / 2 + M_PI / 5 * k;
        const int r = k % 2 ? radius * 2 / 5 : radius;
        pts.emplace_back(int(std::lround(r * std::cos(a))), int(std::lround(r * std::sin(a))));
        const int ri = r - kOutline * 3 / 2;
        inner.emplace_back(int(std::lround(ri * std::cos(a))), int(std::lround(ri * std::sin(a))));
    }
    Shape s;
    s.bounds = Rect{-radius, radius, -radius, radius};
    s.fills = {FillStyle::solid(kOutlineColor),
               FillStyle::linear(verticalRamp(-radius, radius), {{0, light}, {255, dark}})};
    polygon(s.records, 1, pts);
    polygon(s.records, 2, inner);
    return s;
}

// An arrow pointing right (or left when `left`), edged.
Shape arrow(bool left, const Rgba& face) {
    const int k = left ? -1 : 1;
    auto flip = [k](std::vector<Pt> pts) {
        for (Pt& p : pts) p.first *= k;
        if (k < 0) std::reverse(pts.begin(), pts.end());
        return pts;
    };
    Shape s;
    s.bounds = Rect{-900, 900, -800, 800};
    s.fills = {FillStyle::solid(kOutlineColor), FillStyle::solid(face)};
    polygon(s.records, 1,
            flip({{-800, -360}, {100, -360}, {100, -800}, {900, 0}, {100, 800}, {100, 360}, {-800, 360}}));
    polygon(s.records, 2,
            flip({{-760, -320}, {140, -320}, {140, -700}, {840, 0}, {140, 700}, {140, 320}, {-760, 320}}));
    return s;
}

// A small landscape of the world, 100 x 70 pixels (the papers' level art), or
// the placeholder of the world pictures that bitmaps replace.
Shape landscape(int hw, int hh, const Rgba& sky, const Rgba& land, const Rgba& detail) {
    Shape s;
    s.bounds = Rect{-hw, hw, -hh, hh};
    s.fills = {FillStyle::solid(kOutlineColor),
               FillStyle::linear(verticalRamp(-hh, hh), {{0, sky}, {255, shade(sky, -40)}}), FillStyle::solid(land),
               FillStyle::solid(detail)};
    rect(s.records, 1, -hw, -hh, hw, hh);
    rect(s.records, 2, -hw + kOutline, -hh + kOutline, hw - kOutline, hh - kOutline);
    polygon(s.records, 3,
            {{-hw + kOutline, hh / 5},
             {-hw / 3, -hh / 5},
             {hw / 4, hh / 6},
             {hw - kOutline, -hh / 8},
             {hw - kOutline, hh - kOutline},
             {-hw + kOutline, hh - kOutline}});
    polygon(s.records, 4, {{-hw / 2, hh / 2}, {-hw / 3, -hh / 10}, {-hw / 6, hh / 2}});
    return s;
}

}  // namespace

std::string levelSelectMovie() {
    MovieBuilder b(kScreenWidth, kScreenHeight);
    const std::string root = "ui/levelSelect/";

    // Empty sprites whose templates give them behaviour: a point that follows
    // its parent, a text of each size, the papers' render-layer mask.
    const int marker = b.exported(root + "marker", {{}});
    const int tileLabel = b.exported(root + "tileLabel", {{}});
    const int paperLabel = b.exported(root + "paperLabel", {{}});
    const int textLabel = b.exported(root + "textLabel", {{}});
    const int mask = b.exported(root + "paperscroll/mask", {{}});

    // The wheel, 230 pixels across its radius, and the gold track its tiles
    // run on, 280 pixels out.
    b.exported(root + "theBigWheel/wheel", {{place(1, b.shape(wheelShape(230 * kPx)))}});
    b.exported(root + "theBigWheel/goldTrack",
               {{place(1, b.shape(ring(292 * kPx, 268 * kPx, kBrassLight, kBrassDark)))}});
    b.exported(root + "theBigWheel/wheelShadow",
               {{place(1, b.shape(gear(250 * kPx, 24, shade(kIron, -20), shade(kIron, -40))))}});

    // Tiles: a brass ring round the world picture, the level's number below
    // it (clear of the ring's outer edge at 56) and the medal above; a locked
    // one is a grey bubble with a lock.
    // The picture draws under the tile and shows through its window. The
    // window is a clear pane: a click on the picture is a click on the tile.
    const int bubble = b.shape(ring(56 * kPx, 36 * kPx, kBrassLight, kBrassDark));
    Shape pane;
    pane.bounds = Rect{-36 * kPx, 36 * kPx, -36 * kPx, 36 * kPx};
    pane.fills = {FillStyle::solid(Rgba{0, 0, 0, 0})};
    circle(pane.records, 1, 0, 0, 36 * kPx);
    b.exported(root + "theBigWheel/levelTile",
               {{place(1, b.shape(pane)), place(2, bubble), named(3, marker, 0, 0, "worldImgAttach"),
                 named(4, marker, 0, -44 * kPx, "attachMedal"), named(5, tileLabel, 0, 72 * kPx, "labelIndex")}});
    Shape lock = edgedBox(-12 * kPx, -10 * kPx, 12 * kPx, 10 * kPx, 4 * kPx, kIron, shade(kIron, -30));
    for (auto& r : lock.records)
        if (r.moveTo) r.moveTo->second += 6 * kPx;
    lock.bounds.yMin += 6 * kPx;
    lock.bounds.yMax += 6 * kPx;
    b.exported(root + "theBigWheel/levelTileLocked",
               {{place(1, b.shape(litDisc(56 * kPx, kStoneLight, kStoneDark))),
                 place(2, b.shape(ring(10 * kPx, 4 * kPx, kIron, shade(kIron, -30))), Matrix2D::translate(0, -4 * kPx)),
                 place(3, b.shape(lock))}});

    // Medals: bronze, silver, gold discs; "none" an empty socket.
    const struct {
        const char* name;
        Rgba light, dark;
    } medals[] = {{"none", Rgba{70, 64, 60, 255}, Rgba{40, 36, 34, 255}},
                  {"bronze", kBronzeLight, kBronzeDark},
                  {"silver", kSilverLight, kSilverDark},
                  {"gold", kBrassLight, kGold}};
    for (const auto& medal : medals) {
        b.exported(root + "theBigWheel/theLevelBubbles/medal/" + medal.name,
                   {{place(1, b.shape(litDisc(16 * kPx, medal.light, medal.dark)))}});
        b.exported(root + "theBigWheel/theLenseHousing/medals/" + medal.name,
                   {{place(1, b.shape(litDisc(36 * kPx, medal.light, medal.dark))),
                     place(2, b.shape(star(20 * kPx, shade(medal.light, 20), medal.dark)))}});
    }

    // The lens: a brass housing round dark glass, and the shutter, an iron
    // iris that closes over 12 frames (the first open and empty, the last shut).
    b.exported(root + "theBigWheel/theLenseHousing/housing",
               {{place(1, b.shape(ring(170 * kPx, 150 * kPx, kBrassLight, kBrassDark))),
                 place(2, b.shape(litDisc(152 * kPx, Rgba{40, 48, 64, 255}, Rgba{12, 14, 22, 255})))}});
    const int iris = b.shape(litDisc(152 * kPx, kIron, shade(kIron, -30)));
    std::vector<std::vector<Place>> closing = {{}};
    for (int k = 1; k < 12; ++k) {
        const double scale = k / 11.0;
        closing.push_back(
            {k == 1 ? place(1, iris, Matrix2D::scale(scale, scale)) : moveTo(1, Matrix2D::scale(scale, scale))});
    }
    b.exported(root + "lenseShutter", {{place(1, iris)}});
    b.exported(root + "lenseShutter_close", closing);

    // World pictures, 60 x 40 pixels; the data build's bitmaps replace them.
    const struct {
        const char* name;
        Rgba sky, land, detail;
    } worlds[] = {{"jungle", Rgba{150, 200, 150, 255}, Rgba{50, 120, 50, 255}, Rgba{30, 80, 30, 255}},
                  {"village", Rgba{170, 200, 235, 255}, Rgba{228, 238, 246, 255}, kPaintRed},
                  {"ice", Rgba{200, 225, 245, 255}, Rgba{236, 244, 250, 255}, Rgba{120, 170, 210, 255}},
                  {"lab", Rgba{110, 110, 130, 255}, Rgba{80, 84, 96, 255}, Rgba{120, 220, 120, 255}}};
    for (const auto& world : worlds) {
        b.exported(root + "lvlbugWorldImgs/" + world.name,
                   {{place(1, b.shape(landscape(30 * kPx, 20 * kPx, world.sky, world.land, world.detail)))}});
        b.exported(root + "paperscroll/levelArt/" + world.name,
                   {{place(1, b.shape(landscape(50 * kPx, 35 * kPx, world.sky, world.land, world.detail)))}});
    }

    // A paper scroll, 500 x 140 pixels with rolled ends: the level's number
    // on the left, its name beside it, its art on the right; the next paper
    // stands 560 pixels on.
    const int sheet =
        b.shape(edgedBox(-250 * kPx, -70 * kPx, 250 * kPx, 70 * kPx, 6 * kPx, kCloth, shade(kCloth, -40)));
    const int roll = b.shape(edgedBox(-14 * kPx, -80 * kPx, 14 * kPx, 80 * kPx, 12 * kPx, kWoodLight, kWoodDark));
    b.exported(
        root + "paperscroll/paper",
        {{place(1, sheet), place(2, roll, Matrix2D::translate(-250 * kPx, 0)),
          place(3, roll, Matrix2D::translate(250 * kPx, 0)), named(4, marker, -150 * kPx, -20 * kPx, "attachIndex"),
          named(5, paperLabel, -220 * kPx, 30 * kPx, "labelName"), named(6, marker, 560 * kPx, 0, "attachNext"),
          named(7, marker, 160 * kPx, 0, "attachLevelArt"), named(8, mask, 160 * kPx, 0, "levelArtMask")}});

    // Digits and the dash, 40 pixels apart.
    const char* const segments[] = {"abcdef", "m",      "abdeg", "abcdg",   "bcfg",
                                    "acdfg",  "acdefg", "abc",   "abcdefg", "abcdfg"};
    for (int d = 0; d <= 10; ++d) {
        const int shape = b.shape(glyph(d < 10 ? segments[d] : "g"));
        b.exported(root + "thenumbers/large" + (d < 10 ? std::to_string(d) : std::string("dash")),
                   {{place(1, shape), named(2, marker, 40 * kPx, 0, "attachNext")}});
    }

    // Gears, a star, the world buttons' arrows in their looks.
    b.exported(root + "gears/small", {{place(1, b.shape(gear(50 * kPx, 10, kBrassLight, kBrassDark)))}});
    b.exported(root + "gears/big", {{place(1, b.shape(gear(110 * kPx, 16, kSteelLight, kSteelDark)))}});
    b.exported(root + "gears/logo", {{place(1, b.shape(gear(80 * kPx, 12, kGold, kBrassDark))),
                                      place(2, b.shape(star(40 * kPx, kCloth, shade(kCloth, -50))))}});
    b.exported(root + "star", {{place(1, b.shape(star(30 * kPx, kBrassLight, kGold)))}});
    const struct {
        const char* look;
        Rgba face;
    } looks[] = {
        {"idle", Rgba{70, 96, 140, 255}}, {"hover", Rgba{96, 132, 190, 255}}, {"depressed", Rgba{44, 62, 96, 255}}};
    for (const bool left : {true, false}) {
        const std::string name = root + (left ? "arrowLeft" : "arrowRight");
        std::vector<int> shapes;
        for (const auto& look : looks) shapes.push_back(b.shape(arrow(left, look.face)));
        b.exported(name, {{place(1, shapes[0])}});
        for (size_t i = 0; i < shapes.size(); ++i) b.exported(name + "_" + looks[i].look, {{place(1, shapes[i])}});
    }

    // The star gate notice, drawn where it stands on the screen: a panel at
    // (960, 230) with the hint above the count.
    b.exported(root + "starGateInfoBox",
               {{place(1,
                       b.shape(edgedBox(-380 * kPx, -90 * kPx, 380 * kPx, 90 * kPx, 20 * kPx, Rgba{60, 50, 90, 240},
                                        Rgba{24, 20, 44, 240})),
                       Matrix2D::translate(960 * kPx, 230 * kPx)),
                 place(2, b.shape(star(40 * kPx, kBrassLight, kGold)), Matrix2D::translate(640 * kPx, 230 * kPx)),
                 named(3, textLabel, 1000 * kPx, 195 * kPx, "labelHint"),
                 named(4, textLabel, 1000 * kPx, 265 * kPx, "label")}});

    // The cheat buttons: a red plate with its label, hanging from its top
    // left corner, as the screens place them by the corner (20 units in from
    // the screen's edges).
    std::vector<int> plates;
    for (int d : {0, 40, -40})
        plates.push_back(
            b.shape(edgedBox(0, 0, 240 * kPx, 60 * kPx, 8 * kPx, shade(kPaintRed, d), shade(kPaintRed, d - 60))));
    b.exported("ui/buttonCheat", {{place(1, plates[0]), named(2, textLabel, 120 * kPx, 30 * kPx, "label")}});
    for (size_t i = 0; i < plates.size(); ++i)
        b.exported(std::string("ui/buttonCheat_") + looks[i].look, {{place(1, plates[i])}});

    return b.finish();
}

}  // namespace sampleart
