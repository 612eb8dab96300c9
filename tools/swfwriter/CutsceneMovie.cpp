// The cutscene movie (see SampleMovies.h): the text box the cutscene player
// types its texts into, and the cover it fades from and to. Twips, y down, at
// 0.05 pixels per twip like the other sample art.

#include "SampleMovies.h"

#include "MovieBuilder.h"
#include "SampleShapes.h"
#include "SwfWriter.h"

namespace sampleart {

namespace {

using namespace swfw;

// A 1400 x 220 pixel panel: dark blue, a lighter rim, centred on the origin.
Shape panelShape() {
    Shape s;
    s.bounds = Rect{-14000, 14000, -2200, 2200};
    s.fills = {
        FillStyle::solid(Rgba{200, 190, 150, 255}),
        FillStyle::linear(verticalRamp(-2100, 2100), {{0, Rgba{40, 50, 90, 235}}, {255, Rgba{16, 20, 44, 235}}})};
    roundRect(s.records, 1, -14000, -2200, 14000, 2200, 600);
    roundRect(s.records, 2, -13800, -2000, 13800, 2000, 500);
    return s;
}

// Black over the whole 1920 x 1080 screen, centred on the origin.
Shape coverShape() {
    Shape s;
    s.bounds = Rect{-19200, 19200, -10800, 10800};
    s.fills = {FillStyle::solid(Rgba{0, 0, 0, 255})};
    rect(s.records, 1, -19200, -10800, 19200, 10800);
    return s;
}

Place named(int depth, int characterId, int x, int y, const char* name) {
    Place p = place(depth, characterId, Matrix2D::translate(x, y));
    p.name = name;
    return p;
}

}  // namespace

std::string cutsceneMovie() {
    MovieBuilder b(kScreenWidth, kScreenHeight, "cutscenes/");
    const int panel = b.shape(panelShape());
    const int cover = b.shape(coverShape());
    b.skipTo(10);
    // Empty sprites: the objects the box nests, given their behaviour by their templates.
    const int marker = b.exported("marker", {{}});
    const int label = b.exported("label", {{}});
    // The cutscene makes the box at the screen's origin: the art puts the
    // panel's centre at (960, 910). The text wraps between the two markers
    // and starts at the label, top left.
    const int x = 19200, y = 18200;
    b.exported(
        "textBox",
        {{place(1, panel, Matrix2D::translate(x, y)), named(2, marker, x - 13000, y - 1500, "attachTextMin"),
          named(3, marker, x + 13000, y - 1500, "attachTextMax"), named(4, label, x - 13000, y - 1500, "label")}});
    b.exported("cover", {{place(1, cover)}});
    return b.finish();
}

}  // namespace sampleart
