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
Shape rifleShape(int id) {
    Shape s = gunPlateShape(id, {-330, 330, 50, 170});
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
Shape rifleBarrelShape(int id) {
    Shape s;
    s.id = id;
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
Shape bulletShape(int id) {
    Shape s;
    s.id = id;
    s.bounds = Rect{-100, 100, -50, 50};
    polygon(s.records, solidFill(s, pal::kOutlineColor), {{-100, -50}, {30, -50}, {100, 0}, {30, 50}, {-100, 50}});
    polygon(s.records, addFill(s, ramp(pal::kBrassLight, pal::kBrassDark, -30, 30)),
            {{-60, -10}, {20, -10}, {50, 0}, {20, 10}, {-60, 10}});
    rect(s.records, solidFill(s, pal::kBrassDark), -60, -10, -40, 10);
    return s;
}

}  // namespace

void addRifleArt(TagStream& tags, int firstId) {
    const int rifle = firstId, barrel = firstId + 1, bullet = firstId + 2;
    tags.defineShape(3, rifleShape(rifle));
    tags.defineShape(3, rifleBarrelShape(barrel));
    tags.defineShape(3, bulletShape(bullet));
    const int rifleSprite = firstId + 10, barrelSprite = firstId + 11, barrelFire = firstId + 12,
              barrelIdle = firstId + 13, bulletSprite = firstId + 14;
    tags.defineSprite(rifleSprite, 1, timeline({{place(1, rifle)}}));
    tags.defineSprite(barrelSprite, 1, timeline({{place(1, barrel)}}));
    // The recoil: the barrel kicks back 5 pixels and eases forward again.
    tags.defineSprite(barrelFire, 10, timeline(recoilFrames(barrel, 10, 100)));
    tags.defineSprite(barrelIdle, 1, timeline({{place(1, barrel)}}));
    tags.defineSprite(bulletSprite, 1, timeline({{place(1, bullet)}}));
    tags.exportAssets({{rifleSprite, "weapons/rifle"},
                       {barrelSprite, "weapons/rifleBarrel"},
                       {barrelFire, "weapons/rifleBarrel_fire"},
                       {barrelIdle, "weapons/rifleBarrel_idle"},
                       {bulletSprite, "weapons/bullet"}});
}

}  // namespace sampleart
