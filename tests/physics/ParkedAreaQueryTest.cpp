// The queries over parked builder-only areas pass over far pieces, and far
// areas, without testing their shapes. Whatever they pass over, they must
// find exactly what the same query finds with the areas woken into the broad
// phase: the same objects, at the same distances, in the same order.

#include "object/CoPlacement.h"
#include "object/CoTransformAttach.h"
#include "physics/CoBody.h"
#include "physics/PhysicsUnits.h"
#include "physics/WoPhysical.h"
#include "shape/CoShapeSource.h"
#include "shape/ShapeCircle.h"

#include "PhysicsTestLevel.h"
#include "TestClock.h"

#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

/// One area of a piece: where it stands in the piece's frame and its half
/// size, or its radius when round.
struct ParkedShipAreaDef {
    Vec2 offset;
    float half;
    bool round;
};

/// The far area: round, and the widest of its piece's, so that the farthest a
/// piece's areas reach is what it must be, and a ray can pass just inside it.
const Vec2 kParkedFarOffset(0, 70);
const float kParkedFarRadius = 9.0f;

/// A small ship of turned-about pieces without gravity, each with builder-only
/// areas as the sample pieces carry them (a solid core and rivet bars), and
/// one area that stands far off its piece, so that a piece's reach is its
/// longest offset and not its own size.
struct ParkedShipScene : PhysicsTestLevel {
    std::vector<GameObject*> pieces;
    std::vector<GameObject*> areas;

    /// The ship, or with `ship` false an empty scene for `addPiece`.
    explicit ParkedShipScene(bool ship = true) {
        physical().setGravity(Vec2(0, 0));
        if (!ship) return;
        const ParkedShipAreaDef defs[] = {{Vec2(0, 0), 6, false},
                                          {Vec2(12, 0), 3, false},
                                          {Vec2(0, -12), 3, false},
                                          {kParkedFarOffset, kParkedFarRadius, true}};
        for (int row = 0; row < 3; ++row) {
            for (int column = 0; column < 4; ++column) {
                // Only every third piece carries the far area.
                const bool far = (row * 4 + column) % 3 == 0;
                addPiece(Vec2(column * 24.0f, row * 24.0f), std::vector<ParkedShipAreaDef>(defs, defs + (far ? 4 : 3)));
            }
        }
        for (GameObject* area : areas) area->co<CoBody>()->markBuilderArea();
    }

    /// A piece with its areas, in order; the caller marks them. A piece of
    /// density 0 is static.
    GameObject* addPiece(const Vec2& at, const std::vector<ParkedShipAreaDef>& defs, float density = 1) {
        GameObject* piece = makeObject(at, 10, density, false);
        for (const ParkedShipAreaDef& def : defs) {
            GameObject* area = makeObject(Vec2(), def.half, 0, def.round);
            area->co<CoPlacement>()->m_childOffset = Mat3::translation(def.offset);
            auto* attach = new CoTransformAttach;
            attach->setTarget(piece);
            area->setComponent(CoTransformAttach::typeName(), attach);
            area->setParent(piece);
            piece->addChild(area);
            areas.push_back(area);
        }
        piece->start();
        pieces.push_back(piece);
        return piece;
    }

    GameObject* makeObject(const Vec2& at, float half, float density, bool round) {
        StrongPtr<Shape> shape = testBox(half, half);
        if (round) {
            StrongPtr<ShapeCircle> circle(new ShapeCircle);
            circle->setRadius(half);
            shape = StrongPtr<Shape>(circle.get());
        }
        StrongPtr<GameObject> o = makeShapedObject(dir.get(), at, shape);
        o->co<CoShapeSource>()->setDensity(density);
        o->setComponent(CoBody::typeName(), new CoBody);
        objects.push_back(o);
        return o.get();
    }

    /// Moves and turns every piece away from where its areas were parked.
    void moveThePieces() {
        for (size_t i = 0; i < pieces.size(); ++i) {
            CoPlacement* placement = pieces[i]->co<CoPlacement>();
            const Vec2 at = placement->getStoredTransform().getPosition() + Vec2(200.0f + 3.0f * float(i), 40.0f);
            const float angle = 0.4f + 0.37f * float(i);
            placement->setTransform(Mat3::multiply(Mat3::translation(at), Mat3::rotation(angle)));
        }
    }

    bool isArea(GameObject* object) const { return std::find(areas.begin(), areas.end(), object) != areas.end(); }
};

/// One query, answered as text: each object's index in the scene and, for a
/// ray, its distance.
struct ParkedQueryCase {
    const char* name;
    bool ray;  ///< a ray from `a` to `b`; otherwise the box with corners `a` and `b`
    Vec2 a;
    Vec2 b;
};

/// Whether an awake area's own bounds, not the broad phase's fattened ones, meet the box (pixels).
bool tightlyInBox(GameObject* area, const Vec2& min, const Vec2& max) {
    b2AABB box;
    box.lowerBound = toMetres(min);
    box.upperBound = toMetres(max);
    const b2Body* body = area->co<CoBody>()->getBody();
    for (const b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
        for (int32 child = 0; child < f->GetShape()->GetChildCount(); ++child) {
            b2AABB aabb;
            f->GetShape()->ComputeAABB(&aabb, body->GetTransform(), child);
            if (b2TestOverlap(aabb, box)) return true;
        }
    }
    return false;
}

std::string parkedQueryAnswer(ParkedShipScene& scene, const ParkedQueryCase& c, int& areasFound) {
    auto indexOf = [&scene](GameObject* object) {
        for (size_t i = 0; i < scene.objects.size(); ++i)
            if (scene.objects[i].get() == object) return std::to_string(i);
        return std::string("?");
    };
    std::string answer;
    if (c.ray) {
        std::vector<WoPhysical::RayHit> hits;
        scene.physical().rayCast(c.a, c.b, hits);
        char distance[32];
        for (const WoPhysical::RayHit& hit : hits) {
            std::snprintf(distance, sizeof distance, "%.9g", double(hit.distance));
            answer += indexOf(hit.object) + "@" + distance + " ";
            areasFound += scene.isArea(hit.object) ? 1 : 0;
        }
    } else {
        std::vector<GameObject*> found;
        scene.physical().queryBox(c.a, c.b, 1, found);
        for (GameObject* object : found) {
            // The broad phase reports an area awake by its fattened bounds;
            // a parked one is found by its own.
            if (scene.isArea(object) && !scene.physical().builderAreasParked() && !tightlyInBox(object, c.a, c.b))
                continue;
            answer += indexOf(object) + " ";
            areasFound += scene.isArea(object) ? 1 : 0;
        }
    }
    return answer;
}

}  // namespace

TEST(ParkedAreaQueries, FindWhatTheWokenAreasFindAfterThePiecesMovedAndTurned) {
    ParkedShipScene scene;
    scene.env->think(kDt);
    scene.env->stepWorlds(kDt);
    ASSERT_TRUE(scene.physical().builderAreasParked());
    ASSERT_TRUE(scene.areas.front()->co<CoBody>()->isParked());
    scene.moveThePieces();

    // The pieces now stand about x 200 to 310, y 40 to 90; the far areas
    // swing round them 70 pixels out.
    const ParkedQueryCase cases[] = {
        {"a ray along the middle row", true, Vec2(120, 64), Vec2(400, 64)},
        {"a ray back along it", true, Vec2(400, 64), Vec2(120, 64)},
        {"a steep ray through the ship", true, Vec2(230, -100), Vec2(270, 250)},
        {"a diagonal ray from inside", true, Vec2(250, 60), Vec2(500, 300)},
        {"a short ray inside one piece", true, Vec2(200, 40), Vec2(203, 41)},
        {"a ray round the far areas above", true, Vec2(100, -20), Vec2(420, -10)},
        {"a ray round the far areas below", true, Vec2(100, 150), Vec2(420, 170)},
        {"a ray grazing the left side", true, Vec2(180, -100), Vec2(182, 250)},
        {"a ray that ends short of the ship", true, Vec2(0, 64), Vec2(150, 64)},
        {"a box over the whole ship", false, Vec2(100, -60), Vec2(420, 200)},
        {"a small box in the middle", false, Vec2(250, 60), Vec2(256, 66)},
        {"a box over the far areas above", false, Vec2(100, -60), Vec2(420, 0)},
        {"a box over the far areas below", false, Vec2(100, 120), Vec2(420, 200)},
        {"a thin box along the top row", false, Vec2(150, 88), Vec2(380, 90)},
        {"a box away from everything", false, Vec2(600, 600), Vec2(700, 700)},
    };
    // Rays that pass just inside a far area on its far side, across the
    // offset that puts it there: a group test that gave a piece's areas less
    // room than they take would pass over them.
    std::vector<ParkedQueryCase> all(std::begin(cases), std::end(cases));
    for (GameObject* piece : scene.pieces) {
        const Mat3& t = piece->co<CoPlacement>()->getStoredTransform();
        const Vec2 origin = t.getPosition();
        const Vec2 farOut = t.transformPoint(kParkedFarOffset) - origin;
        const Vec2 out = farOut * (1.0f / farOut.length());
        const Vec2 across(-out.y(), out.x());
        const Vec2 graze = origin + out * (kParkedFarOffset.length() + kParkedFarRadius - 0.1f);
        all.push_back({"a ray just inside a far area", true, graze - across * 20.0f, graze + across * 20.0f});
    }
    int parkedAreas = 0;
    int wokenAreas = 0;
    for (const ParkedQueryCase& c : all) {
        const std::string parked = parkedQueryAnswer(scene, c, parkedAreas);
        scene.physical().wakeBuilderAreas();
        const std::string woken = parkedQueryAnswer(scene, c, wokenAreas);
        scene.physical().parkBuilderAreas();
        ASSERT_TRUE(scene.areas.front()->co<CoBody>()->isParked());
        EXPECT_EQ(parked, woken) << c.name;
    }
    // The table reaches areas of most pieces, the far ones included.
    EXPECT_GT(wokenAreas, 40);
    EXPECT_EQ(parkedAreas, wokenAreas);
}

// Parked areas at exactly the same place give one hit, for the one the world
// reported last, as fixtures in the broad phase do: the later area of the
// piece, wherever the ray comes from.
TEST(ParkedAreaQueries, AreasAtTheSameFractionGiveOneHitForTheLaterArea) {
    ParkedShipScene scene(false);
    const ParkedShipAreaDef twin{Vec2(40, 0), 4, false};
    scene.addPiece(Vec2(0, 0), {twin, twin});
    for (GameObject* area : scene.areas) area->co<CoBody>()->markBuilderArea();
    scene.env->think(kDt);
    scene.env->stepWorlds(kDt);
    ASSERT_TRUE(scene.areas.front()->co<CoBody>()->isParked());
    const struct {
        Vec2 from;
        Vec2 to;
    } rays[] = {{Vec2(20, 0), Vec2(60, 0)}, {Vec2(60, 1), Vec2(20, 1)}, {Vec2(40, -30), Vec2(40, 30)}};
    for (const auto& ray : rays) {
        std::vector<WoPhysical::RayHit> hits;
        scene.physical().rayCast(ray.from, ray.to, hits);
        ASSERT_EQ(hits.size(), 1u) << ray.from.x() << "," << ray.from.y();
        EXPECT_EQ(hits[0].object, scene.areas[1]) << ray.from.x() << "," << ray.from.y();
    }
}

// The same holds for areas of two pieces: the one later in the areas' order
// stands, also when the pieces' areas came in turn, so that the later one
// belongs to the piece whose first area came first.
TEST(ParkedAreaQueries, AreasOfTwoPiecesAtTheSameFractionGiveOneHitForTheLaterArea) {
    ParkedShipScene scene(false);
    const ParkedShipAreaDef twin{Vec2(30, 0), 4, false};
    // Two static pieces at one place: the first with an area of its own first.
    scene.addPiece(Vec2(0, 0), {{Vec2(-30, 0), 4, false}, twin}, 0);
    scene.addPiece(Vec2(0, 0), {twin}, 0);
    GameObject* firstOwn = scene.areas[0];
    GameObject* firstTwin = scene.areas[1];
    GameObject* secondTwin = scene.areas[2];
    for (GameObject* area : {firstOwn, secondTwin, firstTwin}) area->co<CoBody>()->markBuilderArea();
    scene.env->think(kDt);
    scene.env->stepWorlds(kDt);
    ASSERT_TRUE(firstTwin->co<CoBody>()->isParked());
    const struct {
        Vec2 from;
        Vec2 to;
    } rays[] = {{Vec2(15, 0), Vec2(45, 0)}, {Vec2(45, 1), Vec2(15, 1)}, {Vec2(30, -30), Vec2(30, 30)}};
    for (const auto& ray : rays) {
        std::vector<WoPhysical::RayHit> hits;
        scene.physical().rayCast(ray.from, ray.to, hits);
        ASSERT_EQ(hits.size(), 1u) << ray.from.x() << "," << ray.from.y();
        EXPECT_EQ(hits[0].object, firstTwin) << ray.from.x() << "," << ray.from.y();
    }
}

namespace {

/// What a ray query answers, as text: the object's index in the scene and its distance, or "none".
std::string firstHitText(ParkedShipScene& scene, bool found, const WoPhysical::RayHit& hit) {
    if (!found) return "none";
    std::string index = "?";
    for (size_t i = 0; i < scene.objects.size(); ++i)
        if (scene.objects[i].get() == hit.object) index = std::to_string(i);
    char distance[32];
    std::snprintf(distance, sizeof distance, "%.9g", double(hit.distance));
    return index + "@" + distance;
}

}  // namespace

// The first hit a filter counts is the one a walk over the whole cast's list
// finds, ties included: of fixtures at the same fraction only the one reported
// last stands, so one not counted there hides a counted one before it, and the
// answer lies further on. Twin live boxes tie with each other, and a live box
// with the parked area it covers (parked areas come after the live fixtures).
TEST(ParkedAreaQueries, TheFirstCountedHitIsTheWholeCastsFirstCountedHit) {
    ParkedShipScene scene;
    scene.addPiece(Vec2(400, 0), {{Vec2(40, 0), 4, false}});
    GameObject* twinnedArea = scene.areas.back();
    for (GameObject* area : scene.areas) area->co<CoBody>()->markBuilderArea();
    GameObject* twinA = scene.makeObject(Vec2(300, 0), 5, 0, false);
    GameObject* twinB = scene.makeObject(Vec2(300, 0), 5, 0, false);
    GameObject* beyond = scene.makeObject(Vec2(360, 0), 5, 0, false);
    GameObject* areaTwin = scene.makeObject(Vec2(440, 0), 4, 0, false);
    for (GameObject* o : {twinA, twinB, beyond, areaTwin}) o->start();
    scene.env->think(kDt);
    scene.env->stepWorlds(kDt);
    ASSERT_TRUE(twinnedArea->co<CoBody>()->isParked());

    const struct {
        Vec2 from;
        Vec2 to;
    } rays[] = {
        {Vec2(250, 0), Vec2(500, 0)},    {Vec2(500, 0), Vec2(250, 0)},    {Vec2(440, -30), Vec2(440, 30)},
        {Vec2(300, 40), Vec2(300, -40)}, {Vec2(250, 2), Vec2(460, 1)},    {Vec2(-40, 0), Vec2(500, 0)},
        {Vec2(500, 24), Vec2(-40, 24)},  {Vec2(10, -100), Vec2(70, 120)}, {Vec2(36, 60), Vec2(36, -40)},
        {Vec2(250, 0), Vec2(252, 0)},    {Vec2(-100, 90), Vec2(500, 70)}, {Vec2(30, 30), Vec2(460, -5)},
    };
    const std::vector<std::pair<const char*, std::function<bool(GameObject*)>>> filters = {
        {"everything", [](GameObject*) { return true; }},
        {"nothing", [](GameObject*) { return false; }},
        {"the live fixtures", [&scene](GameObject* o) { return !scene.isArea(o); }},
        {"the areas", [&scene](GameObject* o) { return scene.isArea(o); }},
        {"all but the first twin", [twinA](GameObject* o) { return o != twinA; }},
        {"all but the second twin", [twinB](GameObject* o) { return o != twinB; }},
        {"the first twin and beyond", [twinA, beyond](GameObject* o) { return o == twinA || o == beyond; }},
        {"the second twin and beyond", [twinB, beyond](GameObject* o) { return o == twinB || o == beyond; }},
        {"all but the area", [twinnedArea](GameObject* o) { return o != twinnedArea; }},
        {"all but the area's live twin", [areaTwin](GameObject* o) { return o != areaTwin; }},
        {"the area's live twin", [areaTwin](GameObject* o) { return o == areaTwin; }},
        {"every other object",
         [&scene](GameObject* o) {
             for (size_t i = 0; i < scene.objects.size(); ++i)
                 if (scene.objects[i].get() == o) return i % 2 == 0;
             return false;
         }},
    };
    // The ties are there: the whole cast gives one hit for each pair, the
    // parked area's where it stands on its live twin.
    std::vector<WoPhysical::RayHit> along;
    scene.physical().rayCast(rays[0].from, rays[0].to, along);
    auto count = [&along](GameObject* o) {
        return std::count_if(along.begin(), along.end(), [o](const WoPhysical::RayHit& h) { return h.object == o; });
    };
    EXPECT_EQ(count(twinA) + count(twinB), 1);
    EXPECT_EQ(count(twinnedArea), 1);
    EXPECT_EQ(count(areaTwin), 0);

    for (bool parked : {true, false}) {
        if (!parked) scene.physical().wakeBuilderAreas();
        for (const auto& ray : rays) {
            std::vector<WoPhysical::RayHit> hits;
            scene.physical().rayCast(ray.from, ray.to, hits);
            for (const auto& filter : filters) {
                const auto walked = std::find_if(hits.begin(), hits.end(), [&filter](const WoPhysical::RayHit& h) {
                    return filter.second(h.object);
                });
                const std::string expected =
                    firstHitText(scene, walked != hits.end(), walked != hits.end() ? *walked : WoPhysical::RayHit{});
                WoPhysical::RayHit hit{-1.0f, nullptr};
                const bool found = scene.physical().firstRayHit(ray.from, ray.to, filter.second, hit);
                EXPECT_EQ(firstHitText(scene, found, hit), expected)
                    << filter.first << ", ray from " << ray.from.x() << "," << ray.from.y() << " to " << ray.to.x()
                    << "," << ray.to.y() << (parked ? ", areas parked" : ", areas woken");
            }
        }
    }
}

namespace {

/// A change made to the parked ship between two rounds of casts.
struct ParkedStaleCase {
    const char* name;
    std::function<void(ParkedShipScene&)> change;
};

/// Every ray of `rays` cast with `rayCast` and with `firstRayHit` counting
/// every object, then every box of `boxes` (corners) queried, as text.
std::string parkedStaleAnswers(ParkedShipScene& scene, const std::vector<std::pair<Vec2, Vec2>>& rays,
                               const std::vector<std::pair<Vec2, Vec2>>& boxes = {}) {
    std::string answer;
    int areasFound = 0;
    for (const auto& ray : rays) {
        answer += parkedQueryAnswer(scene, {"", true, ray.first, ray.second}, areasFound) + "| ";
        WoPhysical::RayHit hit{-1.0f, nullptr};
        const bool found = scene.physical().firstRayHit(
            ray.first, ray.second, [](GameObject*) { return true; }, hit);
        answer += firstHitText(scene, found, hit) + "\n";
    }
    for (const auto& box : boxes)
        answer += parkedQueryAnswer(scene, {"", false, box.first, box.second}, areasFound) + "\n";
    return answer;
}

/// One round of queries before a change, one after it with the areas still
/// parked and one with them woken: the last two must agree, and differ from
/// the first.
void expectParkedStaleAnswers(const std::vector<ParkedStaleCase>& cases, const std::vector<std::pair<Vec2, Vec2>>& rays,
                              const std::vector<std::pair<Vec2, Vec2>>& boxes) {
    for (const ParkedStaleCase& c : cases) {
        ParkedShipScene scene;
        scene.env->think(kDt);
        scene.env->stepWorlds(kDt);
        ASSERT_TRUE(scene.physical().builderAreasParked());
        // The first round leaves whatever the queries keep.
        const std::string before = parkedStaleAnswers(scene, rays, boxes);
        c.change(scene);
        const std::string parked = parkedStaleAnswers(scene, rays, boxes);
        scene.physical().wakeBuilderAreas();
        const std::string woken = parkedStaleAnswers(scene, rays, boxes);
        EXPECT_EQ(parked, woken) << c.name;
        // The change is one the queries see.
        EXPECT_NE(before, woken) << c.name;
    }
}

}  // namespace

// What the parked queries keep from one query to the next (where a piece's
// areas stand, whether they are still there) must not outlive a piece moved,
// turned or killed, or an area killed, in between: the second round finds what
// the woken areas find.
TEST(ParkedAreaQueries, AQueryAfterAPieceMovedOrDiedFindsWhatTheWokenAreasFind) {
    // Piece 5 stands at (24, 24) with its far area 70 pixels below; it moves
    // to (24, 200), where nothing else is.
    const std::vector<ParkedStaleCase> cases = {
        {"a piece moved",
         [](ParkedShipScene& s) { s.pieces[5]->co<CoPlacement>()->setTransform(Mat3::translation(Vec2(24, 200))); }},
        {"a piece turned in place",
         [](ParkedShipScene& s) {
             s.pieces[6]->co<CoPlacement>()->setTransform(
                 Mat3::multiply(Mat3::translation(Vec2(48, 24)), Mat3::rotation(1.2f)));
         }},
        {"an area killed", [](ParkedShipScene& s) { s.pieces[5]->children().front()->kill(); }},
        {"a piece killed", [](ParkedShipScene& s) { s.pieces[5]->kill(); }},
    };
    const std::vector<std::pair<Vec2, Vec2>> rays = {
        {Vec2(-50, 24), Vec2(150, 24)},   {Vec2(150, 25), Vec2(-50, 23)},  {Vec2(24, -100), Vec2(24, 300)},
        {Vec2(-50, 200), Vec2(150, 200)}, {Vec2(-50, 94), Vec2(150, 94)},  {Vec2(0, -60), Vec2(110, 140)},
        {Vec2(48, -100), Vec2(48, 140)},  {Vec2(-40, 60), Vec2(140, -20)},
    };
    const std::vector<std::pair<Vec2, Vec2>> boxes = {
        {Vec2(12, 188), Vec2(36, 212)},   {Vec2(14, 262), Vec2(34, 278)}, {Vec2(18, 18), Vec2(30, 30)},
        {Vec2(14, 84), Vec2(34, 104)},    {Vec2(40, 16), Vec2(56, 32)},   {Vec2(-30, 40), Vec2(130, 110)},
        {Vec2(-50, -50), Vec2(150, 300)},
    };
    expectParkedStaleAnswers(cases, rays, boxes);
}

namespace {

// The attachment of a parked area: its object's, suspended while it is parked.
CoTransformAttach* parkedAttach(ParkedShipScene& s, int piece, int area) {
    return s.pieces[size_t(piece)]->children()[size_t(area)]->co<CoTransformAttach>();
}

}  // namespace

// What the queries keep about the areas (which piece each follows, where on
// it, which died) must follow an area's attachment changed while it is
// parked, alone, beside areas that died at the same time, or before more
// changes than are remembered one by one: the second round
// finds what the woken areas find, and the area is no longer where it was.
TEST(ParkedAreaQueries, AQueryAfterAnAttachmentChangedFindsWhatTheWokenAreasFind) {
    // Piece 0 (at the origin) has its far area 70 pixels below it; piece 11
    // stands at (72, 48), and piece 5 at (24, 24) with its second area 12
    // pixels to the right.
    const std::vector<ParkedStaleCase> cases = {
        {"an area moved to another piece", [](ParkedShipScene& s) { parkedAttach(s, 0, 3)->setTarget(s.pieces[11]); }},
        {"an area moved on its piece",
         [](ParkedShipScene& s) { parkedAttach(s, 5, 1)->setOffset(Mat3::translation(Vec2(0, 100))); }},
        {"an area killed and another moved",
         [](ParkedShipScene& s) {
             s.pieces[5]->children().front()->kill();
             parkedAttach(s, 0, 3)->setTarget(s.pieces[11]);
         }},
        {"a piece killed and an area moved on another",
         [](ParkedShipScene& s) {
             parkedAttach(s, 5, 1)->setOffset(Mat3::translation(Vec2(0, 100)));
             s.pieces[2]->kill();
         }},
        {"an area moved, then more changes to another than are remembered",
         [](ParkedShipScene& s) {
             parkedAttach(s, 0, 3)->setTarget(s.pieces[11]);
             CoTransformAttach* other = parkedAttach(s, 5, 1);
             for (uint64_t i = 0; i <= CoTransformAttach::kChangesKept; ++i) other->setOffset(other->m_offset);
         }},
    };
    const std::vector<std::pair<Vec2, Vec2>> rays = {
        {Vec2(-50, 70), Vec2(150, 70)}, {Vec2(150, 118), Vec2(-50, 118)}, {Vec2(-50, 124), Vec2(150, 124)},
        {Vec2(0, -50), Vec2(0, 200)},   {Vec2(72, 200), Vec2(72, -50)},   {Vec2(36, -50), Vec2(36, 200)},
    };
    const std::vector<std::pair<Vec2, Vec2>> boxes = {
        {Vec2(-12, 58), Vec2(12, 82)}, {Vec2(60, 106), Vec2(84, 130)},   {Vec2(18, 118), Vec2(30, 130)},
        {Vec2(30, 18), Vec2(42, 30)},  {Vec2(-50, -50), Vec2(150, 150)},
    };
    expectParkedStaleAnswers(cases, rays, boxes);
}

// The first query after a piece moved, turned, or moved with the piece it
// follows on demand (which it does when read, counting the store only then),
// a ray or a box, must already find its areas where they went.
TEST(ParkedAreaQueries, TheFirstQueryAfterAPieceMovedFindsWhatTheWokenAreasFind) {
    // Piece 5 (at (24, 24)) goes to (24, 200), by itself or by following
    // piece 7 (at (72, 24)) when that stores in place; piece 6 (at (48, 24))
    // turns its far area from 70 pixels below it to one side.
    const std::vector<ParkedStaleCase> moves = {
        {"a piece moved",
         [](ParkedShipScene& s) { s.pieces[5]->co<CoPlacement>()->setTransform(Mat3::translation(Vec2(24, 200))); }},
        {"a piece moved by the piece it follows on demand",
         [](ParkedShipScene& s) {
             CoPlacement* source = s.pieces[7]->co<CoPlacement>();
             s.pieces[5]->co<CoPlacement>()->followOnDemand(source, Mat3::translation(Vec2(-48, 176)), nullptr);
             source->setTransform(source->getStoredTransform());
         }},
    };
    expectParkedStaleAnswers(moves, {{Vec2(-50, 200), Vec2(150, 200)}}, {});
    expectParkedStaleAnswers(moves, {}, {{Vec2(12, 188), Vec2(36, 212)}});
    const std::vector<ParkedStaleCase> turns = {
        {"a piece turned in place",
         [](ParkedShipScene& s) {
             s.pieces[6]->co<CoPlacement>()->setTransform(
                 Mat3::multiply(Mat3::translation(Vec2(48, 24)), Mat3::rotation(1.2f)));
         }},
    };
    expectParkedStaleAnswers(turns, {{Vec2(-40, 49), Vec2(140, 50)}}, {});
    expectParkedStaleAnswers(turns, {}, {{Vec2(-30, 40), Vec2(-5, 60)}, {Vec2(100, 40), Vec2(125, 60)}});
}

// A query passes over the far pieces of a long ship a run of them at a time (a
// run's pieces come one after another). A piece that leaves the others of its
// run, for another run's place or for where no piece is, is still found where
// it went, by a box or a ray, and no longer where it was.
TEST(ParkedAreaQueries, APieceThatLeftTheOthersOfItsRunIsFoundWhereItWent) {
    struct RunCase {
        const char* name;
        size_t piece;  ///< of 40 in a row, 30 pixels apart from (0, 0)
        Vec2 to;
    };
    const RunCase cases[] = {
        {"the first piece, past the last", 0, Vec2(1500, 0)},
        {"a middle piece, among the first", 20, Vec2(45, 20)},
        {"the last piece, before the first", 39, Vec2(-300, 0)},
    };
    for (const RunCase& c : cases) {
        ParkedShipScene scene(false);
        const std::vector<ParkedShipAreaDef> defs = {{Vec2(0, 0), 6, false}, {Vec2(12, 0), 3, false}};
        for (int i = 0; i < 40; ++i) scene.addPiece(Vec2(30.0f * float(i), 0), defs);
        for (GameObject* area : scene.areas) area->co<CoBody>()->markBuilderArea();
        scene.env->think(kDt);
        scene.env->stepWorlds(kDt);
        ASSERT_TRUE(scene.physical().builderAreasParked());
        const Vec2 from(30.0f * float(c.piece), 0);
        const std::vector<std::pair<Vec2, Vec2>> rays = {{c.to + Vec2(-80, 1), c.to + Vec2(80, 2)},
                                                         {from + Vec2(-80, 1), from + Vec2(80, 2)}};
        const std::vector<std::pair<Vec2, Vec2>> boxes = {{c.to + Vec2(-4, -4), c.to + Vec2(20, 4)},
                                                          {from + Vec2(-4, -4), from + Vec2(20, 4)}};
        // The first round leaves the runs' bounds as they stood.
        const std::string before = parkedStaleAnswers(scene, rays, boxes);
        scene.pieces[c.piece]->co<CoPlacement>()->setTransform(Mat3::translation(c.to));
        const std::string parked = parkedStaleAnswers(scene, rays, boxes);
        scene.physical().wakeBuilderAreas();
        const std::string woken = parkedStaleAnswers(scene, rays, boxes);
        EXPECT_EQ(parked, woken) << c.name;
        EXPECT_NE(before, woken) << c.name;
    }
}
