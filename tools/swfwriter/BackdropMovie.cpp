// The worlds' backdrops (backdrops.swf): for the jungle and for the ice world
// a sky, far scenery, near scenery and the ground's face. They are drawn at
// a tenth of the usual size and shown at 0.5 world units per twip (their base
// template), so one world unit is 2 twips here and a backdrop thousands of
// units wide stays small. Coordinates below are world units with y down; the
// ground's surface is at y = 120 and the battle camera never shows below
// y = 200 nor beyond x -9000 and 9200, so each layer reaches past what its
// parallax lets the camera see (the sky follows the view across, the far
// scenery at 0.6 of its motion, the near at 0.3).

#include "SampleMovies.h"

#include "MovieBuilder.h"
#include "SamplePalette.h"
#include "SampleShapes.h"

#include <cmath>
#include <vector>

namespace sampleart {

namespace {

using namespace swfw;
namespace pal = palette;

// Twips per world unit at the backdrops' display scale of 0.5.
constexpr int kTwipsPerUnit = 2;

int tw(double units) { return int(std::lround(units * kTwipsPerUnit)); }

// The world's surface, where the ground's face begins.
constexpr double kSurfaceY = 120;

// A sky from `top` high up through `mid` to `haze` at the horizon, with a
// sun and a few clouds; wide enough for the widest view the camera allows
// (10133 units at the height limit of 5700), from above the highest view
// down below the ground.
Shape skyShape(Rgba top, Rgba mid, Rgba haze, bool clouds) {
    Shape s;
    const int x0 = tw(-5400), x1 = tw(5400), y0 = tw(-5800), y1 = tw(400);
    s.bounds = Rect{x0, x1, y0, y1};
    const int sky =
        addFill(s, FillStyle::linear(verticalRamp(tw(-5600), tw(150)), {{0, top}, {170, mid}, {255, haze}}));
    rect(s.records, sky, x0, y0, x1, y1);
    const int sun = addFill(
        s,
        FillStyle::radial(radialAround(tw(1500), tw(-900), tw(220)),
                          {{0, pal::kSun}, {200, pal::kSun}, {255, Rgba{pal::kSun.r, pal::kSun.g, pal::kSun.b, 0}}}));
    circle(s.records, sun, tw(1500), tw(-900), tw(220));
    if (!clouds) return s;
    // Each puff in a fill of its own, so that overlapping puffs add up.
    struct Puff {
        double x, y, r;
    };
    const std::vector<Puff> puffs = {{-2600, -1100, 120}, {-2450, -1150, 160}, {-2280, -1090, 110}, {-600, -1500, 100},
                                     {-470, -1560, 140},  {-330, -1500, 90},   {2900, -1300, 130},  {3080, -1370, 170},
                                     {3260, -1290, 120},  {-4200, -700, 110},  {-4050, -760, 150},  {4300, -650, 120}};
    for (const Puff& p : puffs) circle(s.records, solidFill(s, pal::kCloud), tw(p.x), tw(p.y), tw(p.r));
    return s;
}

// A ridge from x0 to x1 whose top follows `height` (units above the
// surface, sampled every `step` units), closed below the surface.
template <class Height>
std::vector<Pt> ridge(double x0, double x1, double step, Height height) {
    std::vector<Pt> pts;
    for (double x = x0; x <= x1 + 0.5; x += step) pts.emplace_back(tw(x), tw(kSurfaceY - height(x)));
    pts.emplace_back(tw(x1), tw(kSurfaceY + 200));
    pts.emplace_back(tw(x0), tw(kSurfaceY + 200));
    return pts;
}

// Far scenery spans 14400 units: at a parallax of 0.6 the camera's whole
// range slides across less than that.
constexpr double kFarHalf = 7200;
// Near scenery spans 16800 units, its parallax 0.3.
constexpr double kNearHalf = 8400;

Shape jungleFarShape() {
    Shape s;
    s.bounds = Rect{tw(-kFarHalf), tw(kFarHalf), tw(-1400), tw(kSurfaceY + 200)};
    // Two ranges of rounded hills, the further one paler in the haze.
    const int back = solidFill(s, pal::kJungleHillFar);
    polygon(s.records, back, ridge(-kFarHalf, kFarHalf, 100, [](double x) {
                return 900 + 260 * std::sin(x / 700.0) + 160 * std::sin(x / 310.0 + 1.3);
            }));
    const int front = solidFill(s, pal::kJungleHill);
    polygon(s.records, front, ridge(-kFarHalf, kFarHalf, 100, [](double x) {
                return 520 + 200 * std::sin(x / 540.0 + 2.0) + 90 * std::sin(x / 190.0);
            }));
    return s;
}

Shape jungleNearShape() {
    Shape s;
    s.bounds = Rect{tw(-kNearHalf), tw(kNearHalf), tw(-1000), tw(kSurfaceY + 200)};
    // Trunks of the tall trees first, then the canopy over their feet, its
    // crowns rounded bumps edged in the outline colour.
    const int trunk = solidFill(s, pal::kJungleTrunk);
    for (double x = -kNearHalf + 500; x < kNearHalf; x += 1300) {
        polygon(
            s.records, trunk,
            {{tw(x - 18), tw(-560)}, {tw(x + 18), tw(-560)}, {tw(x + 30), tw(kSurfaceY)}, {tw(x - 30), tw(kSurfaceY)}});
    }
    auto canopy = [](double x) {
        const double bump = std::fabs(std::sin(x / 130.0));
        return 230 + 90 * bump + 60 * std::sin(x / 610.0);
    };
    polygon(s.records, solidFill(s, pal::kOutlineColor),
            ridge(-kNearHalf, kNearHalf, 20, [&](double x) { return canopy(x) + 3; }));
    polygon(s.records, solidFill(s, pal::kJungleCanopy), ridge(-kNearHalf, kNearHalf, 20, canopy));
    // The crowns of the tall trees: a lit disc over each trunk.
    for (double x = -kNearHalf + 500; x < kNearHalf; x += 1300) {
        circle(s.records, solidFill(s, pal::kOutlineColor), tw(x), tw(-600), tw(153));
        circle(s.records, solidFill(s, pal::kJungleLeaf), tw(x), tw(-600), tw(150));
        circle(s.records, solidFill(s, pal::kJungleCanopy), tw(x + 40), tw(-570), tw(90));
    }
    return s;
}

// The ground's face under the surface, along the camera's whole range: a
// lit ramp of earth (or rock) under a band of grass (or snow), edged above.
Shape groundFaceShape(Rgba light, Rgba dark, Rgba fleck, Rgba top) {
    Shape s;
    const int x0 = tw(-9400), x1 = tw(9600), y0 = tw(kSurfaceY - 2), y1 = tw(kSurfaceY + 400);
    s.bounds = Rect{x0, x1, y0, y1};
    rect(s.records, solidFill(s, pal::kOutlineColor), x0, y0, x1, y1);
    const int face = addFill(s, ramp(light, dark, tw(kSurfaceY), tw(kSurfaceY + 160)));
    rect(s.records, face, x0, tw(kSurfaceY), x1, y1);
    const int stones = solidFill(s, fleck);
    for (int k = 0; k < 95; ++k) {
        const double x = -9300 + k * 200 + 60 * std::sin(k * 1.7);
        circle(s.records, stones, tw(x), tw(kSurfaceY + 40 + 25 * (1 + std::sin(k * 2.3))), tw(6 + 3 * (k % 3)));
    }
    // The top band, in tufts (or drifts) along its lower edge.
    std::vector<Pt> band = {{x0, tw(kSurfaceY)}, {x1, tw(kSurfaceY)}, {x1, tw(kSurfaceY + 8)}};
    for (double x = 9600; x > -9400; x -= 20)
        band.emplace_back(tw(x), tw(kSurfaceY + (std::fmod(x, 40.0) == 0 ? 8 : 13)));
    band.emplace_back(x0, tw(kSurfaceY + 8));
    polygon(s.records, solidFill(s, top), band);
    return s;
}

Shape iceFarShape() {
    Shape s;
    s.bounds = Rect{tw(-kFarHalf), tw(kFarHalf), tw(-2000), tw(kSurfaceY + 200)};
    // A far range in the haze, then jagged mountains with snow on their peaks.
    polygon(s.records, solidFill(s, pal::kMountainFar), ridge(-kFarHalf, kFarHalf, 100, [](double x) {
                return 1000 + 300 * std::sin(x / 800.0 + 0.4) + 120 * std::fabs(std::sin(x / 230.0));
            }));
    std::vector<Pt> range;
    std::vector<std::vector<Pt>> caps;
    const double spacing = 600;
    for (int k = 0;; ++k) {
        const double x = -kFarHalf + k * spacing;
        if (x > kFarHalf) break;
        const double peak = 700 + 350 * std::fabs(std::sin(k * 1.9)) + 150 * std::sin(k * 0.7);
        const double valley = 250 + 80 * std::sin(k * 2.9);
        range.emplace_back(tw(x), tw(kSurfaceY - valley));
        range.emplace_back(tw(x + spacing / 2), tw(kSurfaceY - peak));
        // The snow cap: the top quarter of the peak, its lower edge ragged.
        const double drop = 0.25 * (peak - valley), half = spacing / 2 * 0.25;
        const double px = x + spacing / 2, py = kSurfaceY - peak;
        caps.push_back({{tw(px), tw(py)},
                        {tw(px + half), tw(py + drop)},
                        {tw(px + half * 0.4), tw(py + drop * 0.8)},
                        {tw(px), tw(py + drop)},
                        {tw(px - half * 0.5), tw(py + drop * 0.75)},
                        {tw(px - half), tw(py + drop)}});
    }
    range.emplace_back(tw(kFarHalf), tw(kSurfaceY - 250));
    range.emplace_back(tw(kFarHalf), tw(kSurfaceY + 200));
    range.emplace_back(tw(-kFarHalf), tw(kSurfaceY + 200));
    polygon(s.records, solidFill(s, pal::kMountain), range);
    const int snow = solidFill(s, pal::kSnow);
    for (const std::vector<Pt>& cap : caps) polygon(s.records, snow, cap);
    return s;
}

Shape iceNearShape() {
    Shape s;
    s.bounds = Rect{tw(-kNearHalf), tw(kNearHalf), tw(-800), tw(kSurfaceY + 200)};
    // Dark pines behind a ridge of ice floes, each floe with a shaded face.
    const int pine = solidFill(s, pal::kPine);
    for (double x = -kNearHalf + 300; x < kNearHalf; x += 470) {
        const double h = 380 + 120 * std::sin(x / 300.0);
        polygon(s.records, pine,
                {{tw(x), tw(kSurfaceY - h)},
                 {tw(x + 40), tw(kSurfaceY - h * 0.7)},
                 {tw(x + 20), tw(kSurfaceY - h * 0.7)},
                 {tw(x + 70), tw(kSurfaceY - h * 0.4)},
                 {tw(x + 40), tw(kSurfaceY - h * 0.4)},
                 {tw(x + 95), tw(kSurfaceY)},
                 {tw(x - 95), tw(kSurfaceY)},
                 {tw(x - 40), tw(kSurfaceY - h * 0.4)},
                 {tw(x - 70), tw(kSurfaceY - h * 0.4)},
                 {tw(x - 20), tw(kSurfaceY - h * 0.7)},
                 {tw(x - 40), tw(kSurfaceY - h * 0.7)}});
    }
    auto floes = [](double x) {
        const double t = std::fmod(x + 20000, 420.0) / 420.0;
        const double peak = 180 + 70 * std::sin(x / 900.0);
        return 60 + peak * (t < 0.4 ? t / 0.4 : (1 - t) / 0.6);
    };
    polygon(s.records, solidFill(s, pal::kOutlineColor),
            ridge(-kNearHalf, kNearHalf, 20, [&](double x) { return floes(x) + 3; }));
    polygon(s.records, solidFill(s, pal::kFloe), ridge(-kNearHalf, kNearHalf, 20, floes));
    polygon(s.records, solidFill(s, pal::kFloeShade),
            ridge(-kNearHalf, kNearHalf, 20, [&](double x) { return floes(x) * 0.45; }));
    return s;
}

}  // namespace

std::string backdropMovie() {
    MovieBuilder b(2000, 2000, "backdrops/");
    const int jungleSky = b.shape(skyShape(pal::kJungleSkyTop, pal::kJungleSkyMid, pal::kJungleHaze, true));
    const int jungleFar = b.shape(jungleFarShape());
    const int jungleNear = b.shape(jungleNearShape());
    const int jungleGround = b.shape(groundFaceShape(pal::kEarthLight, pal::kEarthDark, pal::kEarthFleck, pal::kGrass));
    const int iceSky = b.shape(skyShape(pal::kIceSkyTop, pal::kIceSkyMid, pal::kIceHaze, false));
    const int iceFar = b.shape(iceFarShape());
    const int iceNear = b.shape(iceNearShape());
    const int iceGround = b.shape(groundFaceShape(pal::kRockLight, pal::kRockDark, pal::kFloeShade, pal::kSnow));
    b.skipTo(20);
    b.exported("jungleSky", {{place(1, jungleSky)}});
    b.exported("jungleFar", {{place(1, jungleFar)}});
    b.exported("jungleNear", {{place(1, jungleNear)}});
    b.exported("jungleGround", {{place(1, jungleGround)}});
    b.exported("iceSky", {{place(1, iceSky)}});
    b.exported("iceFar", {{place(1, iceFar)}});
    b.exported("iceNear", {{place(1, iceNear)}});
    b.exported("iceGround", {{place(1, iceGround)}});
    return b.finish();
}

}  // namespace sampleart
