/*
 * Checks a component that walks a body along surfaces. On the ground it drives the body through
 * the friction and tangent speed of its contacts, so the ground is pushed back in turn; in the air
 * it changes the horizontal velocity by a fixed amount per step up to the target. The helper world
 * makes walkers whose target speed is set before they start, and the tests run frames and read
 * back velocity, position and the on-ground flag. Y points down, so a jump has a negative speed.
 */
#include "physics/CoSurfaceWalker.h"

#include "object/ErrorCapture.h"
#include "physics/MotionWorld.h"

#include <tinyxml.h>

#include <cmath>

using namespace motion;

namespace {

struct WalkWorld : MotionWorld {
    // A walker box of 20 by 20 pixels whose bottom is at y = bottom.
    GameObject* walker(float x, float bottom, float targetWalkVel, float density = 1.0f) {
        Spec spec;
        // The position is the centre of the box, and y grows downwards, so the centre lies 10
        // above the bottom edge.
        spec.position = Vec2(x, bottom - 10.0f);
        spec.density = density;
        GameObject* o = make(spec);
        attach<CoSurfaceWalker>(o)->m_targetWalkVel = targetWalkVel;
        o->start();
        return o;
    }
    static CoSurfaceWalker* walkerOf(GameObject* o) { return o->co<CoSurfaceWalker>(); }
};

// Walks on level ground at the target speed through its contacts' tangent
// speed, whichever body the engine makes fixture A of the contact (the one
// made first).
class WalkOnGround : public ::testing::TestWithParam<bool> {};

TEST_P(WalkOnGround, SettlesAtTheTargetSpeedRelativeToTheGround) {
    const bool floorFirst = GetParam();
    WalkWorld w;
    if (floorFirst) w.addFloor(100.0f);
    GameObject* o = w.walker(0, 100.0f, 100.0f);
    if (!floorFirst) w.addFloor(100.0f);
    w.frames(60);
    EXPECT_TRUE(WalkWorld::walkerOf(o)->m_onGround);
    EXPECT_NEAR(velocityOf(o).x(), 100.0f, 1.0f);
    // The box rests with its centre 10 above the floor at 100.
    EXPECT_NEAR(positionOf(o).y(), 90.0f, 1.0f);
    // Contacts cannot turn it.
    EXPECT_EQ(o->co<CoBody>()->getInertia(), 0.0f);
    EXPECT_NEAR(o->co<CoBody>()->getAngularVelocity(), 0.0f, 1e-4f);

    WalkWorld::walkerOf(o)->m_targetWalkVel = -50.0f;
    w.frames(60);
    EXPECT_NEAR(velocityOf(o).x(), -50.0f, 1.0f);
}

INSTANTIATE_TEST_SUITE_P(CoSurfaceWalker, WalkOnGround, ::testing::Bool());

TEST(CoSurfaceWalker, TargetZeroBrakesToAStopWithTheGroundFriction) {
    WalkWorld w;
    w.addFloor(100.0f);
    GameObject* o = w.walker(0, 100.0f, 0.0f);
    w.frames(10);
    o->co<CoBody>()->setLinearVelocity(Vec2(300, 0));
    // Two frames are enough to see it slow down but not to stop it: the braking comes from
    // friction over several steps and is not a velocity set to zero.
    w.frames(2);
    const float early = velocityOf(o).x();
    EXPECT_LT(early, 300.0f);
    EXPECT_GT(early, 0.0f);
    w.frames(120);
    EXPECT_NEAR(velocityOf(o).x(), 0.0f, 0.5f);
}

TEST(CoSurfaceWalker, WalkingPushesADynamicGroundBack) {
    WalkWorld w;
    // Without gravity the raft floats freely, so whatever sideways speed it gains comes from the
    // walker's contacts.
    w.world()->SetGravity(b2Vec2(0, 0));
    MotionWorld::Spec raft;
    raft.position = Vec2(0, 110);
    raft.shape = box(200.0f, 10.0f);
    raft.gravity = false;
    GameObject* ground = w.add(raft);
    GameObject* o = w.walker(0, 100.0f, 100.0f);
    o->co<CoBody>()->setGravityEffected(false);
    // Keep the walker pressed onto the raft.
    o->co<CoBody>()->setLinearVelocity(Vec2(0, 10));
    w.frames(30);
    EXPECT_GT(velocityOf(o).x(), 0.0f);
    EXPECT_LT(velocityOf(ground).x(), 0.0f);
}

TEST(CoSurfaceWalker, InTheAirItSteersByAirAccelPerStep) {
    WalkWorld w;
    GameObject* o = w.walker(0, 0, 500.0f);
    w.frames(3);
    // Three steps at the default air acceleration of 100 per step give 300.
    EXPECT_NEAR(velocityOf(o).x(), 300.0f, 1e-2f);
    EXPECT_FALSE(WalkWorld::walkerOf(o)->m_onGround);
    w.frames(10);
    // Thirteen steps would add up to 1300, but the steering stops at the target of 500.
    EXPECT_NEAR(velocityOf(o).x(), 500.0f, 1e-2f);
}

TEST(CoSurfaceWalker, AStaticBodyIsNeverSteeredAKinematicOneIs) {
    WalkWorld w;
    // Density 0 makes this body static, and its velocity must stay exactly zero although a target
    // speed is set.
    GameObject* still = w.walker(0, 0, 500.0f, 0.0f);
    w.frames(3);
    EXPECT_EQ(still->co<CoBody>()->getBody()->GetLinearVelocity(), b2Vec2(0, 0));

    MotionWorld::Spec spec;
    spec.position = Vec2(300, 0);
    spec.density = 0.0f;
    GameObject* moved = w.make(spec);
    // Set before the start, this makes a body of density 0 kinematic instead of static, and the
    // walker steers it as it does a dynamic one in the air.
    moved->co<CoBody>()->m_kinematic = true;
    MotionWorld::attach<CoSurfaceWalker>(moved)->m_targetWalkVel = 500.0f;
    moved->start();
    w.frames(3);
    EXPECT_NEAR(velocityOf(moved).x(), 300.0f, 1e-2f);
}

TEST(CoSurfaceWalker, SlidesDownAWallItWalksInto) {
    WalkWorld w;
    MotionWorld::Spec wall;
    wall.position = Vec2(50, 0);
    wall.shape = box(10.0f, 1000.0f);
    wall.density = 0.0f;
    wall.belong = kGround;
    w.add(wall);
    // The wall's near face is at 50 - 10 = 40 and the walker is 10 wide to each side, so it comes
    // to rest against the wall at x = 30.
    GameObject* o = w.walker(25, 10, 300.0f);
    o->co<CoBody>()->setLinearVelocity(Vec2(300, 0));
    w.frames(60);
    // Pressed against the wall without friction, it falls freely: 200 pixels per second after one second.
    EXPECT_NEAR(positionOf(o).x(), 30.0f, 1.0f);
    EXPECT_NEAR(velocityOf(o).y(), 200.0f, 5.0f);
    // Touching a vertical face does not count as standing on the ground.
    EXPECT_FALSE(WalkWorld::walkerOf(o)->m_onGround);
}

TEST(CoSurfaceWalker, DisabledItLeavesItsContactsAndOnGroundAlone) {
    WalkWorld w;
    w.addFloor(100.0f);
    GameObject* o = w.walker(0, 100.0f, 100.0f);
    WalkWorld::walkerOf(o)->m_enabled = false;
    WalkWorld::walkerOf(o)->m_onGround = true;  // whatever it was stays
    w.frames(60);
    EXPECT_TRUE(WalkWorld::walkerOf(o)->m_onGround);
    EXPECT_NEAR(velocityOf(o).x(), 0.0f, 1e-3f);
    b2Contact* contact = o->co<CoBody>()->getBody()->GetContactList()->contact;
    // This is Box2D's usual mix of two frictions, the square root of their product, here with 0.5
    // on both sides: a disabled walker has put neither its own friction nor a tangent speed on the
    // contact.
    EXPECT_FLOAT_EQ(contact->GetFriction(), std::sqrt(0.5f * 0.5f));
    EXPECT_EQ(contact->GetTangentSpeed(), 0.0f);
}

TEST(CoSurfaceWalker, JumpRisesToAboutTheHeight) {
    WalkWorld w;
    w.addFloor(100.0f);
    GameObject* o = w.walker(0, 100.0f, 0.0f);
    w.frames(10);
    WalkWorld::walkerOf(o)->jump(100.0f);
    EXPECT_NEAR(velocityOf(o).y(), -200.0f, 1e-2f);  // sqrt(2 g h) with g 200, h 100
    // The top of the jump is the smallest y, because y grows downwards.
    float top = positionOf(o).y();
    // A rise at 200 pixels per second against a gravity of 200 takes 60 frames and the fall
    // another 60; the other 30 let it land and find the ground again.
    for (int i = 0; i < 150; ++i) {  // one second up, one down
        w.frame();
        top = std::min(top, positionOf(o).y());
    }
    EXPECT_NEAR(90.0f - top, 100.0f, 5.0f);
    EXPECT_TRUE(WalkWorld::walkerOf(o)->m_onGround);  // back down

    // No height, no rise: never a speed that is not a number.
    WalkWorld::walkerOf(o)->jump(-10.0f);
    EXPECT_EQ(velocityOf(o).y(), 0.0f);
}

TEST(CoSurfaceWalker, ReadsItsPropertiesAndRefusesNegativeBounds) {
    TiXmlDocument doc;
    doc.Parse(
        "<surfaceWalker><targetWalkVel>-80</targetWalkVel><enabled>false</enabled>"
        "<airAccel>-5</airAccel><groundFriction>-1</groundFriction></surfaceWalker>");
    LogCapture errors("error");
    StrongPtr<Component> made = CoTemplCoSurfaceWalker(doc.RootElement()).instantiate(nullptr);
    auto* walker = static_cast<CoSurfaceWalker*>(made.get());
    // A negative target speed is valid, as its sign is the direction of the walk. The two bounds
    // below may not be negative: each is reported and keeps its default.
    EXPECT_EQ(walker->m_targetWalkVel, -80.0f);
    EXPECT_FALSE(walker->m_enabled);
    EXPECT_EQ(walker->m_airAccel, 100.0f);
    EXPECT_EQ(walker->m_groundFriction, 0.75f);
    EXPECT_TRUE(errors.saw("airAccel -5 is negative"));
    EXPECT_TRUE(errors.saw("groundFriction -1 is negative"));
}

}  // namespace
