// The sample ship's art (SampleShipPieces.h), in the style of the hull plate:
// twips with y down, shown at 0.05 pixels per twip, so a plate is 800 twips
// (40 pixels) square around its origin. Every part is edged by the one
// outline (SamplePalette.h). Fill styles are drawn in list order, so each
// shape lists them back to front; no two outlines of one style overlap.

#include "SampleShipPieces.h"

#include "MovieBuilder.h"
#include "SamplePalette.h"
#include "SampleShapes.h"

#include <cmath>
#include <cstddef>
#include <optional>

namespace sampleart {

namespace {

using namespace swfw;
namespace pal = palette;

// ---- The plates: 800 twips square, the outline round the edge.

// Wood: three planks lit from above, their seams and butt joints, and the nails at their ends.
void woodPlanks(Shape& s) {
    outlinedRect(s, ramp(pal::kWoodLight, pal::kWoodDark), -400, -400, 400, 400);
    const int seam = solidFill(s, pal::kWoodSeam);
    rect(s.records, seam, -360, -130, 360, -110);
    rect(s.records, seam, -360, 110, 360, 130);
    rect(s.records, seam, 90, -360, 110, -130);
    rect(s.records, seam, -190, -110, -170, 110);
    rect(s.records, seam, 210, 130, 230, 360);
    const int nail = solidFill(s, pal::kIron);
    for (int y : {-240, 0, 240})
        for (int x : {-315, 315}) circle(s.records, nail, x, y, 20);
}

Shape woodPlateShape() {
    Shape s;
    s.bounds = Rect{-400, 400, -400, 400};
    woodPlanks(s);
    return s;
}

// Stone: three courses of dressed blocks in mortar, the joints staggered, a few flecks.
Shape stonePlateShape() {
    Shape s;
    s.bounds = Rect{-400, 400, -400, 400};
    outlinedRect(s, FillStyle::solid(pal::kMortar), -400, -400, 400, 400);
    const int block = addFill(s, ramp(pal::kStoneLight, pal::kStoneDark));
    const int courses[3][2] = {{-360, -120}, {-120, 120}, {120, 360}};
    const std::vector<std::vector<int>> joints = {{-360, -40, 360}, {-360, -200, 160, 360}, {-360, 60, 360}};
    for (int c = 0; c < 3; ++c) {
        for (size_t j = 0; j + 1 < joints[size_t(c)].size(); ++j) {
            const int x0 = joints[size_t(c)][j] + (j == 0 ? 0 : 12);
            const int x1 = joints[size_t(c)][j + 1] - (j + 2 == joints[size_t(c)].size() ? 0 : 12);
            rect(s.records, block, x0, courses[c][0] + (c == 0 ? 0 : 12), x1, courses[c][1] - (c == 2 ? 0 : 12));
        }
    }
    const int fleck = solidFill(s, pal::kStoneFleck);
    for (const Pt& p : std::vector<Pt>{{-250, -250}, {150, -200}, {-60, 40}, {250, 20}, {-200, 250}, {200, 260}})
        circle(s.records, fleck, p.first, p.second, 26);
    return s;
}

// Steel: two sheets lit from above meeting at a seam, riveted along the edges and the seam.
void steelSheets(Shape& s, Rgba light, Rgba dark) {
    outlinedRect(s, ramp(light, dark), -400, -400, 400, 400);
    rect(s.records, solidFill(s, pal::kSteelSeam), -360, -12, 360, 12);
}

void rivetRows(Shape& s, const std::vector<int>& rows) {
    const int rivet = solidFill(s, pal::kRivet);
    for (int y : rows)
        for (int x : {-300, -100, 100, 300}) circle(s.records, rivet, x, y, 22);
}

Shape steelPlateShape() {
    Shape s;
    s.bounds = Rect{-400, 400, -400, 400};
    steelSheets(s, pal::kSteelLight, pal::kSteelDark);
    rivetRows(s, {-310, -50, 50, 310});
    return s;
}

// The core: a steel plate bearing a gold boss with a bright centre.
Shape coreShape() {
    Shape s;
    s.bounds = Rect{-400, 400, -400, 400};
    steelSheets(s, pal::kSteelLight, pal::kSteelDark);
    rivetRows(s, {-310, 310});
    outlinedCircle(s, FillStyle::solid(pal::kGold), 0, 0, 250);
    circle(s.records,
           addFill(s, FillStyle::radial(radialAround(-30, -30, 110), {{0, pal::kBrassLight}, {255, pal::kBrassDark}})),
           0, 0, 90);
    return s;
}

// The gun mount: dark gun steel under an iron turntable, bolted round, on a brass pivot.
Shape gunMountShape() {
    Shape s;
    s.bounds = Rect{-400, 400, -400, 400};
    outlinedRect(s, ramp(pal::kGunSteelLight, pal::kGunSteelDark), -400, -400, 400, 400);
    rivetRows(s, {-330, 330});
    outlinedCircle(s, FillStyle::solid(pal::kIron), 0, 0, 270);
    const int bolt = solidFill(s, pal::kRivet);
    for (int k = 0; k < 6; ++k) {
        const double a = k * M_PI / 3 + M_PI / 6;
        circle(s.records, bolt, int(std::lround(180 * std::cos(a))), int(std::lround(180 * std::sin(a))), 22);
    }
    circle(s.records,
           addFill(s, FillStyle::radial(radialAround(-20, -20, 90), {{0, pal::kBrassLight}, {255, pal::kBrassDark}})),
           0, 0, 70);
    return s;
}

// The balloon plate: planks round an iron hatch ring, and under the hatch a
// dark hold with the balloon's rope coiled in it.
Shape balloonPlateShape() {
    Shape s = woodPlateShape();
    outlinedCircle(s, FillStyle::solid(pal::kIron), 0, 0, 280);
    circle(s.records, solidFill(s, pal::kHole), 0, 0, 200);
    const int rope = solidFill(s, pal::kRope);
    circle(s.records, rope, 0, 20, 130);
    circle(s.records, rope, 0, 20, 90, true);
    return s;
}

// The hatch lid, hinged at its right edge (x 200): planks of dark wood with a handle.
Shape hatchLidShape() {
    Shape s;
    s.bounds = Rect{-200, 200, -200, 200};
    circle(s.records, addFill(s, ramp(pal::kWoodDark, pal::kWoodSeam, -200, 200)), 0, 0, 200);
    rect(s.records, solidFill(s, pal::kWoodSeam), -190, -10, 190, 10);
    roundRect(s.records, solidFill(s, pal::kIron), -150, -40, -90, 40, 20);
    return s;
}

// The lid closes the hatch, or stands open by the fraction: turned on its
// hinge it shows narrower, down to an eighth of its width.
Matrix2D lidAt(double open) {
    const double sx = 1.0 - 0.875 * open;
    Matrix2D m = Matrix2D::scale(sx, 1.0);
    m.translateX = int(std::lround(200 * (1.0 - sx)));
    return m;
}

// The drive wheel, 32 pixels across: the outline, an iron tyre bolted on,
// six red-painted spokes over the dark between them, and a brass hub.
Shape driveWheelShape() {
    Shape s;
    s.bounds = Rect{-320, 320, -320, 320};
    outlinedCircle(s, FillStyle::solid(pal::kIron), 0, 0, 320);
    circle(s.records, solidFill(s, pal::kOutlineColor), 0, 0, 230);
    const int spoke = solidFill(s, pal::kPaintRed);
    for (int k = 0; k < 6; ++k)
        polygon(s.records, spoke, turned({{-26, -236}, {26, -236}, {34, -60}, {-34, -60}}, k * M_PI / 3));
    const int bolt = solidFill(s, pal::kRivet);
    for (int k = 0; k < 6; ++k) {
        const double a = k * M_PI / 3 + M_PI / 6;
        circle(s.records, bolt, int(std::lround(255 * std::cos(a))), int(std::lround(255 * std::sin(a))), 14);
    }
    outlinedCircle(s, FillStyle::radial(radialAround(-20, -20, 100), {{0, pal::kBrassLight}, {255, pal::kBrassDark}}),
                   0, 0, 90);
    return s;
}

// The balloon, centred on its body: a cloth envelope with a red middle gore,
// and the neck the rope is tied to.
Shape balloonShape() {
    Shape s;
    s.bounds = Rect{-360, 360, -360, 440};
    // The neck first, under the envelope.
    const int outline = solidFill(s, pal::kOutlineColor);
    polygon(s.records, outline, {{-110, 240}, {110, 240}, {80, 440}, {-80, 440}});
    polygon(s.records, solidFill(s, pal::kRope), {{-90, 240}, {90, 240}, {48, 400}, {-48, 400}});
    outlinedCircle(s, FillStyle::solid(pal::kCloth), 0, 0, 360);
    // The gore: a lens from the top of the cloth to its bottom.
    s.records.push_back(ShapeRecord::move(0, -320));
    s.records.push_back(fillInside(solidFill(s, pal::kPaintRed), false));
    s.records.push_back(ShapeRecord::curved(190, 320, -190, 320));
    s.records.push_back(ShapeRecord::curved(-190, -320, 190, -320));
    // A band of rope round its waist.
    rect(s.records, solidFill(s, pal::kRope), -318, 150, 318, 180);
    return s;
}

// The force-shield plate: an iron frame holding a translucent blue-white
// shell, paler at the top, with a sheen across its upper left and a brass
// emitter at each corner. The outline and the frame are rings round the shell
// (no fill under it), so the shell shows what lies behind it evenly.
Shape shieldPlateShape() {
    Shape s;
    s.bounds = Rect{-400, 400, -400, 400};
    const int outline = solidFill(s, pal::kOutlineColor);
    rect(s.records, outline, -400, -400, 400, 400);
    rect(s.records, outline, -360, -360, 360, 360, true);
    const int frame = solidFill(s, pal::kIron);
    rect(s.records, frame, -360, -360, 360, 360);
    rect(s.records, frame, -300, -300, 300, 300, true);
    rect(s.records, addFill(s, ramp(pal::kShieldLight, pal::kShieldDark, -300, 300)), -300, -300, 300, 300);
    const int sheen = solidFill(s, pal::kShieldSheen);
    polygon(s.records, sheen, {{-300, -300}, {-110, -300}, {-300, -110}});
    polygon(s.records, sheen, {{-40, -300}, {20, -300}, {-300, 20}, {-300, -40}});
    for (int y : {-320, 320})
        for (int x : {-320, 320})
            outlinedCircle(
                s, FillStyle::radial(radialAround(x - 15, y - 15, 60), {{0, pal::kBrassLight}, {255, pal::kBrassDark}}),
                x, y, 70);
    return s;
}

// The gunner's chair, its seat on the origin (the chair spot): a plank seat
// and a backrest on iron legs that reach the mount 160 twips below.
Shape chairShape() {
    Shape s;
    s.bounds = Rect{-210, 190, -320, 170};
    for (int x : {-150, 30}) outlinedRect(s, FillStyle::solid(pal::kIron), x, 10, x + 100, 170);
    // The backrest and the seat overlap: a fill style each, or they would cancel.
    outlinedRect(s, ramp(pal::kWoodLight, pal::kWoodDark, -320, 50), -210, -320, -90, 20);
    outlinedRect(s, ramp(pal::kWoodLight, pal::kWoodDark, -320, 50), -210, -70, 190, 50);
    return s;
}

// ---- Effects: an ice block and a chip.

// A chunk of ice about 18 pixels across: a translucent body inside its
// outline ring (no overlap, so the translucency stays even) and a bright facet.
Shape iceBlockShape() {
    Shape s;
    s.bounds = Rect{-190, 190, -180, 180};
    const std::vector<Pt> outer = {{-120, -180}, {140, -150}, {190, 40}, {90, 180}, {-150, 160}, {-190, -20}};
    const std::vector<Pt> inner = {{-100, -140}, {120, -115}, {150, 40}, {70, 140}, {-125, 125}, {-150, -20}};
    const int edge = solidFill(s, pal::kIceEdge);
    polygon(s.records, edge, outer);
    polygon(s.records, edge, inner, true);
    polygon(s.records, solidFill(s, pal::kIce), inner);
    polygon(s.records, solidFill(s, pal::kIceShine), {{-80, -110}, {40, -100}, {-90, 10}});
    return s;
}

// A splinter of a broken piece, 12 pixels long: wood in its outline.
Shape chipShape() {
    Shape s;
    s.bounds = Rect{-140, 140, -110, 110};
    polygon(s.records, solidFill(s, pal::kOutlineColor),
            {{-140, -40}, {-20, -110}, {140, -60}, {100, 70}, {-30, 110}, {-120, 60}});
    polygon(s.records, addFill(s, ramp(pal::kWoodLight, pal::kWoodDark, -70, 70)),
            {{-100, -30}, {-20, -72}, {100, -40}, {70, 45}, {-30, 72}, {-90, 40}});
    rect(s.records, solidFill(s, pal::kWoodSeam), -70, -8, 60, 8);
    return s;
}

// The hatch opening over 30 frames, easing out.
std::vector<std::vector<Place>> hatchFrames(int plate, int lidShape, int n) {
    std::vector<std::vector<Place>> frames;
    for (int k = 0; k < n; ++k) {
        const double t = n == 1 ? 0.0 : double(k) / (n - 1);
        const Matrix2D lid = lidAt(1.0 - (1.0 - t) * (1.0 - t));
        if (k == 0) {
            frames.push_back({place(1, plate), place(2, lidShape, lid)});
        } else {
            frames.push_back({moveTo(2, lid)});
        }
    }
    return frames;
}

}  // namespace

std::string piecesMovie() {
    MovieBuilder b(4000, 4000, "ships/");
    const int wood = b.shape(woodPlateShape());
    const int stone = b.shape(stonePlateShape());
    const int steel = b.shape(steelPlateShape());
    const int core = b.shape(coreShape());
    const int gunMount = b.shape(gunMountShape());
    const int balloonPlate = b.shape(balloonPlateShape());
    const int lid = b.shape(hatchLidShape());
    const int driveWheel = b.shape(driveWheelShape());
    const int balloon = b.shape(balloonShape());
    const int chair = b.shape(chairShape());
    const int shieldPlate = b.shape(shieldPlateShape());
    b.skipTo(20);
    b.exported("woodPlate", {{place(1, wood)}});
    b.exported("stonePlate", {{place(1, stone)}});
    b.exported("steelPlate", {{place(1, steel)}});
    b.exported("core", {{place(1, core)}});
    b.exported("gunMount", {{place(1, gunMount)}});
    // The balloon plate's sprites are numbered here but defined after the
    // single-shape ones.
    const int plate = b.reserve();
    b.exportAs(plate, "balloonPlate");
    const int plateOpen = b.reserve();
    b.exportAs(plateOpen, "balloonPlate_open");
    b.exported("driveWheel", {{place(1, driveWheel)}});
    b.exported("balloon", {{place(1, balloon)}});
    b.exported("chair", {{place(1, chair)}});
    b.exported("shieldPlate", {{place(1, shieldPlate)}});
    b.defineReserved(plate, hatchFrames(balloonPlate, lid, 1));
    b.defineReserved(plateOpen, hatchFrames(balloonPlate, lid, 30));
    return b.finish();
}

std::string effectsMovie() {
    MovieBuilder b(2000, 2000, "fx/");
    const int ice = b.shape(iceBlockShape());
    const int chip = b.shape(chipShape());
    b.skipTo(10);
    b.exported("iceBlock", {{place(1, ice)}});
    b.exported("chip", {{place(1, chip)}});
    return b.finish();
}

// ---- The gunner: the sailor's head and arms on a coat and seated legs of
// his own, his hips on the origin (the seat), drawn at four fifths of the
// sailor's size and facing right, where the gun points.

namespace {

// The coat from the hips up: solid blue with a shaded back and a belt.
Shape gunnerCoatShape() {
    Shape s;
    s.bounds = Rect{-160, 160, -330, 40};
    outlinedRect(s, FillStyle::solid(pal::kCoatShade), -160, -330, 160, 40);
    rect(s.records, solidFill(s, pal::kCoat), -60, -290, 120, 0);
    rect(s.records, solidFill(s, pal::kBoot), -120, -40, 120, 0);
    return s;
}

// A leg bent at the knee: the thigh forward from the hip, the shin down, a boot.
Shape seatedLegShape() {
    Shape s;
    s.bounds = Rect{-60, 320, -60, 280};
    polygon(s.records, solidFill(s, pal::kOutlineColor),
            {{-60, -60}, {270, -60}, {270, 220}, {140, 220}, {140, 60}, {-60, 60}});
    polygon(s.records, solidFill(s, pal::kTrousers),
            {{-20, -20}, {230, -20}, {230, 200}, {180, 200}, {180, 20}, {-20, 20}});
    roundRect(s.records, solidFill(s, pal::kBoot), 140, 200, 320, 280, 30);
    return s;
}

// One pose: the whole figure raised by `lift` twips, each arm turned from
// hanging straight down by its angle (radians, negative swings it forward).
std::vector<Place> gunnerPose(int ids[4], int lift, double farArm, double nearArm, bool first) {
    // Positions are the sailor's, in twips from the hips, scaled with the art.
    auto at = [&](double angle, int x, int y) {
        Matrix2D m = rotation(angle, int(std::lround(0.8 * x)), int(std::lround(0.8 * y)) - lift);
        m.scaleX *= 0.8;
        m.rotateSkew0 *= 0.8;
        m.rotateSkew1 *= 0.8;
        m.scaleY *= 0.8;
        return m;
    };
    const int leg = ids[0], coat = ids[1], arm = ids[2], head = ids[3];
    // The sailor's head is drawn 300 twips above where his hips are.
    std::vector<Place> pose = {
        place(1, arm, at(farArm, 0, -240)), place(2, leg, at(0, 0, 0)),    place(3, coat, at(0, 0, 0)),
        place(4, leg, at(0, 30, 10)),       place(5, head, at(0, 0, 300)), place(6, arm, at(nearArm, 20, -236)),
    };
    if (!first)
        for (Place& p : pose) p = moveTo(p.depth, *p.matrix);
    return pose;
}

}  // namespace

void addGunner(MovieBuilder& b, int firstId, int arm, int head) {
    b.skipTo(firstId);
    const int coat = b.shape(gunnerCoatShape());
    const int leg = b.shape(seatedLegShape());
    int ids[4] = {leg, coat, arm, head};
    const double aim = -1.2;  // both hands forward on the gun
    b.skipTo(firstId + 10);
    b.exported("crew/gunner", {gunnerPose(ids, 0, aim, aim - 0.15, true)});
    // Sitting down: lowered onto the seat over 12 frames.
    std::vector<std::vector<Place>> sitFrames;
    for (int k = 0; k < 12; ++k) {
        const double t = k / 11.0;
        sitFrames.push_back(
            gunnerPose(ids, int(std::lround(120 * (1 - t) * (1 - t))), aim * t, (aim - 0.15) * t, k == 0));
    }
    b.exported("crew/gunner_sit", sitFrames);
    // Hands up, waving, in a loop of 24 frames.
    std::vector<std::vector<Place>> upFrames;
    for (int k = 0; k < 24; ++k) {
        const double wave = 0.25 * std::sin(2 * M_PI * k / 24);
        upFrames.push_back(gunnerPose(ids, 0, M_PI - 0.3 + wave, M_PI + 0.3 - wave, k == 0));
    }
    b.exported("crew/gunner_surrender", upFrames);
    b.writeExports();
}

}  // namespace sampleart
