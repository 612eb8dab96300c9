// The dialogue movie (see SampleMovies.h): the talking box the dialogue
// scene types its lines into, the heads of its speakers, each with a
// looping "normal" animation that moves the mouth, and the notice box the
// unlock messages stand in. Twips, y down, at 0.05
// pixels per twip like the other sample art; the scene shows a head at 0.3
// of its size, so the heads are drawn large.

#include "SampleMovies.h"

#include "MovieBuilder.h"
#include "SamplePalette.h"
#include "SampleShapes.h"
#include "SwfWriter.h"

#include <cmath>
#include <string>

namespace sampleart {

namespace {

using namespace swfw;
namespace pal = palette;

// A 1100 x 200 pixel panel centred on the origin: the cutscene's look.
Shape panelShape() {
    Shape s;
    s.bounds = Rect{-11000, 11000, -2000, 2000};
    s.fills = {
        FillStyle::solid(Rgba{200, 190, 150, 255}),
        FillStyle::linear(verticalRamp(-1900, 1900), {{0, Rgba{40, 50, 90, 235}}, {255, Rgba{16, 20, 44, 235}}})};
    roundRect(s.records, 1, -11000, -2000, 11000, 2000, 600);
    roundRect(s.records, 2, -10800, -1800, 10800, 1800, 500);
    return s;
}

// A 700 x 160 pixel panel centred on the origin, for a one-line notice.
Shape noticeShape() {
    Shape s;
    s.bounds = Rect{-7000, 7000, -1600, 1600};
    s.fills = {
        FillStyle::solid(Rgba{200, 190, 150, 255}),
        FillStyle::linear(verticalRamp(-1500, 1500), {{0, Rgba{40, 50, 90, 235}}, {255, Rgba{16, 20, 44, 235}}})};
    roundRect(s.records, 1, -7000, -1600, 7000, 1600, 500);
    roundRect(s.records, 2, -6800, -1400, 6800, 1400, 400);
    return s;
}

const int kFaceR = 5000;  // 250 pixels: 75 on the screen

// The skipper, facing right: an outlined face, a peaked navy cap with a gold
// badge, a grey beard and one eye. The mouth is a shape of its own.
Shape skipperShape() {
    Shape s;
    s.bounds = Rect{-kFaceR - 200, kFaceR + 1800, -kFaceR - 2600, kFaceR + 800};
    s.fills = {FillStyle::solid(pal::kOutlineColor),
               FillStyle::radial(radialAround(-1500, -1500, 7000), {{0, pal::kSkin}, {255, Rgba{200, 140, 105, 255}}}),
               FillStyle::solid(Rgba{170, 170, 176, 255}),
               FillStyle::solid(pal::kCap),
               FillStyle::solid(pal::kGold),
               FillStyle::solid(pal::kHole)};
    circle(s.records, 1, 0, 0, kFaceR + 40);
    circle(s.records, 2, 0, 0, kFaceR);
    // The beard round the chin, under the mouth.
    polygon(s.records, 1, {{-4200, 1200}, {4600, 1200}, {3400, 5600}, {0, 6600}, {-3400, 5600}});
    polygon(s.records, 3, {{-4160, 1240}, {4560, 1240}, {3370, 5560}, {0, 6560}, {-3370, 5560}});
    // The cap: a crown over the face and a peak forward.
    rect(s.records, 1, -kFaceR - 40, -kFaceR - 2540, kFaceR + 40, -2400);
    rect(s.records, 4, -kFaceR, -kFaceR - 2500, kFaceR, -2440);
    polygon(s.records, 1, {{1000, -2840}, {kFaceR + 1840, -2840}, {kFaceR + 1840, -2160}, {1000, -2160}});
    polygon(s.records, 4, {{1040, -2800}, {kFaceR + 1800, -2800}, {kFaceR + 1800, -2200}, {1040, -2200}});
    circle(s.records, 5, 1200, -kFaceR + 200, 700);
    circle(s.records, 6, 2000, -1200, 450);
    return s;
}

// The gunner, facing right: a round face under a red bandana, one eye and a
// short dark stubble line.
Shape gunnerShape() {
    Shape s;
    s.bounds = Rect{-kFaceR - 1600, kFaceR + 200, -kFaceR - 800, kFaceR + 200};
    s.fills = {FillStyle::solid(pal::kOutlineColor),
               FillStyle::radial(radialAround(-1500, -1500, 7000), {{0, pal::kSkin}, {255, Rgba{200, 140, 105, 255}}}),
               FillStyle::solid(pal::kPaintRed), FillStyle::solid(pal::kHole)};
    circle(s.records, 1, 0, 0, kFaceR + 40);
    circle(s.records, 2, 0, 0, kFaceR);
    // The bandana over the crown, its knot trailing behind.
    polygon(s.records, 1, {{-kFaceR - 40, -1200}, {-3600, -kFaceR - 40}, {3600, -kFaceR - 40}, {kFaceR + 40, -1200}});
    polygon(s.records, 3, {{-kFaceR, -1240}, {-3580, -kFaceR}, {3580, -kFaceR}, {kFaceR, -1240}});
    polygon(s.records, 1, {{-kFaceR - 1540, -2000}, {-kFaceR + 200, -2800}, {-kFaceR + 200, -1200}});
    polygon(s.records, 3, {{-kFaceR - 1480, -2000}, {-kFaceR + 240, -2740}, {-kFaceR + 240, -1260}});
    circle(s.records, 4, 2200, -600, 450);
    return s;
}

// The mouth: a dark oval, opened and shut by the "normal" animation's scale.
Shape mouthShape() {
    Shape s;
    s.bounds = Rect{-900, 900, -500, 500};
    s.fills = {FillStyle::solid(pal::kHole)};
    circle(s.records, 1, 0, 0, 500);
    return s;
}

Place named(int depth, int characterId, int x, int y, const char* name) {
    Place p = place(depth, characterId, Matrix2D::translate(x, y));
    p.name = name;
    return p;
}

Matrix2D mouthAt(int x, int y, double open) {
    Matrix2D m = Matrix2D::translate(x, y);
    m.scaleX = 1.8;
    m.scaleY = open;
    return m;
}

// A head exported as `name`: its face, and its mouth at (x, y), shut in the
// still pose and talking over 12 frames in "_normal".
void addHead(MovieBuilder& b, const std::string& name, int faceShape, int mouthShape, int x, int y) {
    b.exported(name, {{place(1, faceShape), place(2, mouthShape, mouthAt(x, y, 0.3))}});
    std::vector<std::vector<Place>> frames;
    const int n = 12;
    for (int k = 0; k < n; ++k) {
        const double open = 0.3 + 0.7 * std::fabs(std::sin(M_PI * k / (n / 2)));
        if (k == 0) {
            frames.push_back({place(1, faceShape), place(2, mouthShape, mouthAt(x, y, open))});
        } else {
            frames.push_back({moveTo(2, mouthAt(x, y, open))});
        }
    }
    b.exported(name + "_normal", frames);
}

}  // namespace

std::string headsMovie() {
    MovieBuilder b(kScreenWidth, kScreenHeight, "ui/heads/");
    const int panel = b.shape(panelShape());
    const int skipper = b.shape(skipperShape());
    const int gunner = b.shape(gunnerShape());
    const int mouth = b.shape(mouthShape());
    const int notice = b.shape(noticeShape());
    b.skipTo(10);
    // Empty sprites: the objects the box nests, given their behaviour by their templates.
    const int marker = b.exported("marker", {{}});
    const int label = b.exported("label", {{}});
    // The scene makes the box at the screen's origin: the art puts the
    // panel's centre at (960, 200), over the sky, since the scene's camera
    // leaves the ships on the ground at the foot of the screen. The text
    // wraps between the two markers and starts at the label, top left; the
    // heads stand at the panel's ends.
    const int x = 19200, y = 4000;
    b.exported("talkingBox",
               {{place(1, panel, Matrix2D::translate(x, y)), named(2, marker, x - 9000, y - 1300, "attachTextMin"),
                 named(3, marker, x + 9000, y - 1300, "attachTextMax"), named(4, label, x - 9000, y - 1300, "label"),
                 named(5, marker, x - 13400, y - 1400, "attachHeadLeft"),
                 named(6, marker, x + 13400, y - 1400, "attachHeadRight")}});
    addHead(b, "skipper", skipper, mouth, 2600, 1500);
    addHead(b, "gunner", gunner, mouth, 2600, 2200);
    b.exported("noticeBox", {{place(1, notice)}});
    return b.finish();
}

}  // namespace sampleart
