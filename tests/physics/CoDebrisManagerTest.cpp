/*
 * Checks how the debris manager caps the pieces it holds. Pieces join its list at the back, and
 * when a new one would exceed the cap the oldest leaves from the front with its collision mask
 * cleared. Each world-based test hangs a manager on a started logic object, adds bodies and hands
 * them over in order, then reads the manager's list and the filter of the Box2D fixtures. Further
 * tests cover a piece killed while held, the maximum read from XML, and objects that cannot be
 * tracked.
 */
#include "physics/CoDebrisManager.h"

#include "object/ErrorCapture.h"
#include "physics/MotionWorld.h"

#include <tinyxml.h>

#include <string>
#include <vector>

using namespace motion;

namespace {

struct DebrisWorld : MotionWorld {
    CoDebrisManager* manager = nullptr;

    explicit DebrisWorld(int maxDebris) {
        StrongPtr<GameObject> logic(new GameObject);
        logic->m_envDir = env->m_rootDir.get();
        manager = attach<CoDebrisManager>(logic.get());
        manager->m_maxDebris = maxDebris;
        logic->start();
        objects.push_back(logic);
    }
    // Debris pieces in a row, each with its own body.
    std::vector<GameObject*> pieces(int n) {
        std::vector<GameObject*> out;
        for (int i = 0; i < n; ++i) {
            Spec spec;
            spec.position = Vec2(float(i) * 30.0f, 0);
            spec.gravity = false;
            out.push_back(add(spec));
        }
        return out;
    }
    static unsigned mask(GameObject* o) {
        // Reads the mask Box2D itself collides with, from the first fixture, so the object needs a
        // live body with at least one fixture.
        return o->co<CoBody>()->getBody()->GetFixtureList()->GetFilterData().maskBits;
    }
};

TEST(CoDebrisManager, EvictsTheOldestOnlyOnceMoreThanTheLimitAreHeld) {
    DebrisWorld w(20);
    std::vector<GameObject*> p = w.pieces(22);
    // With a maximum of 20 the list holds 21: the 21st add evicts nothing, and from the 22nd on
    // each add pushes one out.
    for (int i = 0; i < 21; ++i) w.manager->addDebris(p[i]);
    EXPECT_EQ(w.manager->debris().size(), 21u);
    for (int i = 0; i < 21; ++i) EXPECT_EQ(DebrisWorld::mask(p[i]), kShip | kGround);

    w.manager->addDebris(p[21]);
    EXPECT_EQ(w.manager->debris().size(), 21u);
    EXPECT_EQ(DebrisWorld::mask(p[0]), 0u);
    EXPECT_EQ(w.manager->debris().front().get(), p[1]);
    EXPECT_EQ(w.manager->debris().back().get(), p[21]);
    EXPECT_FALSE(p[0]->isDead());  // taken out of collisions, not killed
}

TEST(CoDebrisManager, LimitIsOneForOneZeroOrANegativeMaximum) {
    for (int maxDebris : {1, 0, -7}) {
        SCOPED_TRACE(maxDebris);
        DebrisWorld w(maxDebris);
        std::vector<GameObject*> p = w.pieces(3);
        // All three maxima act as a limit of 1, so two pieces stay and the third add evicts p[0]
        // but not p[1].
        w.manager->addDebris(p[0]);
        w.manager->addDebris(p[1]);
        EXPECT_EQ(w.manager->debris().size(), 2u);
        EXPECT_EQ(DebrisWorld::mask(p[0]), kShip | kGround);
        w.manager->addDebris(p[2]);
        EXPECT_EQ(w.manager->debris().size(), 2u);
        EXPECT_EQ(DebrisWorld::mask(p[0]), 0u);
        EXPECT_EQ(DebrisWorld::mask(p[1]), kShip | kGround);
    }
}

TEST(CoDebrisManager, KilledDebrisIsDroppedUntouched) {
    DebrisWorld w(1);
    std::vector<GameObject*> p = w.pieces(3);
    w.manager->addDebris(p[0]);
    w.manager->addDebris(p[1]);
    p[0]->kill();
    w.manager->addDebris(p[2]);
    EXPECT_EQ(w.manager->debris().front().get(), p[1]);
    // Read from the component's field and not through a fixture, which a killed object need not
    // have any more.
    EXPECT_EQ(p[0]->co<CoBody>()->m_collideWith, kShip | kGround);
}

TEST(CoDebrisManager, EvictedDebrisFallsThroughTheFloorKeepingItsVelocity) {
    DebrisWorld w(1);
    w.addFloor(100.0f);
    std::vector<GameObject*> p;
    for (int i = 0; i < 3; ++i) {
        MotionWorld::Spec spec;
        spec.position = Vec2(float(i) * 100.0f, 85.0f);
        spec.velocity = Vec2(20.0f, 0);
        p.push_back(w.add(spec));
    }
    w.frames(30);
    for (GameObject* o : p) w.manager->addDebris(o);
    // Taken after the third add has evicted p[0] but before the next step. From here only gravity
    // acts on p[0], so its x speed must not change.
    const float vx = velocityOf(p[0]).x();
    w.frames(60);
    EXPECT_GT(positionOf(p[0]).y(), 150.0f);       // through the floor
    EXPECT_LT(positionOf(p[1]).y(), 100.0f);       // still standing on it
    EXPECT_NEAR(velocityOf(p[0]).x(), vx, 1e-3f);  // nothing brakes it any more
}

TEST(CoDebrisManager, ReadsItsMaximumFromXml) {
    struct Case {
        const char* text;
        int value;
        unsigned limit;
    } cases[] = {{"5", 5, 5}, {"-3", -3, 1}, {"", 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TiXmlDocument doc;
        doc.Parse((std::string("<debrisManager><maxDebris>") + c.text + "</maxDebris></debrisManager>").c_str());
        StrongPtr<Component> made = CoTemplCoDebrisManager(doc.RootElement()).instantiate(nullptr);
        auto* m = static_cast<CoDebrisManager*>(made.get());
        // The value is stored as written and only limit() raises it: -3 stays -3 but gives a limit
        // of 1.
        EXPECT_EQ(m->m_maxDebris, c.value);
        EXPECT_EQ(m->limit(), c.limit);
    }
}

TEST(CoDebrisManager, ObjectWithoutABodyIsReportedAndNotTracked) {
    DebrisWorld w(20);
    MotionWorld::Spec spec;
    spec.body = false;
    GameObject* o = w.add(spec);
    ErrorCapture errors;
    // Both calls must report and return without adding: one object has no body whose mask an
    // eviction could clear, the other is null.
    w.manager->addDebris(o);
    w.manager->addDebris(nullptr);
    EXPECT_TRUE(errors.saw("without a body"));
    EXPECT_TRUE(errors.saw("no object"));
    EXPECT_TRUE(w.manager->debris().empty());
}

}  // namespace
