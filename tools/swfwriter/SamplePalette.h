#pragma once
// The one palette of the sample art (tools/README.md, "Style"): each
// material has a light and a dark tone (a vertical ramp, lit from above) and
// the colours of its details; every outline is the same dark brown, 40 twips
// wide (2 pixels at the display scale of 0.05 pixels per twip).

#include "SwfWriter.h"

namespace sampleart {
namespace palette {

using swfw::Rgba;

/// Width of every outline, in twips.
constexpr int kOutline = 40;

constexpr Rgba kOutlineColor{38, 30, 26, 255};

// Wood: planks, their seams and the iron nails that hold them.
constexpr Rgba kWoodLight{204, 150, 88, 255};
constexpr Rgba kWoodDark{128, 82, 42, 255};
constexpr Rgba kWoodSeam{74, 46, 24, 255};

// Stone: dressed blocks in courses, set in mortar.
constexpr Rgba kStoneLight{178, 174, 162, 255};
constexpr Rgba kStoneDark{118, 114, 106, 255};
constexpr Rgba kMortar{84, 80, 76, 255};
constexpr Rgba kStoneFleck{100, 96, 90, 255};

// Steel: sheets lit from above, their seams and bright rivet heads.
constexpr Rgba kSteelLight{150, 160, 176, 255};
constexpr Rgba kSteelDark{84, 94, 110, 255};
constexpr Rgba kGunSteelLight{104, 112, 124, 255};
constexpr Rgba kGunSteelDark{52, 58, 68, 255};
constexpr Rgba kSteelSeam{62, 70, 84, 255};
constexpr Rgba kRivet{186, 192, 204, 255};
constexpr Rgba kIron{70, 76, 88, 255};

// Brass and the core's gold.
constexpr Rgba kBrassLight{250, 220, 120, 255};
constexpr Rgba kBrassDark{150, 104, 30, 255};
constexpr Rgba kGold{216, 165, 38, 255};

// The medals' bronze and silver (gold is kBrassLight over kGold).
constexpr Rgba kBronzeLight{230, 160, 100, 255};
constexpr Rgba kBronzeDark{140, 80, 40, 255};
constexpr Rgba kSilverLight{236, 240, 246, 255};
constexpr Rgba kSilverDark{140, 150, 164, 255};

// Paint, cloth and rope.
constexpr Rgba kPaintRed{176, 48, 40, 255};
constexpr Rgba kCloth{236, 224, 196, 255};
constexpr Rgba kRope{176, 140, 92, 255};
constexpr Rgba kHole{30, 24, 20, 255};

// The crew: the gunner's coat, skin and cap.
constexpr Rgba kCoat{52, 84, 160, 255};
constexpr Rgba kCoatShade{34, 56, 112, 255};
constexpr Rgba kTrousers{60, 56, 70, 255};
constexpr Rgba kBoot{34, 26, 20, 255};
constexpr Rgba kSkin{236, 188, 150, 255};
constexpr Rgba kCap{40, 44, 60, 255};

// Ice: translucent, with a bright facet.
constexpr Rgba kIceEdge{70, 120, 160, 230};
constexpr Rgba kIce{190, 225, 245, 170};
constexpr Rgba kIceShine{245, 252, 255, 210};

// A force shield: a thinner shell than ice, paler above, a bright sheen.
constexpr Rgba kShieldLight{232, 246, 255, 120};
constexpr Rgba kShieldDark{128, 184, 240, 150};
constexpr Rgba kShieldSheen{252, 254, 255, 200};

// The worlds' backdrops: the jungle's sky, hills, canopy and earth, and the
// ice world's sky, mountains, floes and snow.
constexpr Rgba kJungleSkyTop{58, 112, 150, 255};
constexpr Rgba kJungleSkyMid{122, 182, 196, 255};
constexpr Rgba kJungleHaze{236, 226, 170, 255};
constexpr Rgba kJungleHillFar{112, 150, 128, 255};
constexpr Rgba kJungleHill{72, 116, 80, 255};
constexpr Rgba kJungleCanopy{40, 86, 44, 255};
constexpr Rgba kJungleLeaf{66, 124, 56, 255};
constexpr Rgba kJungleTrunk{88, 62, 40, 255};
constexpr Rgba kGrass{92, 164, 58, 255};
constexpr Rgba kEarthLight{150, 108, 64, 255};
constexpr Rgba kEarthDark{92, 62, 36, 255};
constexpr Rgba kEarthFleck{116, 84, 56, 255};
constexpr Rgba kIceSkyTop{70, 108, 160, 255};
constexpr Rgba kIceSkyMid{160, 196, 226, 255};
constexpr Rgba kIceHaze{228, 238, 246, 255};
constexpr Rgba kMountainFar{170, 190, 212, 255};
constexpr Rgba kMountain{118, 144, 174, 255};
constexpr Rgba kSnow{236, 244, 250, 255};
constexpr Rgba kFloe{188, 220, 238, 255};
constexpr Rgba kFloeShade{136, 176, 204, 255};
constexpr Rgba kPine{44, 74, 80, 255};
constexpr Rgba kRockLight{132, 150, 168, 255};
constexpr Rgba kRockDark{72, 86, 104, 255};
constexpr Rgba kSun{252, 240, 200, 255};
constexpr Rgba kCloud{248, 246, 236, 200};

}  // namespace palette
}  // namespace sampleart
