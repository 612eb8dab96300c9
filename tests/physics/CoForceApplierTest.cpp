#include "physics/CoForceApplier.h"

#include "LogCapture.h"
#include "physics/MotionWorld.h"

#include <tinyxml.h>

using namespace motion;

namespace {

// A body with a force applier of the force, started.
GameObject* pushed(MotionWorld& w, MotionWorld::Spec spec, const Vec2& force) {
    GameObject* o = w.make(spec);
    MotionWorld::attach<CoForceApplier>(o)->setForce(force);
    o->start();
    return o;
}

TEST(CoForceApplier, ConstantForceAcceleratesByForceOverMass) {
    MotionWorld w;
    MotionWorld::Spec spec;
    spec.gravity = false;
    GameObject* o = pushed(w, spec, Vec2(0, 0));
    const float mass = o->co<CoBody>()->getMass();
    ASSERT_GT(mass, 0.0f);
    o->co<CoForceApplier>()->setForce(Vec2(300.0f * mass, 0));

    w.frames(60);
    // a = F / m = 300 pixels per second squared for one second.
    EXPECT_NEAR(velocityOf(o).x(), 300.0f, 0.5f);
    EXPECT_NEAR(velocityOf(o).y(), 0.0f, 1e-3f);
    // The origin is the centre of mass of the box: no turn.
    EXPECT_NEAR(o->co<CoBody>()->getAngularVelocity(), 0.0f, 1e-4f);
    // x = a dt^2 n (n + 1) / 2 after n of the engine's semi-implicit steps.
    EXPECT_NEAR(toPixels(o->co<CoBody>()->getBody()->GetPosition()).x(), 152.5f, 0.5f);
}

TEST(CoForceApplier, UpwardForceOfGravityTimesMassHoldsABodyStill) {
    MotionWorld w;
    GameObject* o = pushed(w, {}, Vec2(0, 0));
    o->co<CoForceApplier>()->setForce(Vec2(0, -200.0f * o->co<CoBody>()->getMass()));
    w.frames(120);
    EXPECT_NEAR(velocityOf(o).y(), 0.0f, 0.05f);
    EXPECT_NEAR(positionOf(o).y(), 0.0f, 0.05f);
}

TEST(CoForceApplier, ForceKeepsItsWorldDirectionWhileTheBodyTurns) {
    MotionWorld w;
    MotionWorld::Spec spec;
    spec.gravity = false;
    GameObject* o = pushed(w, spec, Vec2(0, -100));
    o->co<CoBody>()->setAngularVelocity(3.0f);
    w.frames(60);
    EXPECT_LT(velocityOf(o).y(), 0.0f);  // up the screen, however the body is turned
    EXPECT_NEAR(velocityOf(o).x(), 0.0f, 1e-3f);
}

TEST(CoForceApplier, OffCentreOriginAlsoTurnsTheBody) {
    MotionWorld w;
    MotionWorld::Spec spec;
    spec.gravity = false;
    spec.shape = box(10.0f, 10.0f);
    // The box's centre lies 10 pixels right of the origin: a downward force at the origin turns it anticlockwise.
    StrongPtr<ShapeConvexPoly> shifted(new ShapeConvexPoly);
    shifted->setVertices({{0, -10}, {20, -10}, {20, 10}, {0, 10}});
    shifted->rebuild();
    spec.shape = StrongPtr<Shape>(shifted.get());
    GameObject* o = pushed(w, spec, Vec2(0, 100));
    w.frames(10);
    EXPECT_LT(o->co<CoBody>()->getAngularVelocity(), 0.0f);
}

TEST(CoForceApplier, WakesADynamicBodyEveryThinkEvenWithZeroForce) {
    MotionWorld w;
    w.addFloor(100.0f);
    MotionWorld::Spec spec;
    spec.position = Vec2(-200, 90);
    GameObject* idle = w.add(spec);
    spec.position = Vec2(200, 90);
    GameObject* held = pushed(w, spec, Vec2(0, 0));
    // Long past the engine's time to sleep. The engine may still put the held
    // body to sleep in a step, but every think wakes it again before the next.
    for (int i = 0; i < 180; ++i) {
        w.think();
        ASSERT_TRUE(held->co<CoBody>()->getBody()->IsAwake()) << i;
        w.step();
    }
    EXPECT_FALSE(idle->co<CoBody>()->getBody()->IsAwake());
}

TEST(CoForceApplier, StaticAndKinematicBodiesAreNeitherMovedNorWoken) {
    MotionWorld w;
    MotionWorld::Spec spec;
    spec.density = 0.0f;  // massless: static
    GameObject* still = pushed(w, spec, Vec2(1000, 1000));
    w.frames(30);
    EXPECT_EQ(still->co<CoBody>()->getBody()->GetType(), b2_staticBody);
    EXPECT_EQ(positionOf(still), Vec2(0, 0));

    spec.position = Vec2(100, 0);
    GameObject* moving = w.make(spec);
    moving->co<CoBody>()->m_kinematic = true;
    MotionWorld::attach<CoForceApplier>(moving)->setForce(Vec2(1000, 1000));
    moving->start();
    moving->co<CoBody>()->getBody()->SetAwake(false);
    w.frames(5);
    EXPECT_FALSE(moving->co<CoBody>()->getBody()->IsAwake());
    EXPECT_EQ(velocityOf(moving), Vec2(0, 0));
}

TEST(CoForceApplier, ReadsItsForceFromXmlAndRefusesOneThatIsNotFinite) {
    TiXmlDocument doc;
    doc.Parse("<forceApplier><force>12.5, -40</force></forceApplier>");
    StrongPtr<Component> c = CoTemplCoForceApplier(doc.RootElement()).instantiate(nullptr);
    auto* applier = static_cast<CoForceApplier*>(c.get());
    EXPECT_EQ(applier->m_force, Vec2(12.5f, -40.0f));

    LogCapture errors("error");
    applier->setForce(Vec2(std::nanf(""), 1.0f));
    EXPECT_TRUE(errors.saw("not a finite"));
    EXPECT_EQ(applier->m_force, Vec2(12.5f, -40.0f));
}

}  // namespace
