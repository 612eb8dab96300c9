// The sample SWF movies, drawn in code (see SampleMovies.h). Coordinates in
// twips, y down; the demo level shows them at 0.05 pixels per twip, so 800
// twips make a 40-pixel ship plate.

#include "SampleMovies.h"

#include "GrabHandleMovie.h"
#include "MarkerMovie.h"
#include "MovieBuilder.h"
#include "RifleArt.h"
#include "SampleArsenal.h"
#include "SampleShapes.h"
#include "SampleShipPieces.h"
#include "SpecialWeaponsArt.h"
#include "SwfWriter.h"
#include "UiMovie.h"

#include <cmath>

namespace sampleart {

namespace {

using namespace swfw;

// ---- The windmill: a tower whose wall is lit by a gradient, and four sails.

Shape tower() {
    Shape s;
    s.bounds = Rect{-1600, 1600, -1000, 6000};
    // The wall lit from the left: a linear gradient across its width.
    Matrix2D m = Matrix2D::scale(3200.0 / 32768.0, 3200.0 / 32768.0);
    s.fills = {FillStyle::linear(m, {{0, Rgba{236, 200, 150, 255}}, {255, Rgba{140, 96, 60, 255}}}),
               FillStyle::solid(Rgba{120, 40, 30, 255}), FillStyle::solid(Rgba{250, 230, 120, 255})};
    polygon(s.records, 1, {{-1000, 0}, {1000, 0}, {1600, 6000}, {-1600, 6000}});
    // The roof: a curved cap over the wall.
    s.records.push_back(ShapeRecord::move(-1200, 0));
    s.records.push_back(fillInside(2, false));
    s.records.push_back(ShapeRecord::curved(1200, -2000, 1200, 2000));
    s.records.push_back(ShapeRecord::straight(-2400, 0));
    // A round window with a hole of its own colour: drawn over the wall.
    circle(s.records, 3, 0, 2200, 450);
    return s;
}

Shape sail() {
    Shape s;
    s.bounds = Rect{-200, 200, -3600, 0};
    s.fills = {FillStyle::solid(Rgba{245, 245, 235, 230})};
    polygon(s.records, 1, {{-60, 0}, {60, 0}, {200, -3600}, {-200, -3600}});
    return s;
}

Shape hub() {
    Shape s;
    s.bounds = Rect{-250, 250, -250, 250};
    s.fills = {FillStyle::solid(Rgba{60, 50, 45, 255})};
    circle(s.records, 1, 0, 0, 250);
    return s;
}

// The windmill's shapes.
struct Windmill {
    int tower, sail, hub;
};

// Four sails around the hub at the angle, then the hub over them.
std::vector<Place> sails(const Windmill& w, double angle) {
    std::vector<Place> out;
    for (int k = 0; k < 4; ++k) {
        Place p;
        p.depth = 10 + k;
        p.characterId = w.sail;
        p.matrix = rotation(angle + k * M_PI / 2, 0, 0);
        out.push_back(p);
    }
    Place h;
    h.depth = 20;
    h.characterId = w.hub;
    out.push_back(h);
    return out;
}

// The sprite of the whole windmill with its sails at the angle: tower, and the sails above its roof.
std::vector<Place> windmillFrame(const Windmill& w, double angle, bool first) {
    std::vector<Place> out;
    Place t;
    t.depth = 1;
    t.characterId = w.tower;
    out.push_back(t);
    for (Place p : sails(w, angle)) {
        p.move = !first;
        Matrix2D m = *p.matrix;
        if (p.characterId == w.hub) m = Matrix2D();
        m.translateX = 0;
        m.translateY = -400;
        p.matrix = m;
        out.push_back(p);
    }
    if (!first) out.erase(out.begin());  // the tower stays where the first frame put it
    return out;
}

std::string windmillMovie() {
    MovieBuilder b(11000, 8000);
    b.tags().setBackgroundColor(Rgba{120, 170, 220, 255});
    Windmill w;
    w.tower = b.shape(tower());
    w.sail = b.shape(sail());
    w.hub = b.shape(hub());
    b.skipTo(10);
    b.exported("windmill", {windmillFrame(w, M_PI / 8, true)});
    std::vector<std::vector<Place>> frames;
    const int n = 24;
    for (int i = 0; i < n; ++i) frames.push_back(windmillFrame(w, M_PI / 8 + i * (M_PI / 2) / n, i == 0));
    b.exported("windmill_spin", frames);
    return b.finish();
}

// ---- Ships: a hull plate, a gun on a wheeled carriage with its barrel, a wheel.

// A 40-pixel plate: planks lit from above, seams, an iron frame and rivets.
Shape hullShape() {
    Shape s;
    s.bounds = Rect{-400, 400, -400, 400};
    s.fills = {
        FillStyle::linear(verticalRamp(-400, 400), {{0, Rgba{204, 150, 88, 255}}, {255, Rgba{128, 82, 42, 255}}}),
        FillStyle::solid(Rgba{74, 46, 24, 255}), FillStyle::solid(Rgba{70, 76, 88, 255}),
        FillStyle::solid(Rgba{186, 192, 204, 255})};
    rect(s.records, 1, -400, -400, 400, 400);
    rect(s.records, 2, -340, -140, 340, -118);
    rect(s.records, 2, -340, 118, 340, 140);
    rect(s.records, 3, -400, -400, 400, 400);
    rect(s.records, 3, -340, -340, 340, 340, true);
    for (int x : {-370, 0, 370})
        for (int y : {-370, 370}) circle(s.records, 4, x, y, 22);
    return s;
}

// The carriage: a wooden trapezoid with an iron band, and a steel dome on top
// that the barrel comes out of.
Shape carriageShape() {
    Shape s;
    s.bounds = Rect{-360, 360, -300, 100};
    s.fills = {FillStyle::solid(Rgba{110, 74, 42, 255}), FillStyle::solid(Rgba{52, 56, 64, 255}),
               FillStyle::radial(
                   radialAround(-90, -220, 300),
                   {{0, Rgba{190, 198, 210, 255}}, {90, Rgba{130, 138, 152, 255}}, {255, Rgba{52, 58, 70, 255}}})};
    polygon(s.records, 1, {{-300, -60}, {300, -60}, {360, 100}, {-360, 100}});
    rect(s.records, 2, -345, 40, 345, 100);
    s.records.push_back(ShapeRecord::move(-240, -60));
    s.records.push_back(fillInside(3, false));
    s.records.push_back(ShapeRecord::curved(0, -240, 240, 0));
    s.records.push_back(ShapeRecord::curved(240, 0, 0, 240));
    s.records.push_back(ShapeRecord::straight(-480, 0));
    return s;
}

// The barrel points along +x from its breech at the origin: a tapered tube
// lit along its middle, and a muzzle ring.
Shape barrelShape() {
    Shape s;
    s.bounds = Rect{-80, 580, -90, 90};
    s.fills = {
        FillStyle::linear(verticalRamp(-70, 70),
                          {{0, Rgba{40, 44, 50, 255}}, {110, Rgba{150, 158, 170, 255}}, {255, Rgba{30, 32, 38, 255}}}),
        FillStyle::solid(Rgba{36, 38, 44, 255})};
    polygon(s.records, 1, {{-80, -70}, {520, -55}, {520, 55}, {-80, 70}});
    roundRect(s.records, 2, 500, -90, 580, 90, 30);
    return s;
}

// The wheel: an iron tyre, six wooden spokes and a brass hub; only the
// spokes turn, so six of them repeat after a sixth of a turn.
Shape rimShape() {
    Shape s;
    s.bounds = Rect{-200, 200, -200, 200};
    s.fills = {FillStyle::solid(Rgba{58, 58, 64, 255})};
    circle(s.records, 1, 0, 0, 200);
    circle(s.records, 1, 0, 0, 158, true);
    return s;
}

Shape spokesShape() {
    Shape s;
    s.bounds = Rect{-170, 170, -170, 170};
    s.fills = {FillStyle::solid(Rgba{168, 116, 60, 255})};
    for (int k = 0; k < 6; ++k)
        polygon(s.records, 1, turned({{-18, -170}, {18, -170}, {22, -40}, {-22, -40}}, k * M_PI / 3));
    return s;
}

Shape hubShape() {
    Shape s;
    s.bounds = Rect{-56, 56, -56, 56};
    s.fills = {
        FillStyle::radial(radialAround(-15, -15, 70), {{0, Rgba{250, 220, 120, 255}}, {255, Rgba{150, 104, 30, 255}}})};
    circle(s.records, 1, 0, 0, 56);
    return s;
}

// A sighting mark the artist lines the barrel up with; its instance name
// starts with "_", so the game drops it.
Shape guideShape() {
    Shape s;
    s.bounds = Rect{-40, 40, -40, 40};
    s.fills = {FillStyle::solid(Rgba{255, 0, 255, 255})};
    rect(s.records, 1, -40, -40, 40, 40);
    return s;
}

// The ships' shapes.
struct ShipShapes {
    int hull, carriage, barrel, rim, spokes, hub, guide;
};

// The barrel at rest for a second and a half, to space the shots out.
std::vector<std::vector<Place>> restFrames(const ShipShapes& s) {
    std::vector<std::vector<Place>> frames(90);
    frames[0].push_back(place(1, s.barrel));
    return frames;
}

std::vector<std::vector<Place>> wheelFrames(const ShipShapes& s, int n) {
    std::vector<std::vector<Place>> frames;
    for (int k = 0; k < n; ++k) {
        const Matrix2D spokes = rotation(k * (M_PI / 3) / n, 0, 0);
        if (k == 0) {
            frames.push_back({place(1, s.spokes, spokes), place(2, s.rim), place(3, s.hub)});
        } else {
            frames.push_back({moveTo(1, spokes)});
        }
    }
    return frames;
}

// The gun: its barrel sprite raised 30 degrees out of the dome (behind it),
// the carriage, two wheel sprites (left unnamed) and the sighting mark.
std::vector<Place> gunFrame(const ShipShapes& s, int barrelSprite, int wheelSprite) {
    Place barrel = place(1, barrelSprite, rotation(-M_PI / 6, 0, -180));
    barrel.name = "barrel";
    Place guide = place(5, s.guide, Matrix2D::translate(600, -520));
    guide.name = "_aimGuide";
    return {barrel, place(2, s.carriage), place(3, wheelSprite, Matrix2D::translate(-230, 160)),
            place(4, wheelSprite, Matrix2D::translate(230, 160)), guide};
}

std::string shipsMovie() {
    MovieBuilder b(4000, 4000, "ships/");
    ShipShapes s;
    s.hull = b.shape(hullShape());
    s.carriage = b.shape(carriageShape());
    s.barrel = b.shape(barrelShape());
    s.rim = b.shape(rimShape());
    s.spokes = b.shape(spokesShape());
    s.hub = b.shape(hubShape());
    s.guide = b.shape(guideShape());
    b.skipTo(20);
    const int hull = b.sprite({{place(1, s.hull)}});
    const int barrel = b.sprite({{place(1, s.barrel)}});
    // The barrel's recoil: kicked back 7 pixels at once, then eased forward again.
    const int recoil = b.sprite(recoilFrames(s.barrel, 12, 140));
    const int rest = b.sprite(restFrames(s));
    const int wheel = b.sprite(wheelFrames(s, 1));
    const int wheelTurn = b.sprite(wheelFrames(s, 12));
    const int gun = b.sprite({gunFrame(s, barrel, wheel)});
    // The gun comes last, as it nests the barrel and the wheel, but is exported second.
    b.exportAs(hull, "hull");
    b.exportAs(gun, "gun");
    b.exportAs(barrel, "parts/barrel");
    b.exportAs(recoil, "parts/barrel_fire");
    b.exportAs(rest, "parts/barrel_idle");
    b.exportAs(wheel, "wheel");
    b.exportAs(wheelTurn, "wheel_turn");
    return b.finish();
}

// ---- Weapons: a cannon shell, round shot lit from above, centred on the origin.

Shape shellShape() {
    Shape s;
    s.bounds = Rect{-90, 90, -90, 90};
    s.fills = {
        FillStyle::radial(radialAround(-25, -30, 110),
                          {{0, Rgba{170, 176, 186, 255}}, {120, Rgba{70, 74, 84, 255}}, {255, Rgba{24, 26, 30, 255}}}),
        FillStyle::solid(Rgba{24, 26, 30, 255})};
    circle(s.records, 2, 0, 0, 90);
    circle(s.records, 1, 0, 0, 74);
    return s;
}

std::string weaponsMovie() {
    MovieBuilder b(2000, 2000);
    const int shell = b.shape(shellShape());
    b.skipTo(10);
    b.exported("weapons/shell", {{place(1, shell)}});
    b.writeExports();
    addRifleArt(b, 100);
    addSpecialWeaponsArt(b, 400);
    return b.finish();
}

// ---- Crew: a sailor standing on his feet at the origin, and his walk.

// The sailor's shapes.
struct Sailor {
    int leg, arm, body, head;
};

// A leg hangs from the hip at the origin: trousers and a boot.
Shape legShape() {
    Shape s;
    s.bounds = Rect{-40, 90, 0, 300};
    s.fills = {FillStyle::solid(Rgba{60, 56, 70, 255}), FillStyle::solid(Rgba{34, 26, 20, 255})};
    polygon(s.records, 1, {{-40, 0}, {40, 0}, {34, 260}, {-34, 260}});
    s.records.push_back(ShapeRecord::move(-36, 250));
    s.records.push_back(fillInside(2, false));
    s.records.push_back(ShapeRecord::straight(76, 0));
    s.records.push_back(ShapeRecord::curved(54, 0, 0, 50));
    s.records.push_back(ShapeRecord::straight(-130, 0));
    s.records.push_back(ShapeRecord::straight(0, -50));
    return s;
}

// An arm hangs from the shoulder at the origin: a sleeve and a hand.
Shape armShape() {
    Shape s;
    s.bounds = Rect{-40, 40, -30, 275};
    s.fills = {FillStyle::solid(Rgba{40, 70, 130, 255}), FillStyle::solid(Rgba{236, 188, 150, 255})};
    roundRect(s.records, 1, -32, -30, 32, 220, 28);
    circle(s.records, 2, 0, 235, 40);
    return s;
}

// The coat, lit from the left, and a belt.
Shape bodyShape() {
    Shape s;
    s.bounds = Rect{-120, 120, -580, -280};
    s.fills = {
        FillStyle::linear(horizontalRamp(-120, 120), {{0, Rgba{80, 120, 200, 255}}, {255, Rgba{30, 50, 110, 255}}}),
        FillStyle::solid(Rgba{70, 40, 20, 255}), FillStyle::solid(Rgba{230, 200, 60, 255})};
    roundRect(s.records, 1, -120, -580, 120, -280, 60);
    rect(s.records, 2, -118, -360, 118, -320);
    rect(s.records, 3, -20, -362, 20, -318);
    return s;
}

// A round face under a red cap with a curved brim.
Shape headShape() {
    Shape s;
    s.bounds = Rect{-130, 130, -830, -560};
    s.fills = {FillStyle::radial(radialAround(-30, -700, 150),
                                 {{0, Rgba{250, 210, 175, 255}}, {255, Rgba{200, 140, 105, 255}}}),
               FillStyle::solid(Rgba{190, 40, 36, 255}), FillStyle::solid(Rgba{30, 24, 24, 255})};
    circle(s.records, 1, 0, -680, 115);
    s.records.push_back(ShapeRecord::move(-120, -720));
    s.records.push_back(fillInside(2, false));
    s.records.push_back(ShapeRecord::curved(0, -110, 120, 0));
    s.records.push_back(ShapeRecord::curved(120, 0, 0, 110));
    s.records.push_back(ShapeRecord::curved(-120, 30, -120, -30));  // the brim
    circle(s.records, 3, 50, -690, 16);
    return s;
}

// One pose of the walk cycle: legs and arms swing opposite, the body bobs.
std::vector<Place> manPose(const Sailor& s, double phase, bool first) {
    const double swing = 0.45 * std::sin(phase);
    const int bob = -int(std::lround(14 * std::fabs(std::sin(phase))));
    std::vector<Place> poses = {
        place(1, s.arm, rotation(swing * 0.8, 0, -540 + bob)),   // the far arm
        place(2, s.leg, rotation(-swing, 0, -300)),              // the far leg
        place(3, s.body, Matrix2D::translate(0, bob)),           // coat
        place(4, s.leg, rotation(swing, 0, -300)),               // the near leg
        place(5, s.head, Matrix2D::translate(0, bob)),           // head
        place(6, s.arm, rotation(-swing * 0.8, 0, -540 + bob)),  // the near arm
    };
    if (!first)
        for (Place& p : poses) p = moveTo(p.depth, *p.matrix);
    return poses;
}

std::string crewMovie() {
    MovieBuilder b(2000, 2000);
    Sailor s;
    s.leg = b.shape(legShape());
    s.arm = b.shape(armShape());
    s.body = b.shape(bodyShape());
    s.head = b.shape(headShape());
    b.skipTo(10);
    b.exported("crew/man", {manPose(s, 0, true)});
    std::vector<std::vector<Place>> walk;
    const int n = 24;
    for (int k = 0; k < n; ++k) walk.push_back(manPose(s, 2 * M_PI * k / n, k == 0));
    b.exported("crew/man_walk", walk);
    b.writeExports();
    addGunner(b, 20, s.arm, s.head);
    return b.finish();
}

// ---- Ground: 40-pixel tiles, each world's own: earth under a strip of
// grass for the jungle, rock under a strip of snow for the ice world.

Shape tileShape(const Rgba& light, const Rgba& dark, const Rgba& fleck, const Rgba& top) {
    Shape s;
    s.bounds = Rect{-400, 400, -400, 400};
    s.fills = {FillStyle::linear(verticalRamp(-400, 400), {{0, light}, {255, dark}}), FillStyle::solid(fleck),
               FillStyle::solid(top)};
    rect(s.records, 1, -400, -400, 400, 400);
    circle(s.records, 2, -200, 60, 70);
    circle(s.records, 2, 180, 230, 90);
    circle(s.records, 2, 250, -60, 45);
    // The top strip: straight along the top, in four tufts along its lower edge.
    s.records.push_back(ShapeRecord::move(-400, -400));
    s.records.push_back(fillInside(3, false));
    s.records.push_back(ShapeRecord::straight(800, 0));
    s.records.push_back(ShapeRecord::straight(0, 100));
    for (int k = 0; k < 4; ++k) s.records.push_back(ShapeRecord::curved(-100, 90, -100, -90));
    s.records.push_back(ShapeRecord::straight(0, -100));
    return s;
}

std::string groundMovie() {
    namespace pal = palette;
    MovieBuilder b(2000, 2000, "ground/");
    const int tile = b.shape(tileShape(pal::kEarthLight, pal::kEarthDark, pal::kEarthFleck, pal::kGrass));
    const int iceTile = b.shape(tileShape(pal::kRockLight, pal::kRockDark, pal::kFloeShade, pal::kSnow));
    b.skipTo(10);
    b.exported("tile", {{place(1, tile)}});
    b.exported("iceTile", {{place(1, iceTile)}});
    return b.finish();
}

}  // namespace

std::vector<std::pair<std::string, std::string>> sampleMovies() {
    // One movie a line, so that adding one touches one line.
    // clang-format off
    return {
        {"data/assets/swf/windmill.swf", windmillMovie()},
        {"data/assets/swf/ships.swf", shipsMovie()},
        {"data/assets/swf/crew.swf", crewMovie()},
        {"data/assets/swf/ground.swf", groundMovie()},
        {"data/assets/swf/weapons.swf", weaponsMovie()},
        {"data/assets/swf/pieces.swf", piecesMovie()},
        {"data/assets/swf/effects.swf", effectsMovie()},
        {"data/assets/swf/ui.swf", uiMovie()},
        {"data/assets/swf/cutscenes.swf", cutsceneMovie()},
        {"data/assets/swf/options.swf", optionsMovie()},
        {"data/assets/swf/arsenal.swf", arsenalMovie()},
        {"data/assets/swf/levelSelect.swf", levelSelectMovie()},
        {"data/assets/swf/heads.swf", headsMovie()},
        {"data/assets/swf/markers.swf", markerMovie()},
        {"data/assets/swf/grabHandle.swf", grabHandleMovie()},
        {"data/assets/swf/battleEnd.swf", battleEndMovie()},
        {"data/assets/swf/builderHud.swf", builderHudMovie()},
        {"data/assets/swf/backdrops.swf", backdropMovie()},
    };
    // clang-format on
}

}  // namespace sampleart
