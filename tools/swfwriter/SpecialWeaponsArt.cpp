// The special weapons' art (SpecialWeaponsArt.h), in the style of the sample
// ship: twips with y down, shown at 0.05 pixels per twip; every part edged by
// the one outline (SamplePalette.h); fill styles drawn in list order, back to
// front.

#include "SpecialWeaponsArt.h"

#include "GunPlateArt.h"
#include "SamplePalette.h"
#include "SampleShapes.h"

#include <cmath>
#include <vector>

namespace sampleart {

namespace {

using namespace swfw;
namespace pal = palette;

constexpr Rgba kCopperLight{232, 150, 92, 255};
constexpr Rgba kCopperDark{130, 64, 30, 255};
constexpr Rgba kLensDim{120, 30, 30, 255};

// The piece: gun steel with a seam and rivets, and on its top the copper
// coil housing round the pivot at (0, -240), where the piece's joint stands.
Shape laserShape() {
    Shape s = gunPlateShape({-330, 330, 170});
    roundRect(s.records, solidFill(s, pal::kOutlineColor), -260, -380, 260, -80, 50);
    roundRect(s.records, addFill(s, ramp(kCopperLight, kCopperDark, -380, -80)), -220, -340, 220, -120, 30);
    // The coil's windings.
    const int winding = solidFill(s, kCopperDark);
    for (int x = -180; x <= 180; x += 60) rect(s.records, winding, x - 8, -330, x + 8, -130);
    circle(s.records, solidFill(s, pal::kOutlineColor), 0, -240, 80);
    circle(s.records, solidFill(s, pal::kIron), 0, -240, 50);
    return s;
}

// The emitter: a squat steel tube ending in a round lens; `lens` is its colour.
Shape emitterShape(Rgba lens) {
    Shape s;
    s.bounds = Rect{-120, 640, -130, 130};
    polygon(s.records, solidFill(s, pal::kOutlineColor),
            {{-120, -90},
             {120, -90},
             {160, -60},
             {520, -60},
             {520, -100},
             {560, -130},
             {600, -130},
             {600, 130},
             {560, 130},
             {520, 100},
             {520, 60},
             {160, 60},
             {120, 90},
             {-120, 90}});
    polygon(s.records, addFill(s, ramp(pal::kSteelLight, pal::kGunSteelDark, -90, 90)),
            {{-80, -50}, {120, -50}, {160, -24}, {540, -24}, {540, 24}, {160, 24}, {120, 50}, {-80, 50}});
    const int band = addFill(s, ramp(kCopperLight, kCopperDark, -60, 60));
    for (int x : {220, 320, 420}) rect(s.records, band, x, -40, x + 40, 40);
    circle(s.records, solidFill(s, pal::kOutlineColor), 600, 0, 70);
    circle(s.records, solidFill(s, lens), 600, 0, 50);
    circle(s.records, solidFill(s, pal::kRivet), 0, 0, 26);
    return s;
}

// The lens brightening from dim red to white hot and back.
Rgba glow(int k, int n) {
    const double t = 0.5 - 0.5 * std::cos(2.0 * 3.14159265358979 * double(k) / double(n));
    auto mix = [t](int a, int b) { return uint8_t(std::lround(double(a) + (double(b) - double(a)) * t)); };
    return Rgba{mix(230, 255), mix(60, 250), mix(50, 230), 255};
}

// The lightning gun: a gun-steel plate with a brass mast housing on top
// round the pivot at (0, -240), rivets as the laser's.
Shape lightningGunShape() {
    Shape s = gunPlateShape({-330, 330, 170});
    polygon(s.records, solidFill(s, pal::kOutlineColor), {{-240, -80}, {-160, -380}, {160, -380}, {240, -80}});
    polygon(s.records, addFill(s, ramp(pal::kBrassLight, pal::kBrassDark, -380, -80)),
            {{-200, -110}, {-130, -340}, {130, -340}, {200, -110}});
    circle(s.records, solidFill(s, pal::kOutlineColor), 0, -240, 80);
    circle(s.records, solidFill(s, pal::kIron), 0, -240, 50);
    return s;
}

// The launcher tube: an open iron tube with a brass rim; a rod sits in it at rest.
Shape launcherTubeShape() {
    Shape s;
    s.bounds = Rect{-120, 620, -110, 110};
    polygon(s.records, solidFill(s, pal::kOutlineColor),
            {{-120, -80}, {100, -110}, {560, -110}, {620, -90}, {620, 90}, {560, 110}, {100, 110}, {-120, 80}});
    polygon(s.records, addFill(s, ramp(pal::kSteelLight, pal::kIron, -110, 110)),
            {{-80, -50}, {100, -70}, {560, -70}, {560, 70}, {100, 70}, {-80, 50}});
    rect(s.records, addFill(s, ramp(pal::kBrassLight, pal::kBrassDark, -90, 90)), 540, -90, 600, 90);
    rect(s.records, solidFill(s, pal::kHole), 600, -40, 620, 40);
    circle(s.records, solidFill(s, pal::kRivet), 0, 0, 26);
    return s;
}

// The rod: a copper spike 16 pixels long, point along +x, with three fins.
Shape rodShape() {
    Shape s;
    s.bounds = Rect{-170, 170, -70, 70};
    polygon(s.records, solidFill(s, pal::kOutlineColor),
            {{-170, -70}, {-90, -30}, {90, -30}, {170, 0}, {90, 30}, {-90, 30}, {-170, 70}});
    polygon(s.records, addFill(s, ramp(kCopperLight, kCopperDark, -30, 30)),
            {{-130, -40}, {-80, -14}, {90, -14}, {140, 0}, {90, 14}, {-80, 14}, {-130, 40}});
    rect(s.records, solidFill(s, pal::kBrassLight), 20, -14, 40, 14);
    return s;
}

// What a rod leaves: its blackened stub.
Shape rodStubShape() {
    Shape s;
    s.bounds = Rect{-100, 60, -40, 40};
    polygon(s.records, solidFill(s, pal::kOutlineColor), {{-100, -40}, {60, -30}, {40, 0}, {60, 30}, {-100, 40}});
    polygon(s.records, solidFill(s, pal::kHole), {{-70, -20}, {30, -16}, {20, 0}, {30, 16}, {-70, 20}});
    return s;
}

// The seedling launcher: a gun-steel plate under a wooden trestle round the
// arm's pivot at (0, -240), rivets as the laser's.
Shape launcherShape() {
    Shape s = gunPlateShape({-330, 330, 170});
    polygon(s.records, solidFill(s, pal::kOutlineColor), {{-280, -60}, {-60, -330}, {60, -330}, {280, -60}});
    polygon(s.records, addFill(s, ramp(pal::kWoodLight, pal::kWoodDark, -330, -60)),
            {{-230, -90}, {-40, -300}, {40, -300}, {230, -90}});
    rect(s.records, solidFill(s, pal::kWoodSeam), -170, -150, 170, -130);
    circle(s.records, solidFill(s, pal::kOutlineColor), 0, -240, 80);
    circle(s.records, solidFill(s, pal::kIron), 0, -240, 50);
    return s;
}

// The throwing arm: a wooden beam from its pivot at the origin straight up
// to the cup at (0, -480), where a loaded seedling sits.
Shape armShape() {
    Shape s;
    s.bounds = Rect{-150, 150, -600, 70};
    rect(s.records, solidFill(s, pal::kOutlineColor), -60, -470, 60, 60);
    rect(s.records, addFill(s, ramp(pal::kWoodLight, pal::kWoodDark, -470, 60)), -30, -460, 30, 30);
    polygon(s.records, solidFill(s, pal::kOutlineColor), {{-150, -600}, {150, -600}, {100, -440}, {-100, -440}});
    polygon(s.records, solidFill(s, pal::kIron), {{-110, -570}, {110, -570}, {75, -470}, {-75, -470}});
    circle(s.records, solidFill(s, pal::kRivet), 0, 0, 26);
    return s;
}

constexpr Rgba kLeafLight{150, 214, 96, 255};
constexpr Rgba kLeafDark{58, 128, 44, 255};
constexpr Rgba kEye{250, 244, 220, 255};

// The seedling: a round green bud on two stubby feet with two leaves on its
// head, eyes towards +x, about 16 pixels tall, centred on the origin.
Shape seedlingShape() {
    Shape s;
    s.bounds = Rect{-200, 200, -200, 170};
    const int outline = solidFill(s, pal::kOutlineColor);
    // The leaves, behind the body.
    polygon(s.records, outline, {{-10, -90}, {-170, -200}, {-120, -100}});
    polygon(s.records, outline, {{10, -90}, {170, -200}, {120, -100}});
    const int leaf = solidFill(s, kLeafLight);
    polygon(s.records, leaf, {{-20, -100}, {-140, -180}, {-110, -110}});
    polygon(s.records, leaf, {{20, -100}, {140, -180}, {110, -110}});
    rect(s.records, outline, -90, 60, -30, 170);
    rect(s.records, outline, 30, 60, 90, 170);
    circle(s.records, outline, 0, 0, 130);
    circle(s.records, addFill(s, FillStyle::radial(radialAround(-30, -40, 140), {{0, kLeafLight}, {255, kLeafDark}})),
           0, 0, 105);
    circle(s.records, solidFill(s, kEye), 50, -20, 30);
    circle(s.records, solidFill(s, pal::kHole), 62, -20, 14);
    return s;
}

}  // namespace

void addSpecialWeaponsArt(MovieBuilder& b, int firstId) {
    b.skipTo(firstId);
    const int laser = b.shape(laserShape());
    const int emitter = b.shape(emitterShape(kLensDim));
    const int glowFrames = 8;
    std::vector<int> glows;
    for (int k = 0; k < glowFrames; ++k) glows.push_back(b.shape(emitterShape(glow(k, glowFrames))));
    b.skipTo(firstId + 20);
    std::vector<std::vector<Place>> fire;
    for (int k = 0; k < glowFrames; ++k) {
        // Each frame swaps the emitter for the next glow.
        Place p = place(1, glows[size_t(k)]);
        p.move = k > 0;
        fire.push_back({p});
    }
    exportGun(b, "weapons/backLaser", laser, emitter, fire);
    b.writeExports();

    b.skipTo(firstId + 30);
    const int gunShape = b.shape(lightningGunShape());
    const int tube = b.shape(launcherTubeShape());
    const int rod = b.shape(rodShape());
    const int stub = b.shape(rodStubShape());
    b.skipTo(firstId + 40);
    // The tube kicks back 4 pixels as the rod leaves, and eases forward.
    exportGun(b, "weapons/lightningGun", gunShape, tube, recoilFrames(tube, 8, 80));
    b.exported("weapons/lightningRod", {{place(1, rod)}});
    b.exported("weapons/lightningRodStub", {{place(1, stub)}});
    b.writeExports();

    b.skipTo(firstId + 50);
    const int launcherShapeId = b.shape(launcherShape());
    const int armShapeId = b.shape(armShape());
    const int budShape = b.shape(seedlingShape());
    b.skipTo(firstId + 60);
    b.exported("weapons/seedlingLauncher", {{place(1, launcherShapeId)}});
    b.exported("weapons/seedlingLauncherBarrel", {{place(1, armShapeId)}});
    b.exported("weapons/seedling", {{place(1, budShape)}});
    // Sabotage: it rears up and butts down into the hull, twice; finite, so
    // that each play ends and the hull pays for it.
    std::vector<std::vector<Place>> butt;
    const int buttFrames = 24;
    for (int k = 0; k < buttFrames; ++k) {
        const double phase = 2.0 * 3.14159265358979 * double(k) / (buttFrames / 2);
        const Matrix2D m = Matrix2D::translate(0, -int(std::lround(60 * (0.5 - 0.5 * std::cos(phase)))));
        butt.push_back({k == 0 ? place(1, budShape, m) : moveTo(1, m)});
    }
    b.exported("weapons/seedling_sabatoge", butt);
    // Leap: squashes and stretches, looped while it hops.
    std::vector<std::vector<Place>> hop;
    const int hopFrames = 12;
    for (int k = 0; k < hopFrames; ++k) {
        const double t = std::sin(2.0 * 3.14159265358979 * double(k) / hopFrames);
        const Matrix2D m = Matrix2D::scale(1.0 - 0.12 * t, 1.0 + 0.12 * t);
        hop.push_back({k == 0 ? place(1, budShape, m) : moveTo(1, m)});
    }
    b.exported("weapons/seedling_leap", hop);
    // Pulled home: leaning back, trembling, looped.
    std::vector<std::vector<Place>> tremble;
    const int trembleFrames = 8;
    for (int k = 0; k < trembleFrames; ++k) {
        const Matrix2D m = Matrix2D::translate(k % 2 == 0 ? -12 : 12, 0);
        tremble.push_back({k == 0 ? place(1, budShape, m) : moveTo(1, m)});
    }
    b.exported("weapons/seedling_grapplePull", tremble);
    b.writeExports();
}

}  // namespace sampleart
