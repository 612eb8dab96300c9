// The rifle's art (RifleArt.h), in the style of the sample ship: twips with y
// down, shown at 0.05 pixels per twip; every part edged by the one outline
// (SamplePalette.h); fill styles drawn in list order, back to front.

#include "RifleArt.h"

#include "GunPlateArt.h"
#include "SamplePalette.h"
#include "SampleShapes.h"

#include <cmath>
#include <vector>

namespace sampleart {

namespace {

using namespace swfw;
namespace pal = palette;

// The piece: gun steel in two sheets riveted along the edges, and on its top
// the iron trunnion block with the brass pin the barrel turns on (the pin at
// (0, -240), 12 pixels above the centre, where the piece's joint stands).
Shape rifleShape() {
    Shape s = gunPlateShape({-330, 330, 50, 170});
    roundRect(s.records, solidFill(s, pal::kOutlineColor), -240, -380, 240, -60, 60);
    roundRect(s.records, addFill(s, ramp(pal::kSteelLight, pal::kIron, -380, -60)), -200, -340, 200, -100, 40);
    circle(s.records, solidFill(s, pal::kOutlineColor), 0, -240, 90);
    circle(s.records,
           addFill(s, FillStyle::radial(radialAround(-20, -260, 70), {{0, pal::kBrassLight}, {255, pal::kBrassDark}})),
           0, -240, 60);
    return s;
}

// The barrel: a breech round the pivot, a tube 30 pixels long with a band
// halfway and a muzzle ring, lit from above; its bore is dark.
Shape rifleBarrelShape() {
    Shape s;
    s.bounds = Rect{-140, 620, -110, 110};
    // One outline round the whole barrel: two of one style must not overlap.
    polygon(s.records, solidFill(s, pal::kOutlineColor),
            {{-140, -70},
             {-100, -110},
             {100, -110},
             {140, -70},
             {520, -60},
             {520, -90},
             {620, -90},
             {620, 90},
             {520, 90},
             {520, 60},
             {140, 70},
             {100, 110},
             {-100, 110},
             {-140, 70}});
    polygon(s.records, addFill(s, ramp(pal::kSteelLight, pal::kGunSteelDark, -110, 110)),
            {{-100, -40},
             {-60, -70},
             {60, -70},
             {100, -30},
             {540, -22},
             {540, 22},
             {100, 30},
             {60, 70},
             {-60, 70},
             {-100, 40}});
    const int band = addFill(s, ramp(pal::kBrassLight, pal::kBrassDark, -90, 90));
    rect(s.records, band, 300, -50, 360, 50);
    rect(s.records, band, 560, -50, 590, 50);
    rect(s.records, solidFill(s, pal::kHole), 590, -16, 620, 16);
    circle(s.records, solidFill(s, pal::kRivet), 0, 0, 26);
    return s;
}

// The bullet: a brass slug 8 pixels long with a pointed nose along +x.
Shape bulletShape() {
    Shape s;
    s.bounds = Rect{-100, 100, -50, 50};
    polygon(s.records, solidFill(s, pal::kOutlineColor), {{-100, -50}, {30, -50}, {100, 0}, {30, 50}, {-100, 50}});
    polygon(s.records, addFill(s, ramp(pal::kBrassLight, pal::kBrassDark, -30, 30)),
            {{-60, -10}, {20, -10}, {50, 0}, {20, 10}, {-60, 10}});
    rect(s.records, solidFill(s, pal::kBrassDark), -60, -10, -40, 10);
    return s;
}

}  // namespace

void addRifleArt(MovieBuilder& b, int firstId) {
    b.skipTo(firstId);
    const int rifle = b.shape(rifleShape());
    const int barrel = b.shape(rifleBarrelShape());
    const int bullet = b.shape(bulletShape());
    b.skipTo(firstId + 10);
    // The recoil: the barrel kicks back 5 pixels and eases forward again.
    exportGun(b, "weapons/rifle", rifle, barrel, recoilFrames(barrel, 10, 100));
    b.exported("weapons/bullet", {{place(1, bullet)}});
    b.writeExports();
}

}  // namespace sampleart
