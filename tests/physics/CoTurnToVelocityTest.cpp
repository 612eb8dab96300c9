/*
 * Checks that an object is turned at each think to face the direction in which its body moves. The
 * helper builds a started object with a given velocity and first transform; the tests run a frame
 * or a single think and compare the placement's angle with the angle of the velocity. They also
 * check what is kept of the old transform, and that a velocity set by another component in the
 * same think already counts.
 */
#include "physics/CoTurnToVelocity.h"

#include "physics/MotionWorld.h"
#include "weapons/CoGunManager.h"
#include "weapons/CoTargetChaser.h"

#include <cmath>

using namespace motion;

namespace {

const float kPi = 3.14159265f;

GameObject* turner(MotionWorld& w, MotionWorld::Spec spec, const Mat3& transform = Mat3::identity()) {
    spec.with = 0;
    GameObject* o = w.make(spec);
    // The transform is applied before the translation, so a rotation, mirroring or scale passed in
    // does not shift the object from its position.
    o->co<CoPlacement>()->setTransform(Mat3::multiply(Mat3::translation(spec.position), transform));
    MotionWorld::attach<CoTurnToVelocity>(o);
    o->start();
    return o;
}

Mat3 transformOf(GameObject* o) { return o->co<CoPlacement>()->getTransform(); }

TEST(CoTurnToVelocity, FacesTheDirectionOfMotion) {
    struct Case {
        Vec2 velocity;
        float angle;
    } cases[] = {
        {Vec2(100, 0), 0.0f}, {Vec2(0, 100), kPi / 2},                        // down the screen
        {Vec2(-100, 0), kPi}, {Vec2(0, -100), -kPi / 2}, {Vec2(0, 0), 0.0f},  // at rest: atan2 of +0, +0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.velocity.x() << ", " << c.velocity.y());
        MotionWorld w;
        w.world()->SetGravity(b2Vec2(0, 0));
        MotionWorld::Spec spec;
        spec.velocity = c.velocity;
        // Starting at an angle of 1 makes the case at rest meaningful: the object has to be turned
        // to 0 and not just left as it was.
        GameObject* o = turner(w, spec, Mat3::rotation(1.0f));
        w.frame();
        // Angles are compared modulo a full turn, so that -pi passes where pi is expected.
        EXPECT_NEAR(std::remainder(transformOf(o).getAngle() - c.angle, 2 * kPi), 0.0f, 1e-5f);
        // The body turns with its placement.
        EXPECT_NEAR(std::remainder(o->co<CoBody>()->getBody()->GetAngle() - c.angle, 2 * kPi), 0.0f, 1e-5f);
    }
}

TEST(CoTurnToVelocity, FollowsAThrownBodyAlongItsArc) {
    MotionWorld w;
    MotionWorld::Spec spec;
    spec.velocity = Vec2(200, -200);
    GameObject* o = turner(w, spec);
    for (int i = 0; i < 120; ++i) {
        w.frame();
        const Vec2 v = velocityOf(o);
        // The last think saw the velocity before this frame's step: one step of gravity ago.
        EXPECT_NEAR(transformOf(o).getAngle(), std::atan2(v.y() - 200.0f * kDt, v.x()), 1e-4f) << i;
    }
    // After two seconds the vertical speed has gone from -200 to about 200, with 200 still
    // sideways: some 0.78 radians, pointing down.
    EXPECT_GT(transformOf(o).getAngle(), 0.5f);  // falling by now
}

TEST(CoTurnToVelocity, KeepsMirroringAndPositionAndDropsScale) {
    MotionWorld w;
    w.world()->SetGravity(b2Vec2(0, 0));
    Mat3 mirroredScaled = Mat3::scale(Vec2(-2, 3));
    MotionWorld::Spec spec;
    spec.position = Vec2(30, 40);
    spec.velocity = Vec2(0, 100);
    GameObject* o = turner(w, spec, mirroredScaled);
    w.frame();
    const Mat3 t = transformOf(o);
    EXPECT_TRUE(t.isMirrored());
    EXPECT_NEAR(t.getAngle(), kPi / 2, 1e-5f);
    EXPECT_NEAR(t.getPosition().x(), 30.0f, 1e-4f);
    EXPECT_NEAR(t.getPosition().y(), 40.0f, 1e-4f);
    // The scale of -2 by 3 has a determinant of -6. A size of 1 shows that the scale is gone,
    // while the mirroring checked above remains as the sign.
    EXPECT_NEAR(std::fabs(t.det2()), 1.0f, 1e-5f);
}

TEST(CoTurnToVelocity, SeesTheVelocityTheChaserSetInTheSameThink) {
    MotionWorld w;
    w.world()->SetGravity(b2Vec2(0, 0));
    MotionWorld::Spec shipSpec;
    shipSpec.with = 0;
    GameObject* ship = w.make(shipSpec);
    // The target is far below the chaser, which starts out moving level to the right, so steering
    // towards it must add a downward speed.
    MotionWorld::attach<CoGunManager>(ship)->m_target = w.add(MotionWorld::Spec{Vec2(0, 5000)});
    ship->start();

    MotionWorld::Spec spec;
    spec.position = Vec2(0, -100);
    spec.velocity = Vec2(300, 0);
    spec.with = 0;
    GameObject* o = w.make(spec);
    // With no delay the chaser steers in the first think, the one this test runs.
    MotionWorld::attach<CoTargetChaser>(o)->m_chaseDelay = 0;
    MotionWorld::attach<CoTurnToVelocity>(o);
    o->start();
    o->co<CoTargetChaser>()->m_source = ship;
    // A think without a physics step, in a world without gravity, leaves the chaser as the source
    // of the downward speed. An angle taken from the velocity before it steered would still be 0.
    w.think();
    const Vec2 v = velocityOf(o);
    EXPECT_GT(v.y(), 0.0f);  // the chaser has steered down
    EXPECT_NEAR(transformOf(o).getAngle(), std::atan2(v.y(), v.x()), 1e-5f);
}

}  // namespace
