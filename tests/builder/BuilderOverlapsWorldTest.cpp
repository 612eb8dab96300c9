#include "builder/BuilderOverlaps.h"
#include "builder/CoBuildZone.h"
#include "builder/CoBuilderNonoverlap.h"
#include "builder/CoBuilderRivetable.h"
#include "builder/WeldSites.h"
#include "flow/director/CoDirector.h"
#include "object/CoPlacement.h"
#include "object/CoTransformAttach.h"
#include "object/Env.h"
#include "object/EnvDir.h"
#include "object/WoThinker.h"
#include "physics/CoBody.h"
#include "physics/CollisionCallback.h"
#include "physics/PhysicsTestLevel.h"
#include "physics/PhysicsUnits.h"
#include "physics/WoPhysical.h"
#include "shape/CoShapeSource.h"
#include "shape/ShapeConvexPoly.h"

#include "LogCapture.h"
#include "TestClock.h"

#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include "shape/ShapeTestSupport.h"

#include <algorithm>
#include <functional>

namespace {

StrongPtr<Shape> rectShape(float x0, float y0, float x1, float y1) {
    StrongPtr<ShapeConvexPoly> c(new ShapeConvexPoly);
    c->setVertices(shapetest::rect(x0, y0, x1, y1));
    c->rebuild();
    return c;
}

/// Objects started in one environment, each with a placement, a shape source,
/// a body in filter group 1 (the builder's overlap query passes over group 0)
/// and the components named.
struct Scene {
    StrongPtr<Env> env{new Env};
    StrongPtr<EnvDir> dir{new EnvDir};
    std::vector<StrongPtr<GameObject>> objects;

    Scene() { dir->m_env = env.get(); }
    ~Scene() {
        for (auto& o : objects) o->kill();
    }

    GameObject* add(const StrongPtr<Shape>& shape, Vec2 at, std::vector<const char*> tags, bool body = true) {
        StrongPtr<GameObject> o = makeShapedObject(dir.get(), at, shape);
        if (body) {
            auto* b = new CoBody;
            b->m_filterGroup = 1;
            o->setComponent(CoBody::typeName(), b);
        }
        for (const char* tag : tags) o->setComponent(tag, findDef(tag)->createComponent().get());
        o->start();
        objects.push_back(o);
        return o.get();
    }
};

}  // namespace

TEST(BuilderOverlapsInAnEnvironment, BodiesFindTheOverlapsAndTheEnvironmentTheZones) {
    Scene scene;
    GameObject* zone = scene.add(rectShape(0, 0, 500, 500), {0, 0}, {"buildZone"}, false);
    GameObject* standing = scene.add(rectShape(0, 0, 100, 100), {0, 0}, {"builderRivetable"});
    scene.add(rectShape(0, 0, 100, 100), {300, 300}, {"builderNonoverlap"});  // far away
    GameObject* moved = scene.add(rectShape(0, 0, 100, 100), {-40, 90}, {"builderNonoverlap"});
    GameObject* movedToo = scene.add(rectShape(0, 0, 100, 100), {-40, 250}, {"builderNonoverlap"});

    std::vector<BuilderOverlap> out;
    computeBuilderOverlaps({moved, movedToo}, out);
    // moved overlaps the standing piece and leaves the zone; movedToo only leaves it.
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].objects, (std::vector<GameObject*>{moved, standing}));
    const auto& region = static_cast<const ShapeMulti&>(*out[0].shape);
    ASSERT_EQ(region.shapes().size(), 1u);
    const ShapeBox box = region.shapes()[0]->bounds(Mat3::identity());
    EXPECT_FLOAT_EQ(box.minX, 0);
    EXPECT_FLOAT_EQ(box.maxX, 60);
    EXPECT_FLOAT_EQ(box.minY, 90);
    EXPECT_FLOAT_EQ(box.maxY, 100);
    EXPECT_EQ(out[1].objects, (std::vector<GameObject*>{moved, zone}));
    EXPECT_EQ(out[2].objects, (std::vector<GameObject*>{movedToo, zone}));
}

TEST(BuilderOverlapsInAnEnvironment, AreaWithoutABodyIsReported) {
    Scene scene;
    GameObject* moved = scene.add(rectShape(0, 0, 10, 10), {0, 0}, {"builderNonoverlap"}, false);
    LogCapture errors("engError");
    std::vector<BuilderOverlap> out;
    computeBuilderOverlaps({moved}, out);
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(errors.saw("Requested missing component body"));
}

TEST(BuilderOverlapsInAnEnvironment, TheEnemyShipEditorHasNoBuildZones) {
    Scene scene;
    scene.add(rectShape(0, 0, 500, 500), {0, 0}, {"buildZone"}, false);
    GameObject* moved = scene.add(rectShape(0, 0, 100, 100), {-40, 250}, {"builderNonoverlap"});
    StrongPtr<GameObject> directorObject(new GameObject);
    directorObject->m_envDir = scene.dir.get();
    StrongPtr<Component> director = CoDirector::MyDef::instance()->createComponent();
    directorObject->setComponent(CoDirector::typeName(), director.get());
    directorObject->start();
    directorObject->setActive(false);  // held: it never picks a state

    for (bool enemyEdit : {false, true}) {
        directorObject->co<CoDirector>()->m_enemyEditMode = enemyEdit;
        std::vector<BuilderOverlap> out;
        computeBuilderOverlaps({moved}, out);
        EXPECT_EQ(out.size(), enemyEdit ? 0u : 1u) << enemyEdit;
    }
    directorObject->kill();
}

// Builder-only areas (a piece's rivetable and non-overlap children) while a
// battle runs: they cost nothing per step, and stand where their pieces are
// whenever the builder asks or a build phase begins.

namespace {

StrongPtr<Shape> parkingTestBox(float half) { return rectShape(-half, -half, half, half); }

/// Two pieces in one environment without gravity, each with one builder-only
/// area child 30 to its right (as the sample pieces carry theirs): "runner"
/// flies right at 120 pixels a second from (0, 0), "stander" stands still at
/// (120, 0), so that after a second of battle the runner's area lies on the
/// stander's.
struct ParkingScene {
    StrongPtr<Env> env{new Env};
    StrongPtr<EnvDir> dir{new EnvDir};
    std::vector<StrongPtr<GameObject>> objects;
    GameObject* runner = nullptr;
    GameObject* runnerArea = nullptr;
    GameObject* stander = nullptr;
    GameObject* standerArea = nullptr;

    explicit ParkingScene(const char* areaTag) {
        dir->m_env = env.get();
        WoPhysical::of(*env)->setGravity(Vec2(0, 0));
        runner = addPiece(Vec2(0, 0), Vec2(120, 0), areaTag, runnerArea);
        stander = addPiece(Vec2(120, 0), Vec2(0, 0), areaTag, standerArea);
    }
    ~ParkingScene() {
        for (auto& o : objects)
            if (!o->isDead()) o->kill();
    }

    GameObject* object(const Vec2& at, float half, float density) {
        StrongPtr<GameObject> o(new GameObject);
        o->m_envDir = dir.get();
        auto* placement = new CoPlacement;
        placement->setTransform(Mat3::translation(at));
        o->setComponent(CoPlacement::typeName(), placement);
        auto* source = new CoShapeSource;
        source->setShape(parkingTestBox(half));
        source->setDensity(density);
        o->setComponent(CoShapeSource::typeName(), source);
        auto* body = new CoBody;
        body->m_filterGroup = 1;  // the builder's overlap query passes over group 0
        o->setComponent(CoBody::typeName(), body);
        objects.push_back(o);
        return o.get();
    }

    GameObject* addPiece(const Vec2& at, const Vec2& velocity, const char* areaTag, GameObject*& area) {
        GameObject* piece = object(at, 10, 1);
        piece->co<CoBody>()->m_linearVel = velocity;
        area = object(Vec2(), 8, 0);
        area->co<CoPlacement>()->m_childOffset = Mat3::translation(Vec2(30, 0));
        auto* attach = new CoTransformAttach;
        attach->setTarget(piece);
        area->setComponent(CoTransformAttach::typeName(), attach);
        area->setComponent(areaTag, findDef(areaTag)->createComponent().get());
        area->setParent(piece);
        piece->addChild(area);
        piece->start();
        return piece;
    }

    void step() {
        env->think(kDt);
        env->stepWorlds(kDt);
    }
    void battle(int steps) {
        for (int i = 0; i < steps; ++i) step();
    }
};

Vec2 parkingPositionOf(GameObject* object) { return object->co<CoPlacement>()->getTransform().getPosition(); }
Vec2 parkingBodyPositionOf(GameObject* object) { return toPixels(object->co<CoBody>()->getBody()->GetPosition()); }

}  // namespace

TEST(BuilderAreaParking, WhileTheBattleRunsAreasStayOutOfTheBroadPhase) {
    ParkingScene scene("builderRivetable");
    b2World* world = WoPhysical::of(*scene.env)->getWorld();
    EXPECT_EQ(world->GetProxyCount(), 4);
    scene.battle(60);
    // Only the pieces' own fixtures are left for the engine to move.
    EXPECT_EQ(world->GetProxyCount(), 2);
    EXPECT_TRUE(scene.runnerArea->co<CoBody>()->isParked());
    EXPECT_GT(parkingPositionOf(scene.runner).x(), 100);  // the piece has flown on
    // The area did not follow its piece: its moves cost nothing.
    EXPECT_NEAR(parkingPositionOf(scene.runnerArea).x(), 30, 0.01);

    // Yet the queries that report every fixture (beams, strikes, blasts) find
    // it where its piece has it now, and no longer where it was.
    WoPhysical& physics = *WoPhysical::of(*scene.env);
    const float areaLeft = parkingPositionOf(scene.runner).x() + 30 - 8;
    std::vector<WoPhysical::RayHit> hits;
    physics.rayCast(Vec2(areaLeft - 5, 0), Vec2(areaLeft + 60, 0), hits);
    ASSERT_FALSE(hits.empty());
    EXPECT_EQ(hits[0].object, scene.runnerArea);
    EXPECT_NEAR(hits[0].distance, 5, 0.01);
    std::vector<GameObject*> found;
    physics.queryBox(Vec2(areaLeft + 1, -1), Vec2(areaLeft + 2, 1), 1, found);
    EXPECT_NE(std::find(found.begin(), found.end(), scene.runnerArea), found.end());
    found.clear();
    physics.queryBox(Vec2(25, -1), Vec2(35, 1), 1, found);
    EXPECT_TRUE(found.empty());
}

TEST(BuilderAreaParking, AreasAreWhereTheirPiecesAreWheneverTheBuilderAsks) {
    struct Case {
        const char* name;
        const char* areaTag;
        // Asks as the builder does; whether the answer saw the runner's area on the stander's.
        std::function<bool(ParkingScene&)> ask;
    };
    const Case cases[] = {
        {"overlap check", "builderNonoverlap",
         [](ParkingScene& scene) {
             std::vector<BuilderOverlap> out;
             computeBuilderOverlaps({scene.runner}, out);
             return out.size() == 1 && out[0].objects == std::vector<GameObject*>{scene.runnerArea, scene.standerArea};
         }},
        {"weld sites", "builderRivetable",
         [](ParkingScene& scene) {
             std::vector<WeldSite> out;
             findWeldSites({scene.runner, scene.stander}, out);
             return out.size() == 1;
         }},
        {"build phase", "builderNonoverlap",
         [](ParkingScene& scene) {
             WoPhysical::of(*scene.env)->m_enabled = false;
             scene.step();
             std::vector<GameObject*> found;
             scene.runnerArea->co<CoBody>()->overlappingObjects(found);
             return found == std::vector<GameObject*>{scene.standerArea};
         }},
    };
    for (const Case& c : cases) {
        ParkingScene scene(c.areaTag);
        scene.battle(60);
        EXPECT_TRUE(c.ask(scene)) << c.name;
        const Vec2 piece = parkingPositionOf(scene.runner);
        EXPECT_NEAR(parkingPositionOf(scene.runnerArea).x(), piece.x() + 30, 0.01) << c.name;
        EXPECT_NEAR(parkingBodyPositionOf(scene.runnerArea).x(), piece.x() + 30, 0.01) << c.name;
        EXPECT_FALSE(scene.runnerArea->co<CoBody>()->isParked()) << c.name;
        EXPECT_EQ(WoPhysical::of(*scene.env)->getWorld()->GetProxyCount(), 4) << c.name;

        // The next battle step parks them again, and the builder finds them
        // where their pieces have gone since.
        WoPhysical::of(*scene.env)->m_enabled = true;
        scene.battle(30);
        EXPECT_TRUE(scene.runnerArea->co<CoBody>()->isParked()) << c.name;
        WoPhysical::of(*scene.env)->wakeBuilderAreas();
        EXPECT_NEAR(parkingPositionOf(scene.runnerArea).x(), parkingPositionOf(scene.runner).x() + 30, 0.01) << c.name;
        EXPECT_NEAR(parkingBodyPositionOf(scene.runnerArea).x(), parkingPositionOf(scene.runner).x() + 30, 0.01)
            << c.name;
    }
}

TEST(BuilderAreaParking, AParkedAreaIsPassedByInTheThinkUntilItWakes) {
    ParkingScene scene("builderRivetable");
    scene.battle(2);
    CoBody* area = scene.runnerArea->co<CoBody>();
    ASSERT_TRUE(area->isParked());
    EXPECT_TRUE(area->isThinkIdle());
    EXPECT_FALSE(scene.runner->co<CoBody>()->isThinkIdle()) << "a piece's own body always thinks";
    WoPhysical::of(*scene.env)->wakeBuilderAreas();
    EXPECT_FALSE(area->isThinkIdle());

    // An area that others listen to keeps scanning while parked, so that
    // their touches still end.
    ParkingScene heard("builderRivetable");
    CollisionCallback* listener = new CollisionCallback(heard.runnerArea, ~0u, ~0u, heard.runnerArea);
    (void)listener;
    heard.battle(2);
    ASSERT_TRUE(heard.runnerArea->co<CoBody>()->isParked());
    EXPECT_FALSE(heard.runnerArea->co<CoBody>()->isThinkIdle());
}

// An attachment changed while its area is parked moves the area for the
// queries at once, also after they have looked at the area before.
TEST(BuilderAreaParking, TheQueriesSeeAParkedAreaWhereItsChangedAttachmentPutsIt) {
    struct Case {
        const char* name;
        std::function<Vec2(ParkingScene&, CoTransformAttach&)> change;  // the area's centre after it
    };
    const Case cases[] = {
        {"a new offset",
         [](ParkingScene& scene, CoTransformAttach& attach) {
             attach.setOffset(Mat3::translation(Vec2(0, 60)));
             return parkingPositionOf(scene.runner) + Vec2(0, 60);
         }},
        {"its piece moved",
         [](ParkingScene& scene, CoTransformAttach&) {
             CoPlacement* piece = scene.runner->co<CoPlacement>();
             piece->setTransform(Mat3::translation(Vec2(0, 80)) * piece->getStoredTransform());
             return parkingPositionOf(scene.runner) + Vec2(30, 0);
         }},
        {"a new target",
         [](ParkingScene& scene, CoTransformAttach& attach) {
             // Gone first: the ray would report only one of two areas in one place.
             scene.standerArea->kill();
             attach.setTarget(scene.stander);
             return parkingPositionOf(scene.stander) + Vec2(30, 0);
         }},
    };
    for (const Case& c : cases) {
        ParkingScene scene("builderRivetable");
        scene.battle(2);
        ASSERT_TRUE(scene.runnerArea->co<CoBody>()->isParked()) << c.name;
        WoPhysical& physics = *WoPhysical::of(*scene.env);
        auto seenAt = [&](const Vec2& centre) {
            std::vector<GameObject*> found;
            physics.queryBox(centre - Vec2(1, 1), centre + Vec2(1, 1), 1, found);
            std::vector<WoPhysical::RayHit> hits;
            physics.rayCast(centre - Vec2(0, 20), centre + Vec2(0, 20), hits);
            const bool inBox = std::find(found.begin(), found.end(), scene.runnerArea) != found.end();
            const bool onRay = std::any_of(hits.begin(), hits.end(), [&](const WoPhysical::RayHit& hit) {
                return hit.object == scene.runnerArea;
            });
            EXPECT_EQ(inBox, onRay) << c.name;
            return inBox;
        };
        const Vec2 before = parkingPositionOf(scene.runner) + Vec2(30, 0);
        EXPECT_TRUE(seenAt(before)) << c.name;
        const Vec2 after = c.change(scene, *scene.runnerArea->co<CoTransformAttach>());
        EXPECT_TRUE(seenAt(after)) << c.name;
        EXPECT_FALSE(seenAt(before)) << c.name;
    }
}

// The queries pass over a far piece with all its areas in one test: an area
// that stands off its piece (a long offset, a turned or scaled piece) must
// still be found where it is, and not where the piece is.
TEST(BuilderAreaParking, TheQueriesFindAParkedAreaStandingOffItsPiece) {
    struct Case {
        const char* name;
        Mat3 offset;  // the area's attachment
        Mat3 turn;    // the runner's placement about its own position
        Vec2 away;    // where that puts the area from the runner
    };
    const float quarter = 1.5707964f;
    const Case cases[] = {
        {"a long offset", Mat3::translation(Vec2(0, 90)), Mat3::identity(), Vec2(0, 90)},
        {"a turned piece", Mat3::translation(Vec2(90, 0)), Mat3::rotation(quarter), Vec2(0, 90)},
        {"a scaled piece", Mat3::translation(Vec2(30, 0)), Mat3::scale(Vec2(3, 3)), Vec2(90, 0)},
    };
    for (const Case& c : cases) {
        ParkingScene scene("builderRivetable");
        scene.battle(2);
        ASSERT_TRUE(scene.runnerArea->co<CoBody>()->isParked()) << c.name;
        scene.runnerArea->co<CoTransformAttach>()->setOffset(c.offset);
        CoPlacement* runner = scene.runner->co<CoPlacement>();
        const Vec2 piece = runner->getTransform().getPosition();
        runner->setTransform(Mat3::multiply(Mat3::translation(piece), c.turn));
        WoPhysical& physics = *WoPhysical::of(*scene.env);
        for (const Vec2& at : {piece + c.away, piece}) {
            std::vector<WoPhysical::RayHit> hits;
            physics.rayCast(at - Vec2(40, 3), at + Vec2(40, 3), hits);
            const bool onRay = std::any_of(hits.begin(), hits.end(), [&](const WoPhysical::RayHit& hit) {
                return hit.object == scene.runnerArea;
            });
            std::vector<GameObject*> found;
            physics.queryBox(at - Vec2(1, 1), at + Vec2(1, 1), 1, found);
            const bool inBox = std::find(found.begin(), found.end(), scene.runnerArea) != found.end();
            const bool there = at == piece + c.away;
            EXPECT_EQ(onRay, there) << c.name << (there ? ": the ray missed it" : ": the ray found it on its piece");
            EXPECT_EQ(inBox, there) << c.name << (there ? ": the box missed it" : ": the box found it on its piece");
        }
    }
}

TEST(BuilderAreaParking, AParkedAreaStillDiesWithItsPiece) {
    ParkingScene scene("builderRivetable");
    scene.battle(2);
    ASSERT_TRUE(scene.runnerArea->co<CoBody>()->isParked());
    CoBody* areaBody = scene.runnerArea->co<CoBody>();
    const int holders = areaBody->refCount();  // the object and the thinker
    scene.runner->kill();
    EXPECT_TRUE(scene.runnerArea->isDead());
    scene.battle(1);
    EXPECT_EQ(areaBody->refCount(), holders - 1) << "the thinker let go of the idle area";
    WoPhysical::of(*scene.env)->wakeBuilderAreas();
    EXPECT_EQ(WoPhysical::of(*scene.env)->getWorld()->GetProxyCount(), 2);
}
