// The tutorial box: its grow-in, its pointers (ending on the rim of the art
// the target's own hit test accepts, clear of its neighbours' art, bases on
// the nearest edge), the outline, placeAt, and its faults, on popups made
// from templates in a ship test level.

#include "builder/hud/CoTutorialBox.h"

#include "object/CoPlacement.h"
#include "render/CoSpriteSource.h"
#include "render/Sprite.h"
#include "render/Texture.h"
#include "render/WoGraphical.h"
#include "shape/CoShapeSource.h"
#include "shape/PolygonAlgorithms.h"
#include "shape/ShapeConvexPoly.h"
#include "shape/ShapeMulti.h"
#include "ship/ShipTestLevel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using namespace shiptest;

// A popup: a text area of the size with the margin, and its outline child.
std::string popupTempl(const std::string& name, float width, float height, float margin, const std::string& extra = "",
                       bool outline = true, bool shapeSource = true) {
    return "<go name=\"" + name + "\" instance=\"false\"><placement><spaceName>ui</spaceName></placement>" +
           (shapeSource ? "<shapeSource/>" : "") + "<tutorialBox><width>" + std::to_string(width) + "</width><height>" +
           std::to_string(height) + "</height><margin>" + std::to_string(margin) + "</margin>" + extra +
           "</tutorialBox>" +
           (outline ? "<go name=\"outline\"><placement><spaceName>ui</spaceName></placement><shapeSource/></go>" : "") +
           "</go>";
}

// A target at the position of the space, drawn by a sprite the test sets.
std::string spriteTarget(const std::string& name, float x, float y, const std::string& space = "ui") {
    return "<go name=\"" + name + "\"><placement><spaceName>" + space + "</spaceName><transform><translate>" +
           std::to_string(x) + ", " + std::to_string(y) +
           "</translate></transform></placement><renderLayer/><spriteSource/><spriteRender/></go>";
}

// A target without art at the position of the space.
std::string plainTarget(const std::string& name, float x, float y, const std::string& space = "ui") {
    return "<go name=\"" + name + "\"><placement><spaceName>" + space + "</spaceName><transform><translate>" +
           std::to_string(x) + ", " + std::to_string(y) + "</translate></transform></placement></go>";
}

// A 64 x 64 sprite, registered at its centre, opaque or clear all over.
StrongPtr<Sprite> squareSprite(bool opaque) {
    StrongPtr<Texture> texture(new Texture);
    texture->m_width = 64;
    texture->m_height = 64;
    texture->m_hitMask.assign(64 * 64 / 8, opaque ? 0xff : 0x00);
    StrongPtr<Sprite> sprite(new Sprite);
    sprite->m_texture = texture;
    sprite->m_rect[2] = 64;
    sprite->m_rect[3] = 64;
    sprite->m_reg = Vec2(32, 32);
    return sprite;
}

struct BoxLevel : ShipLevel {
    explicit BoxLevel(const std::string& gos) : ShipLevel("<go name=\"holder\"/>" + gos) {}

    // A started popup of the template under "/holder", placed at the "ui" point.
    CoTutorialBox* popup(const std::string& templ, const Vec2& at, std::initializer_list<const char*> targets = {}) {
        StrongPtr<GameObject> made = env->findTempl("/" + templ)->create(go("/holder"), false);
        for (const char* t : targets) made->co<CoTutorialBox>()->setTarget(t ? go(std::string("/") + t) : nullptr);
        made->start();
        made->co<CoPlacement>()->setTransform(Mat3::translation(at));
        return made->co<CoTutorialBox>();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            env->think(kDt);
            env->m_time += kDt;
        }
    }
};

const ShapeMulti& shapeOf(GameObject* object) {
    return static_cast<const ShapeMulti&>(*object->co<CoShapeSource>()->getShape());
}
const VertexList& polyAt(const ShapeMulti& multi, size_t i) {
    return static_cast<const ShapeConvexPoly&>(*multi.shapes().at(i)).vertices();
}
const ShapeMulti& boxShape(CoTutorialBox* box) { return shapeOf(box->getOwner()); }
const ShapeMulti& outlineShape(CoTutorialBox* box) { return shapeOf(box->getOwner()->findChild("outline")); }

// The pointer's tip: the one vertex of the triangle off its base line.
Vec2 tipOf(const VertexList& tri) {
    // Stored as (T, P1, P2) or (P2, P1, T).
    const bool tipFirst = std::fabs((tri[1] - tri[2]).x()) < 1e-4f || std::fabs((tri[1] - tri[2]).y()) < 1e-4f;
    return tipFirst ? tri[0] : tri[2];
}

// Where the pointer's outline ends it, in the popup's frame: the middle of
// its flat cut, then the cut's two ends; the two corners of the pointer's
// outline farthest outside the box of corners lo and hi.
std::vector<Vec2> drawnEnd(const VertexList& outline, const Vec2& lo, const Vec2& hi) {
    const auto outside = [&](const Vec2& v) {
        return std::hypot(std::max({lo.x() - v.x(), 0.0f, v.x() - hi.x()}),
                          std::max({lo.y() - v.y(), 0.0f, v.y() - hi.y()}));
    };
    VertexList corners = outline;
    std::sort(corners.begin(), corners.end(), [&](const Vec2& a, const Vec2& b) { return outside(a) > outside(b); });
    return {(corners[0] + corners[1]) * 0.5f, corners[0], corners[1]};
}

// The drawn end's middle of the popup's pointer i (from 1), in "ui" units.
Vec2 drawnPoint(CoTutorialBox* box, size_t i) {
    return drawnEnd(polyAt(outlineShape(box), i), box->boxMin(), box->boxMax())[0] +
           box->getOwner()->co<CoPlacement>()->getTransform().getPosition();
}

void expectNear(const Vec2& got, const Vec2& want, float tolerance, const std::string& what) {
    EXPECT_NEAR(got.x(), want.x(), tolerance) << what;
    EXPECT_NEAR(got.y(), want.y(), tolerance) << what;
}

}  // namespace

TEST(CoTutorialBox, GrowsInOver015SecondsQuadraticallyFromTheOrigin) {
    BoxLevel level(popupTempl("p", 200, 100, 16));
    CoTutorialBox* box = level.popup("p", Vec2(500, 300));
    // Full size at start.
    expectNear(box->boxMin(), Vec2(-16, -16), 0, "start min");
    expectNear(box->boxMax(), Vec2(216, 116), 0, "start max");
    level.frames(1);
    const float left = 0.15f - kDt, s = 1 - (left / 0.15f) * (left / 0.15f);
    expectNear(box->boxMax(), Vec2(216 * s, 116 * s), 1e-3f, "first frame");
    level.frames(9);
    EXPECT_LE(box->m_appearTimer, 0.0f);
    EXPECT_GT(box->m_appearTimer, -kDt - 1e-6f);
    // The timer stops once it is 0 or below, so the scale ends at or just below 1.
    const float end = box->m_appearTimer / 0.15f, grown = 1 - end * end;
    EXPECT_GT(grown, 0.98f);
    expectNear(box->boxMax(), Vec2(216 * grown, 116 * grown), 1e-3f, "grown");
    level.frames(5);
    expectNear(box->boxMax(), Vec2(216 * grown, 116 * grown), 1e-3f, "stays");
}

// The text is laid out for the full box: it shows once the box has grown
// in around it, not over a smaller box; the outline shows throughout.
TEST(CoTutorialBox, ItsTextShowsOnceTheBoxHasGrownIn) {
    std::string templ = popupTempl("p", 200, 100, 16);
    templ.insert(templ.size() - std::string("</go>").size(),
                 "<go name=\"text\"><placement><spaceName>ui</spaceName></placement></go>");
    BoxLevel level(templ);
    CoTutorialBox* box = level.popup("p", Vec2(500, 300));
    GameObject* text = box->getOwner()->findChild("text");
    GameObject* outline = box->getOwner()->findChild("outline");
    ASSERT_TRUE(text && outline);
    EXPECT_FALSE(text->isActive()) << "started";
    for (int frame = 1; frame <= 12; ++frame) {
        level.frames(1);
        const bool grown = box->m_appearTimer <= 0.0f;
        EXPECT_EQ(text->isActive(), grown) << "frame " << frame;
        EXPECT_TRUE(outline->isActive()) << "frame " << frame;
    }
    EXPECT_TRUE(text->isActive());
}

TEST(CoTutorialBox, WithoutTargetsTheRectangleAndItsOutlineOnly) {
    BoxLevel level(popupTempl("p", 200, 100, 16));
    CoTutorialBox* box = level.popup("p", Vec2(500, 300));
    box->m_appearTimer = 0;  // full size from the first frame on
    level.frames(1);
    ASSERT_EQ(boxShape(box).shapes().size(), 1u);
    EXPECT_EQ(polyAt(boxShape(box), 0), (VertexList{{-16, -16}, {216, -16}, {216, 116}, {-16, 116}}));
    EXPECT_FLOAT_EQ(boxShape(box).area(), 232 * 132);
    ASSERT_EQ(outlineShape(box).shapes().size(), 1u);
    // Every right-angled corner gives two points, both on the grown corner.
    const VertexList& out = polyAt(outlineShape(box), 0);
    const VertexList want = {{-24, -24}, {-24, -24}, {224, -24}, {224, -24},
                             {224, 124}, {224, 124}, {-24, 124}, {-24, 124}};
    ASSERT_EQ(out.size(), want.size());
    for (size_t i = 0; i < out.size(); ++i) expectNear(out[i], want[i], 1e-3f, "outline " + std::to_string(i));
    EXPECT_NEAR(outlineShape(box).area(), 248 * 148, 0.5f);
}

TEST(CoTutorialBox, ADyingTargetLosesItsPointerNextFrameAHiddenOneWhileHiddenAndANullOneNeverGetsOne) {
    BoxLevel level(popupTempl("p", 200, 100, 16, "<targets><entry>/nowhere</entry></targets>") +
                   plainTarget("a", 1000, 350) + plainTarget("b", 600, 900));
    CoTutorialBox* box = level.popup("p", Vec2(500, 300), {"a", "b"});
    ASSERT_EQ(box->m_targets.size(), 3u);
    EXPECT_FALSE(box->m_targets[0]);  // the path named nothing; the entry stays
    level.frames(1);
    EXPECT_EQ(boxShape(box).shapes().size(), 3u);
    EXPECT_EQ(outlineShape(box).shapes().size(), 3u);
    level.go("/a")->kill();
    level.frames(1);
    EXPECT_EQ(boxShape(box).shapes().size(), 2u);
    ASSERT_EQ(box->m_targets.size(), 2u);
    EXPECT_FALSE(box->m_targets[0]);
    EXPECT_EQ(box->m_targets[1].get(), level.go("/b"));
    // The remaining pointer is b's, below the box.
    EXPECT_GT(tipOf(polyAt(boxShape(box), 1)).y(), 116);
    // A hidden target keeps its place but shows no pointer until it shows again.
    level.go("/b")->setActive(false);
    level.frames(1);
    EXPECT_EQ(boxShape(box).shapes().size(), 1u);
    EXPECT_EQ(outlineShape(box).shapes().size(), 1u);
    ASSERT_EQ(box->m_targets.size(), 2u);
    level.go("/b")->setActive(true);
    level.frames(1);
    EXPECT_EQ(boxShape(box).shapes().size(), 2u);
    // Let go of, it loses its pointer for good.
    box->clearTargets();
    level.frames(1);
    EXPECT_EQ(boxShape(box).shapes().size(), 1u);
}

TEST(CoTutorialBox, PointerBasesLieOnTheNearestEdgeAndAreAtMost64Long) {
    // Popups at (500, 300); targets without art, so the tips are their origins.
    struct Case {
        const char* name;
        float width, height, margin;
        Vec2 target;    // "ui" point
        int axis;       // 0: the base runs along x, 1: along y
        float edgeAt;   // the base's other coordinate, in the popup's frame
        float baseMin;  // the base's extent along its axis
        float baseMax;
    } cases[] = {
        // Right of the box, in its y range: on the maximum-x edge, 64 long,
        // dividing it as the clamped point divides the edge (y 50 of -16..116).
        {"beyond max x", 200, 100, 16, {900, 350}, 1, 216, 50 - 64 * 66.0f / 132, 50 + 64 * 66.0f / 132},
        // Below the box, in its x range: on the maximum-y edge.
        {"beyond max y", 200, 100, 16, {600, 700}, 0, 116, 100 - 64 * 116.0f / 232, 100 + 64 * 116.0f / 232},
        // Above: the minimum-y edge.
        {"beyond min y", 200, 100, 16, {520, 0}, 0, -16, 20 - 64 * 36.0f / 232, 20 + 64 * 196.0f / 232},
        // A short edge (20 + 2 x 10 = 40 < 64) gives the whole edge.
        {"short edge", 200, 20, 10, {900, 305}, 1, 210, -10, 30},
        // Beyond a corner, further in x: beside the box, the base ends at the corner.
        {"beyond corner", 200, 100, 16, {1200, 500}, 1, 216, 116 - 64, 116},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoxLevel level(popupTempl("p", c.width, c.height, c.margin) + plainTarget("t", c.target.x(), c.target.y()));
        CoTutorialBox* box = level.popup("p", Vec2(500, 300), {"t"});
        box->m_appearTimer = 0;
        level.frames(1);
        ASSERT_EQ(boxShape(box).shapes().size(), 2u);
        const VertexList& tri = polyAt(boxShape(box), 1);
        ASSERT_EQ(tri.size(), 3u);
        const Vec2 tip = tipOf(tri);
        expectNear(drawnPoint(box, 1), c.target, 1e-2f, "the drawn pointer ends on the target's origin");
        const Vec2 p1 = tri[1], p2 = tri[0] == tip ? tri[2] : tri[0];
        const int other = 1 - c.axis;
        EXPECT_NEAR(p1[other], c.edgeAt, 1e-3f);
        EXPECT_NEAR(p2[other], c.edgeAt, 1e-3f);
        EXPECT_NEAR(std::min(p1[c.axis], p2[c.axis]), c.baseMin, 1e-3f);
        EXPECT_NEAR(std::max(p1[c.axis], p2[c.axis]), c.baseMax, 1e-3f);
        // Counter-clockwise, like the rectangle.
        EXPECT_GE(signedArea(tri), 0.0f);
        EXPECT_GT(signedArea(polyAt(outlineShape(box), 1)), 0.0f);
    }
}

// The outline cuts the pointer's tip flat, at least 8 units past it: the
// triangle ends short of the target, so that the drawn pointer, outline
// included, ends on it, its cut's ends either side of it at the same reach.
TEST(CoTutorialBox, ThePointersOutlineIsCutFlatOnTheTargetPastTheTip) {
    BoxLevel level(popupTempl("p", 200, 100, 16) + plainTarget("t", 900, 350));
    CoTutorialBox* box = level.popup("p", Vec2(500, 300), {"t"});
    box->m_appearTimer = 0;
    level.frames(1);
    const VertexList& out = polyAt(outlineShape(box), 1);
    // Three sharp corners: two points each.
    ASSERT_EQ(out.size(), 6u);
    for (const Vec2& p : out) EXPECT_TRUE(std::isfinite(p.x()) && std::isfinite(p.y()));
    const std::vector<Vec2> end = drawnEnd(out, box->boxMin(), box->boxMax());
    expectNear(end[0], Vec2(400, 50), 1e-2f, "the cut's middle on the target");
    EXPECT_NEAR(end[1].x(), end[2].x(), 1e-2f) << "the cut runs across the pointer";
    EXPECT_LE(tipOf(polyAt(boxShape(box), 1)).x(), 400 - 8);
}

// How far the "ui" point is from the 64-wide square of a target at (1000,
// 350) turned by `turn` radians; 0 inside it.
float distanceToTurnedSquare(const Vec2& point, float turn) {
    const Vec2 d = point - Vec2(1000, 350);
    const float c = std::cos(turn), s = std::sin(turn);
    const Vec2 local(c * d.x() + s * d.y(), -s * d.x() + c * d.y());
    const float dx = std::max(std::fabs(local.x()) - 32.0f, 0.0f), dy = std::max(std::fabs(local.y()) - 32.0f, 0.0f);
    return std::hypot(dx, dy);
}

// The pointer ends on the art the target's hit test accepts, at its rim on
// the side facing the box whichever way its edge runs: the middle of its
// drawn end kPointDepth in from the edge, or a few steps further where the
// art is narrow (a corner), and both ends of the outline's cut on the art.
TEST(CoTutorialBox, PointersEndOnTheRimOfTheArtOfTheTargetsHitTest) {
    // The box centre is at (600, 350); the target 400 right of it.
    const struct {
        const char* name;
        float turn;  // radians
        float rimX;  // where the line from the box meets the art
        float most;  // how far in from there the point may lie, along the line
    } opaqueCases[] = {
        {"an edge square to the box", 0.0f, 968.0f, CoTutorialBox::kPointDepth + 0.5f},
        // The cut, 16 across the line, meets the slant 5.6 further in at one end.
        {"an edge slanting by 35 degrees", 0.6108652f, 1000.0f - 32.0f / 0.8191520f, 10.5f},
        // At a right-angled corner the cut fits 8 in.
        {"a corner towards the box", 0.7853982f, 1000.0f - 45.254834f, 10.5f},
    };
    for (const auto& c : opaqueCases) {
        SCOPED_TRACE(c.name);
        BoxLevel level(popupTempl("p", 200, 100, 16) + spriteTarget("t", 1000, 350));
        StrongPtr<Sprite> sprite = squareSprite(true);
        level.go("/t")->co<CoSpriteSource>()->setSprite(sprite);
        level.go("/t")->co<CoPlacement>()->setTransform(Mat3::translation(Vec2(1000, 350)) * Mat3::rotation(c.turn));
        CoTutorialBox* box = level.popup("p", Vec2(500, 300), {"t"});
        box->m_appearTimer = 0;
        level.frames(1);
        const std::vector<Vec2> end = drawnEnd(polyAt(outlineShape(box), 1), box->boxMin(), box->boxMax());
        const Vec2 point = end[0] + Vec2(500, 300);
        EXPECT_NEAR(point.y(), 350.0f, 0.5f) << "on the line from the box centre to the target";
        // The hit mask reaches up to a unit past the square: its texels are found by truncation.
        for (const Vec2& p : end) EXPECT_LE(distanceToTurnedSquare(p + Vec2(500, 300), c.turn), 1.5f) << "on the art";
        EXPECT_GE(point.x() - c.rimX, CoTutorialBox::kPointDepth - 1.5f);
        EXPECT_LE(point.x() - c.rimX, c.most);
        level.go("/t")->co<CoSpriteSource>()->setSprite(nullptr);
    }
    // Transparent all along: within 1 unit of the origin.
    BoxLevel level(popupTempl("p", 200, 100, 16) + spriteTarget("t", 1000, 350));
    StrongPtr<Sprite> sprite = squareSprite(false);
    level.go("/t")->co<CoSpriteSource>()->setSprite(sprite);
    CoTutorialBox* box = level.popup("p", Vec2(500, 300), {"t"});
    box->m_appearTimer = 0;
    level.frames(1);
    expectNear(drawnPoint(box, 1), Vec2(1000, 350), 1.0f, "a transparent sprite's pointer");
    level.go("/t")->co<CoSpriteSource>()->setSprite(nullptr);
}

// A pointer whose line to the target crosses an edge the target shares with
// a neighbour (another direct child of its parent with art) ends on the
// target clear of the neighbour's art, so that pointing there points at the
// target; art behind the target's origin (a backdrop) is no neighbour.
TEST(CoTutorialBox, APointerEndsClearOfTheArtOfTheTargetsNeighbours) {
    const struct {
        const char* name;
        Vec2 other;    // the other square's origin
        float leastX;  // where the drawn end's middle lies at the least
        float mostX;
    } cases[] = {
        // Left of the target, sharing its edge at x 968, across the line from
        // the box. (A hit mask reaches a unit left of its square.)
        {"a neighbour sharing the edge towards the box",
         {936, 350},
         968 + CoTutorialBox::kNeighbourGap - 1.5f,
         968 + CoTutorialBox::kNeighbourGap + CoTutorialBox::kPointStep + 0.5f},
        // Under the whole target: the point stays on the rim.
        {"a backdrop behind the target",
         {1000, 350},
         968 + CoTutorialBox::kPointDepth - 1.5f,
         968 + CoTutorialBox::kPointDepth + 0.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both parts of one object, as the pieces of a ship are.
        BoxLevel level(popupTempl("p", 200, 100, 16) + "<go name=\"ship\">" +
                       spriteTarget("other", c.other.x(), c.other.y()) + spriteTarget("t", 1000, 350) + "</go>");
        StrongPtr<Sprite> sprite = squareSprite(true);
        level.go("/ship")->findChild("t")->co<CoSpriteSource>()->setSprite(sprite);
        level.go("/ship")->findChild("other")->co<CoSpriteSource>()->setSprite(sprite);
        CoTutorialBox* box = level.popup("p", Vec2(500, 300));
        box->setTarget(level.go("/ship")->findChild("t"));
        box->m_appearTimer = 0;
        level.frames(1);
        const Vec2 point = drawnPoint(box, 1);
        EXPECT_NEAR(point.y(), 350.0f, 0.5f);
        EXPECT_GE(point.x(), c.leastX);
        EXPECT_LE(point.x(), c.mostX);
        level.go("/ship")->findChild("t")->co<CoSpriteSource>()->setSprite(nullptr);
        level.go("/ship")->findChild("other")->co<CoSpriteSource>()->setSprite(nullptr);
    }
}

TEST(CoTutorialBox, TargetsOfAnotherSpaceAreMappedIntoTheUi) {
    BoxLevel level(popupTempl("p", 200, 100, 16) + plainTarget("t", 3000, 2000, "default"));
    // The world view is centred 2000 right and 1500 down of the interface's.
    WoGraphical::of(*level.env, "default")->m_viewCenter = Vec2(2960, 2040);
    CoTutorialBox* box = level.popup("p", Vec2(500, 300), {"t"});
    box->m_appearTimer = 0;
    level.frames(1);
    expectNear(drawnPoint(box, 1), Vec2(1000, 500), 1e-2f, "the drawn pointer's end");
}

TEST(CoTutorialBox, PlaceAtAlignsTheFullSizeBoxOnTheAnchor) {
    struct Case {
        float alignX, alignY, offsetX, offsetY;
        Vec2 position;  // of the popup
    } cases[] = {
        // The full box runs from (-16, -16) to (216, 116): centre (100, 50), 232 x 132.
        {0, 0, 0, 0, {700 - 100, 400 - 50}},       {1, 1, 0, 0, {700 - 216, 400 - 116}},  // maximum edges on the anchor
        {-1, -1, 0, 0, {700 + 16, 400 + 16}},                                             // minimum edges on it
        {0.5f, 0, 640, 0, {1340 - 100 - 58, 350}},                                        // three quarters along x
        {0, 1, 0, 216, {600, 616 - 116}},
    };
    for (const Case& c : cases) {
        BoxLevel level(popupTempl("p", 200, 100, 16) + plainTarget("anchor", 700, 400));
        // Placed right after start, before any update: the full size counts.
        CoTutorialBox* box = level.popup("p", Vec2(0, 0));
        box->placeAt(level.go("/anchor"), c.alignX, c.alignY, c.offsetX, c.offsetY);
        expectNear(box->getOwner()->co<CoPlacement>()->getTransform().getPosition(), c.position, 1e-3f,
                   std::to_string(c.alignX) + "," + std::to_string(c.alignY));
    }
}

TEST(CoTutorialBox, TheBattleIntroKillsThePopup) {
    BoxLevel level(popupTempl("p", 200, 100, 16) + "<go name=\"director\"><director/></go>" +
                   plainTarget("t", 900, 350));
    CoDirector* director = level.heldDirector();
    CoTutorialBox* box = level.popup("p", Vec2(500, 300), {"t"});
    StrongPtr<GameObject> popup(box->getOwner());
    level.frames(1);
    EXPECT_FALSE(popup->isDead());
    director->m_battleIntroStarted = true;
    level.frames(1);
    EXPECT_TRUE(popup->isDead());
    EXPECT_TRUE(box->m_targets.empty());  // let go with the object
}

TEST(CoTutorialBox, MissingPartsAreLoggedOnceAndLeftUndrawn) {
    struct Case {
        const char* name;
        bool outline, shapeSource;
        const char* target;
        const char* error;
    } cases[] = {
        {"no outline", false, true, "plain", "has no child \"outline\""},
        {"no shape source", true, false, "plain", "has no shapeSource"},
        {"target without placement", true, true, "bare", "has no placement; it gets no pointer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoxLevel level(popupTempl("p", 200, 100, 16, "", c.outline, c.shapeSource) + plainTarget("plain", 900, 350) +
                       "<go name=\"bare\"/>");
        CoTutorialBox* box = level.popup("p", Vec2(500, 300), {c.target});
        level.frames(3);
        int reports = 0;
        for (const std::string& line : level.log.lines("error")) reports += line.find(c.error) != std::string::npos;
        EXPECT_EQ(reports, 1);
        GameObject* outline = box->getOwner()->findChild("outline");
        if (c.outline && c.shapeSource) {
            // Only the target's pointer is left out.
            EXPECT_EQ(boxShape(box).shapes().size(), 1u);
        } else if (outline) {
            EXPECT_EQ(outlineShape(box).shapes().size(), 2u);  // the outline is still drawn
        } else {
            EXPECT_EQ(boxShape(box).shapes().size(), 2u);
        }
    }
}
