// The heavier weapons' art (SampleArsenal.h): each mount is the gun mount's
// steel block with its turntable, marked by a painted band and an emblem of
// its weapon; the projectiles are small and dark with a bright detail, so
// they read against sky and ground alike.

#include "SampleArsenal.h"

#include "MovieBuilder.h"
#include "SamplePalette.h"
#include "SampleShapes.h"

#include <cmath>
#include <vector>

namespace sampleart {

namespace {

using namespace swfw;
namespace pal = palette;

// The weapons' paints: each mount's band and emblem.
constexpr Rgba kCannonPaint{150, 44, 36, 255};
constexpr Rgba kBomberPaint{56, 60, 52, 255};
constexpr Rgba kMirvPaint{96, 58, 140, 255};
constexpr Rgba kRocketPaint{206, 120, 32, 255};
constexpr Rgba kFlamerPaint{226, 84, 24, 255};
constexpr Rgba kRapidPaint{40, 110, 150, 255};
constexpr Rgba kFlame{255, 200, 60, 255};
constexpr Rgba kShellDark{30, 32, 36, 255};
constexpr Rgba kShellLight{120, 126, 136, 255};

enum Emblem { kBall, kBombMark, kFan, kArrow, kTongue, kBars };

// The emblem on the turntable, within 150 twips of the centre.
void emblem(Shape& s, Emblem e, Rgba paint) {
    const int f = solidFill(s, paint);
    switch (e) {
    case kBall: circle(s.records, f, 0, 0, 110); break;
    case kBombMark:
        circle(s.records, f, -20, 30, 100);
        rect(s.records, f, 50, -130, 80, -40);
        break;
    case kFan:
        // Apart at their roots: outlines of one style may not overlap.
        for (double a : {-0.7, 0.0, 0.7})
            polygon(s.records, f, turned({{-18, -60}, {18, -60}, {10, -150}, {-10, -150}}, a));
        break;
    case kArrow:
        polygon(s.records, f, {{-140, -40}, {40, -40}, {40, -110}, {150, 0}, {40, 110}, {40, 40}, {-140, 40}});
        break;
    case kTongue:
        polygon(s.records, f, {{-60, 130}, {60, 130}, {90, 0}, {0, -150}, {-90, 0}});
        circle(s.records, solidFill(s, kFlame), 0, 40, 50);
        break;
    case kBars:
        for (int y : {-100, -20, 60}) rect(s.records, f, -120, y, 120, y + 40);
        break;
    }
}

// A mount: the gun mount's block, a painted band along its foot, the iron
// turntable with its bolts, and the weapon's emblem over the pivot.
Shape mountShape(Emblem e, Rgba paint) {
    Shape s;
    s.bounds = Rect{-400, 400, -400, 400};
    outlinedRect(s, ramp(pal::kGunSteelLight, pal::kGunSteelDark), -400, -400, 400, 400);
    rect(s.records, solidFill(s, paint), -360, 250, 360, 360);
    outlinedCircle(s, FillStyle::solid(pal::kIron), 0, 0, 230);
    const int bolt = solidFill(s, pal::kRivet);
    for (int k = 0; k < 6; ++k) {
        const double a = k * M_PI / 3 + M_PI / 6;
        circle(s.records, bolt, int(std::lround(190 * std::cos(a))), int(std::lround(190 * std::sin(a))), 18);
    }
    emblem(s, e, paint);
    return s;
}

// A bomb: a dark ball lit from above with a brass fuse cap.
Shape bombShape() {
    Shape s;
    s.bounds = Rect{-130, 130, -170, 130};
    rect(s.records, solidFill(s, pal::kBrassDark), -30, -170, 30, -100);
    circle(s.records, addFill(s, FillStyle::radial(radialAround(-30, -40, 150), {{0, kShellLight}, {255, kShellDark}})),
           0, 0, 130);
    return s;
}

// A canister: a capsule along +x, banded in the mirv's purple.
Shape canisterShape() {
    Shape s;
    s.bounds = Rect{-200, 200, -100, 100};
    roundRect(s.records, addFill(s, ramp(kShellLight, kShellDark, -100, 100)), -200, -100, 200, 100, 90);
    const int band = solidFill(s, kMirvPaint);
    rect(s.records, band, -90, -96, -50, 96);
    rect(s.records, band, 50, -96, 90, 96);
    return s;
}

// A rocket along +x: fins at the tail, a painted nose, a flame behind.
Shape rocketShape() {
    Shape s;
    s.bounds = Rect{-320, 260, -140, 140};
    polygon(s.records, solidFill(s, kFlame), {{-220, -40}, {-220, 40}, {-320, 0}});
    const int fin = solidFill(s, pal::kIron);
    polygon(s.records, fin, {{-220, -60}, {-120, -60}, {-200, -140}});
    polygon(s.records, fin, {{-220, 60}, {-200, 140}, {-120, 60}});
    roundRect(s.records, addFill(s, ramp(pal::kSteelLight, pal::kSteelDark, -60, 60)), -220, -60, 160, 60, 30);
    polygon(s.records, solidFill(s, kRocketPaint), {{140, -60}, {260, 0}, {140, 60}});
    return s;
}

// A rapid rifle's slug: a short brass bullet along +x.
Shape slugShape() {
    Shape s;
    s.bounds = Rect{-80, 80, -40, 40};
    roundRect(s.records, addFill(s, ramp(pal::kBrassLight, pal::kBrassDark, -40, 40)), -80, -40, 80, 40, 36);
    return s;
}

// A mine: a dark iron ball with eight horns and a red light.
Shape mineShape() {
    Shape s;
    s.bounds = Rect{-300, 300, -300, 300};
    const int horn = solidFill(s, pal::kRivet);
    for (int k = 0; k < 8; ++k)
        polygon(s.records, horn, turned({{-40, -180}, {40, -180}, {25, -300}, {-25, -300}}, k * M_PI / 4));
    circle(s.records, solidFill(s, pal::kOutlineColor), 0, 0, 220);
    circle(s.records, addFill(s, FillStyle::radial(radialAround(-60, -60, 260), {{0, pal::kIron}, {255, kShellDark}})),
           0, 0, 200);
    circle(s.records, solidFill(s, pal::kPaintRed), 0, 0, 50);
    return s;
}

}  // namespace

std::string arsenalMovie() {
    MovieBuilder b(4000, 4000, "arsenal/");
    const struct {
        Shape shape;
        const char* name;
    } art[] = {{mountShape(kBall, kCannonPaint), "cannonMount"},
               {mountShape(kBombMark, kBomberPaint), "timeBomberMount"},
               {mountShape(kFan, kMirvPaint), "mirvMount"},
               {mountShape(kArrow, kRocketPaint), "rocketMount"},
               {mountShape(kTongue, kFlamerPaint), "flamerMount"},
               {mountShape(kBars, kRapidPaint), "rapidRifleMount"},
               {bombShape(), "bomb"},
               {canisterShape(), "canister"},
               {rocketShape(), "rocket"},
               {slugShape(), "slug"},
               {mineShape(), "mine"}};
    // Every shape first, then every sprite.
    std::vector<int> shapes;
    for (const auto& a : art) shapes.push_back(b.shape(a.shape));
    b.skipTo(20);
    for (size_t i = 0; i < shapes.size(); ++i) b.exported(art[i].name, {{place(1, shapes[i])}});
    return b.finish();
}

}  // namespace sampleart
