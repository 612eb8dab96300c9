// The options movie (see SampleMovies.h): the options menu's panel with its
// rows, drawn where it stands on the 1920 x 1080 screen, and the backdrop of
// the credits. Twips, y down, at 0.05 pixels per twip like the other sample
// art; the widgets are drawn in the style of ui.swf (UiMovie.h).

#include "SampleMovies.h"

#include "MovieBuilder.h"
#include "SampleShapes.h"
#include "SwfWriter.h"
#include "WidgetArt.h"

#include <vector>

namespace sampleart {

namespace {

using namespace swfw;

// The screen's centre, where the panel stands.
const int kCx = kScreenWidth / 2, kCy = kScreenHeight / 2;

// The panel: dark glass in a light frame, 640 x 640 pixels.
Shape panelShape() {
    Shape s;
    s.bounds = Rect{kCx - 6400, kCx + 6400, kCy - 6400, kCy + 6400};
    s.fills = {FillStyle::solid(Rgba{150, 160, 180, 255}),
               FillStyle::linear(verticalRamp(kCy - 6320, kCy + 6320),
                                 {{0, Rgba{40, 48, 66, 240}}, {255, Rgba{20, 24, 34, 240}}})};
    roundRect(s.records, 1, kCx - 6400, kCy - 6400, kCx + 6400, kCy + 6400, 500);
    roundRect(s.records, 2, kCx - 6320, kCy - 6320, kCx + 6320, kCy + 6320, 440);
    return s;
}

// A cross for the close button, edged in the outline colour.
Shape crossShape() {
    auto cross = [](int a, int l) {
        return turned({{-a, -l},
                       {a, -l},
                       {a, -a},
                       {l, -a},
                       {l, a},
                       {a, a},
                       {a, l},
                       {-a, l},
                       {-a, a},
                       {-l, a},
                       {-l, -a},
                       {-a, -a}},
                      M_PI / 4);
    };
    Shape s;
    s.bounds = Rect{-340, 340, -340, 340};
    s.fills = {FillStyle::solid(Rgba{38, 30, 26, 255}), FillStyle::solid(Rgba{236, 228, 210, 255})};
    polygon(s.records, 1, cross(100, 300));
    polygon(s.records, 2, cross(60, 260));
    return s;
}

// The credits' backdrop: the whole screen darkened.
Shape backdropShape() {
    Shape s;
    s.bounds = Rect{0, kScreenWidth, 0, kScreenHeight};
    s.fills = {FillStyle::solid(Rgba{8, 10, 18, 230})};
    rect(s.records, 1, 0, 0, kScreenWidth, kScreenHeight);
    return s;
}

Place named(int depth, int characterId, int x, int y, const char* name) {
    Place p = place(depth, characterId, Matrix2D::translate(x, y));
    p.name = name;
    return p;
}

}  // namespace

std::string optionsMovie() {
    MovieBuilder b(kScreenWidth, kScreenHeight, "ui/options/");

    // Empty sprites: the objects the rows nest, given their behaviour by their
    // templates: a left-aligned label, a centred caption, and a marker.
    const int label = b.exported("label", {{}});
    const int caption = b.exported("caption", {{}});
    const int marker = b.exported("marker", {{}});

    const std::vector<WidgetLook> paper = {{"idle", Rgba{226, 226, 216, 255}, 0},
                                           {"hover", Rgba{250, 246, 200, 255}, 0},
                                           {"depressed", Rgba{180, 180, 170, 255}, 30},
                                           {"selected", Rgba{226, 226, 216, 255}, 0}};
    // A 48-pixel box with its mark's place at its middle and its label to its right.
    const int checkBox = defineWidget(b, "checkBox", 480, 480, 120, paper,
                                      {named(4, marker, 0, 0, "attachCheck"), named(5, label, 800, 0, "label")});
    // A 360 x 56 pixel button with its caption in the middle.
    const int button = defineWidget(b, "button", 3600, 560, 240, kBlueLooks, {named(4, caption, 0, 0, "label")});
    const int cross = b.shape(crossShape());
    const int close = defineWidget(b, "closeButton", 400, 400, 160, kBlueLooks, {place(4, cross)});
    // A 260 x 56 pixel tab with its caption in the middle: grey, lighter under
    // the pointer, gold while its page shows.
    const int tab = defineWidget(b, "tab", 2600, 560, 200,
                                 {{"idle", Rgba{90, 92, 104, 255}, 0},
                                  {"hover", Rgba{130, 132, 152, 255}, 0},
                                  {"selected", Rgba{206, 160, 56, 255}, 0}},
                                 {named(4, caption, 0, 0, "label")});

    // Two tabs across the top; their pages share the rows below them: the
    // three settings boxes, or the three game buttons, the one that ends the
    // game last, apart from the harmless two. Only a level being built shows
    // the one to leave the level, so the level select leaves its row empty
    // and quit stays where it is on both screens.
    const int panel = b.shape(panelShape());
    const int boxX = kCx - 4000, buttonX = kCx;
    const int tabY = kCy - 4000, row0 = kCy - 1000, row1 = kCy + 1200, row2 = kCy + 3400;
    b.exported(
        "options",
        {{place(1, panel), named(2, tab, kCx - 2800, tabY, "tabSettings"), named(3, tab, kCx + 2800, tabY, "tabGame"),
          named(4, checkBox, boxX, row0, "checkBoxMuteSound"), named(5, checkBox, boxX, row1, "checkBoxMuteMusic"),
          named(6, checkBox, boxX, row2, "checkBoxFullscreen"), named(7, button, buttonX, row0, "buttonCredits"),
          named(8, button, buttonX, row2, "buttonQuit"), named(9, button, buttonX, row1, "buttonExitLevel"),
          named(10, close, kCx + 5600, kCy - 5600, "buttonClose")}});

    b.exported("creditsPanel", {{place(1, b.shape(backdropShape()))}});

    return b.finish();
}

}  // namespace sampleart
