/*
 * Exercises the component that ties a game object to a Box2D body. BodyLevel builds the scenes:
 * add() makes an object with placement, shape source and body and starts it, and frames() runs the
 * thinkers and then the world step. Data goes both ways: a step moves the body and the next think
 * writes the placement, while setting the placement teleports the body. Rebuilds after a change of
 * shape or members wait for the next world step. Objects use pixels and Box2D metres, 40 pixels to
 * the metre in the numbers here.
 */
#include "physics/CoBody.h"

#include "object/CoPlacement.h"
#include "object/Env.h"
#include "object/EnvDir.h"
#include "object/ErrorCapture.h"
#include "object/WoThinker.h"
#include "physics/CoFilterGroupFamily.h"
#include "physics/MassFromShapes.h"
#include "physics/PhysicsStepListener.h"
#include "physics/PhysicsTestLevel.h"
#include "physics/PhysicsUnits.h"
#include "physics/WoPhysical.h"
#include "shape/CoShapeSource.h"
#include "shape/ShapeCircle.h"
#include "shape/ShapeConvexPoly.h"

#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>
#include "TestClock.h"

namespace {

const unsigned kShip = CollisionBits::bitOf("shipPhysical");
const unsigned kGround = CollisionBits::bitOf("groundPhysical");

// Takes half the side in pixels, so square(10) is a 20 by 20 pixel box, or 0.25 square metres.
StrongPtr<Shape> square(float half) { return testBox(half, half); }

// One environment whose world makes ship and ground categories solid.
struct BodyLevel : PhysicsTestLevel {
    // Categories outside these bits can still meet and be reported without pushing each other,
    // which ghost() below builds on.
    BodyLevel() { world().getWorld()->SetPhysicalBits(kShip | kGround); }
    WoPhysical& world() { return physical(); }

    struct Spec {
        Vec2 position{0.0f, 0.0f};
        Mat3 transform = Mat3::identity();  // applied after the position
        StrongPtr<Shape> shape = square(10.0f);
        // False leaves the component out altogether, which gives a massless body. That differs
        // from a source with a null shape, which is reported as an error and gives no body.
        bool shapeSource = true;
        float density = 1.0f;
        unsigned belong = kShip;
        unsigned with = kShip | kGround;
        // add() does not start an object that has a parent; the caller starts it once the tree
        // above it is complete.
        GameObject* parent = nullptr;
    };

    // An object with placement, shape source and body; the body configured by
    // `setup` before the object starts.
    GameObject* add(const Spec& spec, const std::function<void(CoBody&)>& setup = nullptr) {
        StrongPtr<GameObject> o(new GameObject);
        o->m_envDir = dir.get();
        // The link has two ends, and both are set here: the child's parent and the parent's list
        // of children.
        if (spec.parent) {
            o->setParent(spec.parent);
            spec.parent->addChild(o.get());
        }
        auto* placement = new CoPlacement;
        o->setComponent(CoPlacement::typeName(), placement);
        // With the translation on the left, a rotation or mirror acts about the object's own
        // origin. In the other order a mirror would also turn a position of x = 15 into x = -15.
        placement->setTransform(Mat3::multiply(Mat3::translation(spec.position), spec.transform));
        if (spec.shapeSource) {
            auto* source = new CoShapeSource;
            source->setShape(spec.shape);
            source->setDensity(spec.density);
            o->setComponent(CoShapeSource::typeName(), source);
        }
        auto* body = new CoBody;
        body->m_collideBelong = spec.belong;
        body->m_collideWith = spec.with;
        // Setup runs after the spec's masks are copied, so it can override them, and before
        // start(), which makes the body from these fields.
        if (setup) setup(*body);
        o->setComponent(CoBody::typeName(), body);
        if (!spec.parent) o->start();
        // The list holds on to the object after the local StrongPtr is gone, so tests can keep
        // using the raw pointer, even after kill().
        objects.push_back(o);
        return o.get();
    }

    GameObject* addFloor() {
        // The floor spans y from -300 to 500, and up is negative. A box added at the default
        // position therefore starts inside it and is pushed out through the nearest face, the top,
        // which is 300 pixels away against 400 at the sides.
        Spec floor;
        floor.position = Vec2(0.0f, 100.0f);
        floor.shape = square(400.0f);
        floor.density = 0.0f;
        floor.belong = kGround;
        return add(floor);
    }

    // Sub-steps as the frame loop runs them: the thinkers, then the world.
    void frames(int n) {
        // Since the thinkers run first, a placement is one step behind its body when this returns.
        // Tests that compare it with a moving body call think() once more.
        for (int i = 0; i < n; ++i) {
            env->think(kDt);
            env->stepWorlds(kDt);
        }
    }
};

CoBody* bodyOf(GameObject* o) { return o->co<CoBody>(); }
Vec2 placed(GameObject* o) { return o->co<CoPlacement>()->getTransform().getPosition(); }

TEST(CoBody, FallingBodyDrivesItsPlacementAndRestsOnTheFloor) {
    BodyLevel level;
    level.addFloor();
    GameObject* box = level.add({});
    ASSERT_NE(bodyOf(box)->getBody(), nullptr);
    EXPECT_EQ(bodyOf(box)->getBody()->GetType(), b2_dynamicBody);

    level.frames(120);
    // The floor's top is at y = 100 - 400; the box (half size 10) rests on it.
    EXPECT_NEAR(placed(box).y(), -310.0f, 1.5f);
    // The two agree without another think only because the box has come to rest by now.
    EXPECT_NEAR(placed(box).y(), bodyOf(box)->getBody()->GetPosition().y * kPixelsPerMetre, 1e-3f);
}

TEST(CoBody, EveryOtherListenerOfThePlacementHearsTheBodysWrites) {
    BodyLevel level;
    GameObject* box = level.add({});
    level.frames(1);  // under way: the first update comes before the first step, with nothing to write
    std::vector<float> heard;
    box->co<CoPlacement>()->m_transformChangedEvent.subscribe(box, [&heard](const Mat3& transform) {
        heard.push_back(transform.getPosition().y());
        return false;
    });
    // The thinks of these three frames write the results of steps 1 to 3; step 1 was taken by the
    // frame above. The result of step 4 is still unwritten at the end, so the last value heard
    // equals the placement.
    level.frames(3);
    ASSERT_EQ(heard.size(), 3u) << "one write a step while the body falls";
    EXPECT_NE(heard[0], heard[2]);
    EXPECT_FLOAT_EQ(heard[2], placed(box).y());
}

// The body writes its placement only when it moved: one at rest, asleep or
// not yet, stores nothing and tells its listeners nothing.
TEST(CoBody, OnlyABodyThatMovedWritesItsPlacement) {
    struct WriteCase {
        const char* name;
        bool gravity;
        Vec2 velocity;  // pixels per second
        bool asleep;
        int writes;  // over 3 frames, whose first update comes before the first step
    };
    const std::vector<WriteCase> cases = {
        {"falling", true, Vec2(0, 0), false, 2},
        {"sliding", false, Vec2(30, 0), false, 2},
        {"awake at rest", false, Vec2(0, 0), false, 0},
        {"asleep", false, Vec2(0, 0), true, 0},
    };
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.name);
        BodyLevel level;
        const bool gravity = c.gravity;
        GameObject* box = level.add({}, [gravity](CoBody& b) { b.m_gravityEffected = gravity; });
        bodyOf(box)->setLinearVelocity(c.velocity);
        b2Body* body = bodyOf(box)->getBody();
        // The sleep state is set last because Box2D wakes a body that is given a velocity other
        // than zero.
        body->SetAwake(!c.asleep);
        CoPlacement* placement = box->co<CoPlacement>();
        int heard = 0;
        placement->m_transformChangedEvent.subscribe(box, [&heard](const Mat3&) {
            ++heard;
            return false;
        });
        // Stores and notices are counted separately, so a store that tells nobody shows up as well
        // as a needless notice. Setting the object up has already stored transforms, hence the
        // difference.
        const uint64_t storesBefore = placement->storeCount();
        level.frames(3);
        EXPECT_EQ(body->IsAwake(), !c.asleep);
        EXPECT_EQ(placement->storeCount() - storesBefore, uint64_t(c.writes));
        EXPECT_EQ(heard, c.writes);
    }
}

// A body at rest passes over its placement while both stay as they were; it
// writes again once the engine moved it, and every step while a listener of
// its writes keeps putting the placement elsewhere.
TEST(CoBody, ARestingBodyWritesAgainWhenMovedOrWhenItsPlacementWasRewritten) {
    BodyLevel level;
    GameObject* box = level.add({}, [](CoBody& b) { b.m_gravityEffected = false; });
    b2Body* body = bodyOf(box)->getBody();
    CoPlacement* placement = box->co<CoPlacement>();
    level.frames(2);
    uint64_t stores = placement->storeCount();
    level.frames(2);
    EXPECT_EQ(placement->storeCount(), stores) << "at rest";

    // This moves the body behind the component's back. The first think after it writes the new
    // place, 3 m = 120 pixels, and the second finds nothing changed, so two frames give one store.
    body->SetTransform(b2Vec2(3.0f, 1.0f), 0.0f);
    level.frames(2);
    EXPECT_EQ(placement->storeCount(), stores + 1) << "moved once in the engine";
    EXPECT_NEAR(placed(box).x(), 3.0f * kPixelsPerMetre, 1e-3f);

    {
        // A placement the body cannot take leaves the body where it is, and the body's next write undoes it.
        ErrorCapture errors;
        // The placement itself takes the bad value; it is the body that refuses it. The body has
        // not moved since its last write, so the write-back below must come from noticing that the
        // placement was rewritten.
        placement->setTransform(Mat3::translation(Vec2(std::numeric_limits<float>::quiet_NaN(), 0.0f)));
        EXPECT_TRUE(errors.saw("not finite"));
    }
    level.frames(1);
    EXPECT_NEAR(placed(box).x(), 3.0f * kPixelsPerMetre, 1e-3f) << "written back over a store the body refused";

    const Mat3 aside = Mat3::translation(Vec2(-50.0f, 20.0f));
    placement->m_transformChangedEvent.subscribe(box, [placement, &aside](const Mat3& transform) {
        // The comparison ends the recursion: setTransform() raises the same event again, this time
        // with `aside`, and the handler then does nothing.
        if (transform != aside) placement->setTransform(aside);
        return false;
    });
    body->SetTransform(b2Vec2(4.0f, 1.0f), 0.0f);
    stores = placement->storeCount();
    level.frames(3);
    EXPECT_TRUE(body->IsAwake());
    // In each of the three frames the body stores (160, 40) and the listener answers with (-50,
    // 20), so 3 x 2 = 6. A store made while the body is writing does not count as a teleport, or
    // the body would end up at the listener's place.
    EXPECT_EQ(placement->storeCount(), stores + 6) << "the body's write and the listener's, every step";
    EXPECT_EQ(placement->getStoredTransform(), aside);
    EXPECT_NEAR(body->GetPosition().x, 4.0f, 1e-6f) << "the body did not follow the listener's writes";
}

// A member's placement is its body's transform times its own local one. A
// body that joins another keeps its world transform through a new local
// one: even where the new body stands exactly where the old one did, its
// next write puts the placement where the new pair puts it, not where the
// last write had it.
TEST(CoBody, AJoinedBodyWritesWhereItsNewBodyPutsIt) {
    const std::vector<float> angles = {0.3f, 1.1f, 2.7f, -0.7f};
    for (float angle : angles) {
        SCOPED_TRACE(angle);
        BodyLevel level;
        BodyLevel::Spec spec;
        spec.position = Vec2(137.3f, -51.9f);
        spec.transform = Mat3::rotation(angle);
        spec.with = 0;  // the two lie on each other without touching
        const auto still = [](CoBody& b) { b.m_gravityEffected = false; };
        GameObject* joiner = level.add(spec, still);
        GameObject* host = level.add(spec, still);
        level.frames(2);
        b2Body* target = bodyOf(host)->getBody();
        // The case only tells something if both bodies stand at the very same transform, since
        // only then could comparing body transforms wrongly suggest that there is nothing to
        // write.
        ASSERT_EQ(bodyToMatrix(target->GetTransform()), bodyToMatrix(bodyOf(joiner)->getBody()->GetTransform()));

        CoPlacement* placement = joiner->co<CoPlacement>();
        const Mat3 before = placement->getStoredTransform();
        const Mat3 bodyFrame = bodyToMatrix(target->GetTransform());
        bodyOf(joiner)->attachToBody(target);
        // Only the thinkers run, without a world step, so the placement read below comes from the
        // write alone and not from any movement.
        level.env->think(kDt);
        // The expected value is composed as the component must do it: a new local transform from
        // the inverse of the body's frame, then the frame times that. Rounding can make this
        // differ from `before` in the last bits, and the comparison is exact, so a skipped write
        // can show.
        EXPECT_EQ(placement->getStoredTransform(),
                  Mat3::multiply(bodyFrame, Mat3::multiply(bodyFrame.inverse(), before)));
    }
}

TEST(CoBody, MovingThePlacementTeleportsTheBodyAndKeepsItAsleep) {
    BodyLevel level;
    GameObject* box = level.add({}, [](CoBody& b) { b.m_gravityEffected = false; });
    b2Body* body = bodyOf(box)->getBody();
    body->SetAwake(false);

    box->co<CoPlacement>()->setTransform(Mat3::multiply(Mat3::translation(Vec2(200.0f, 40.0f)), Mat3::rotation(0.5f)));

    // 200 and 40 pixels are 5 and 1 metres; the angle is not scaled.
    EXPECT_NEAR(body->GetPosition().x, 5.0f, 1e-5f);
    EXPECT_NEAR(body->GetPosition().y, 1.0f, 1e-5f);
    EXPECT_NEAR(body->GetAngle(), 0.5f, 1e-5f);
    EXPECT_FALSE(body->IsAwake());
    level.frames(1);
    EXPECT_NEAR(placed(box).x(), 200.0f, 1e-3f) << "a sleeping body leaves the placement alone";
}

StrongPtr<Shape> disc(float radius) {
    StrongPtr<ShapeCircle> s(new ShapeCircle);
    s->setRadius(radius);
    s->rebuild();
    // The new StrongPtr is made from the raw pointer, as elsewhere in these tests. This relies on
    // the reference count living in the object, so that both pointers share it.
    return StrongPtr<Shape>(s.get());
}

// Bodies that only report each other (a category outside the physical bits), in group `group`.
BodyLevel::Spec ghost(Vec2 position, StrongPtr<Shape> shape) {
    BodyLevel::Spec spec;
    spec.position = position;
    spec.shape = shape;
    // Ghosts belong to and collide with this one category, so they meet each other but neither the
    // ships nor the floor.
    spec.belong = CollisionBits::bitOf("bitTestGhost");
    spec.with = spec.belong;
    return spec;
}
// Returns a setup function for add(). The group is captured by value because the function is used
// after this call has returned. Group 0 means that the object is in no group.
auto floating(int group) {
    return [group](CoBody& b) {
        b.m_gravityEffected = false;
        b.m_filterGroup = group;
    };
}

// A body Box2D put to sleep lets its component rest (idle in the thinker)
// while its callbacks track nothing; each thing its update must see wakes it.
TEST(CoBody, ASleepingBodyRestsUntilWhatItsUpdateMustSeeWakesIt) {
    const unsigned ghostBits = CollisionBits::bitOf("bitTestGhost");
    struct WakeCase {
        const char* name;
        // Builds the scene; returns the body that must rest, then wake.
        std::function<GameObject*(BodyLevel&)> build;
        // What wakes it (after it rested).
        std::function<void(BodyLevel&, GameObject*)> wake;
        bool callbackBegins;  // a callback of the resting object sees a begin after the wake
    };
    auto floatingAsleep = [](BodyLevel& level, BodyLevel::Spec spec) {
        GameObject* o = level.add(spec, [](CoBody& b) { b.m_gravityEffected = false; });
        // Putting the body to sleep by hand saves the case from waiting until Box2D does it.
        bodyOf(o)->getBody()->SetAwake(false);
        return o;
    };
    GameObject* above = nullptr;  // the upper box of the stack
    int begins = 0;
    // Lives outside the cases because either step of a case may create it, and the loop has to let
    // it go after each one.
    StrongPtr<CollisionCallback> callback;
    const std::vector<WakeCase> cases = {
        {"an impulse", [&](BodyLevel& level) { return floatingAsleep(level, {}); },
         [](BodyLevel&, GameObject* o) { bodyOf(o)->applyImpulse(placed(o), Vec2(5000.0f, 0.0f)); }, false},
        {"an island woken beside it",
         [&](BodyLevel& level) {
             level.addFloor();
             GameObject* below = level.add({});
             BodyLevel::Spec upper;
             // The centres are 30 pixels apart and each box reaches 10, so the two start with a
             // gap of 10 and come to touch as they settle.
             upper.position = Vec2(0.0f, -30.0f);
             above = level.add(upper);
             level.frames(120);  // both settle and fall asleep, touching
             // The impulse later goes to the upper box. Nothing is called on this one, so its
             // component must notice that the engine woke the body through the contact.
             return below;
         },
         [&](BodyLevel&, GameObject*) { bodyOf(above)->applyImpulse(placed(above), Vec2(3000.0f, 0.0f)); }, false},
        {"a touch that is not solid",
         [&](BodyLevel& level) {
             GameObject* o = floatingAsleep(level, ghost(Vec2(0, 0), square(10)));
             // The callback exists before the body rests, which shows that a callback with nothing
             // touching does not keep the component busy.
             callback = new CollisionCallback(bodyOf(o)->collisions(), ghostBits, ghostBits, StrongPtr<GameObject>(o),
                                              [&](GameObject*, const CollisionContact*) { ++begins; });
             return o;
         },
         [&](BodyLevel& level, GameObject*) {
             GameObject* mover = level.add(ghost(Vec2(-60, 0), square(10)), floating(0));
             // The mover covers 20 pixels a step. The gap is 60 - 10 - 10 = 40 pixels, so the
             // touch comes after about two steps, well within the six frames that follow.
             bodyOf(mover)->setLinearVelocity(Vec2(1200.0f, 0.0f));
         },
         true},
        {"a callback that comes",
         [&](BodyLevel& level) {
             level.addFloor();
             GameObject* o = level.add({});
             level.frames(120);  // asleep on the floor, touching it
             return o;
         },
         [&](BodyLevel&, GameObject* o) {
             // The contact is older than this callback, and Box2D will not announce it again. The
             // component has to wake and report the standing touch as a begin.
             callback = new CollisionCallback(bodyOf(o)->collisions(), kShip, kGround, StrongPtr<GameObject>(o),
                                              [&](GameObject*, const CollisionContact*) { ++begins; });
         },
         true},
    };
    for (const WakeCase& c : cases) {
        SCOPED_TRACE(c.name);
        begins = 0;
        BodyLevel level;
        GameObject* o = c.build(level);
        b2Body* body = bodyOf(o)->getBody();
        // These frames give the component updates in which to find its body asleep and go to rest.
        level.frames(2);
        ASSERT_FALSE(body->IsAwake());
        ASSERT_TRUE(bodyOf(o)->isResting());
        const size_t setAside = level.env->getThinker()->parkedCount();
        EXPECT_GE(setAside, 1u) << "a resting body leaves the thinker's walk";

        c.wake(level, o);
        level.frames(6);
        EXPECT_EQ(begins, c.callbackBegins ? 1 : 0);
        // A callback can be served while its body sleeps on, so only the other cases require the
        // body to be awake.
        if (!c.callbackBegins) {
            ASSERT_TRUE(body->IsAwake());
            EXPECT_FALSE(bodyOf(o)->isResting());
            level.env->think(kDt);  // the updates after the last step
            EXPECT_NEAR(placed(o).x(), body->GetPosition().x * kPixelsPerMetre, 1e-3f) << "the placement follows again";
            EXPECT_NEAR(placed(o).y(), body->GetPosition().y * kPixelsPerMetre, 1e-3f);
        }
        // Dropped while the level still stands, since the callback was given a reference to one of
        // its objects. The next case then starts without a callback.
        callback = nullptr;
    }
}

// A static body never moves by itself: without callbacks its component
// rests, and each way it can get work again wakes it.
TEST(CoBody, AStaticBodyRestsUntilWhatItsUpdateMustSeeWakesIt) {
    struct WakeCase {
        const char* name;
        // Builds the scene; returns the static body that must rest, then wake.
        std::function<GameObject*(BodyLevel&)> build;
        // What wakes it (after it rested).
        std::function<void(BodyLevel&, GameObject*)> wake;
        bool callbackBegins;  // a callback of the resting object sees a begin after the wake
    };
    // A density of 0 gives no mass, and a body without mass is static.
    auto fixed = [](BodyLevel::Spec spec) {
        spec.density = 0.0f;
        return spec;
    };
    GameObject* other = nullptr;  // a second body the case moves with the resting one
    int begins = 0;
    StrongPtr<CollisionCallback> callback;
    const std::vector<WakeCase> cases = {
        {"a mass", [&](BodyLevel& level) { return level.add(fixed({})); },
         [](BodyLevel&, GameObject* o) { bodyOf(o)->setMass(1.0f); }, false},
        {"a velocity",
         [&](BodyLevel& level) { return level.add(fixed({}), [](CoBody& b) { b.m_gravityEffected = false; }); },
         [](BodyLevel&, GameObject* o) {
             bodyOf(o)->setLinearVelocity(Vec2(600.0f, 0.0f));  // kinematic now, moving from the next call
             bodyOf(o)->setLinearVelocity(Vec2(600.0f, 0.0f));
         },
         false},
        {"a mass given to another member of its body",
         [&](BodyLevel& level) {
             BodyLevel::Spec spec = fixed({});
             spec.position = Vec2(40.0f, 0.0f);
             other = level.add(spec);
             GameObject* o = level.add(fixed({}));
             // Both members now share one body, the one made for `other`. The mass is later given
             // through `other`, so the resting member hears of it only through the shared body.
             bodyOf(o)->attachToBody(bodyOf(other)->getBody());
             return o;
         },
         [&](BodyLevel&, GameObject*) { bodyOf(other)->setMass(1.0f); }, false},
        {"a move onto a moving body",
         [&](BodyLevel& level) {
             BodyLevel::Spec spec;
             spec.position = Vec2(40.0f, 0.0f);
             other = level.add(spec, floating(0));
             return level.add(fixed({}));
         },
         [&](BodyLevel&, GameObject* o) {
             // The body is already moving when the resting member joins it, so no later change of
             // velocity or type is there to wake that member.
             bodyOf(other)->setLinearVelocity(Vec2(600.0f, 0.0f));
             bodyOf(o)->attachToBody(bodyOf(other)->getBody());
         },
         false},
        {"a callback that comes",
         [&](BodyLevel& level) {
             // Here the floor is the resting body. The box is asleep on it by the time the
             // callback comes, so the begin has to come from a touch that already exists.
             GameObject* floor = level.addFloor();
             level.add({});
             return floor;
         },
         [&](BodyLevel&, GameObject* o) {
             callback = new CollisionCallback(bodyOf(o)->collisions(), kGround, kShip, StrongPtr<GameObject>(o),
                                              [&](GameObject*, const CollisionContact*) { ++begins; });
         },
         true},
    };
    for (const WakeCase& c : cases) {
        SCOPED_TRACE(c.name);
        begins = 0;
        other = nullptr;
        BodyLevel level;
        GameObject* o = c.build(level);
        level.frames(120);  // whatever lies on it settles and sleeps
        ASSERT_EQ(bodyOf(o)->getBody()->GetType(), b2_staticBody);
        ASSERT_TRUE(bodyOf(o)->isResting());
        EXPECT_GE(level.env->getThinker()->parkedCount(), 1u) << "a resting body leaves the thinker's walk";
        const Vec2 start = placed(o);
        // Taken before the wake. If the two still stand this far apart afterwards, they moved as
        // one body.
        const Vec2 offset = other ? placed(o) - placed(other) : Vec2();

        c.wake(level, o);
        level.frames(10);
        EXPECT_EQ(begins, c.callbackBegins ? 1 : 0);
        if (!c.callbackBegins) {
            b2Body* body = bodyOf(o)->getBody();
            ASSERT_NE(body->GetType(), b2_staticBody);
            EXPECT_FALSE(bodyOf(o)->isResting());
            level.env->think(kDt);  // the updates after the last step
            EXPECT_GT((placed(o) - start).length(), 1.0f) << "the placement follows the body again";
            if (other) {
                EXPECT_NEAR(placed(o).x() - placed(other).x(), offset.x(), 1e-3f) << "it moves with its body";
                EXPECT_NEAR(placed(o).y() - placed(other).y(), offset.y(), 1e-3f);
            }
        }
        callback = nullptr;
    }
}

struct TypeCase {
    std::string name;
    bool shapeSource;
    float density;
    bool kinematic;
    b2BodyType type;
};

class CoBodyType : public ::testing::TestWithParam<TypeCase> {};

// Where there is no usable mass, m_kinematic alone decides between static and kinematic. Neither
// kind falls, so the placement must still be at exactly 0 after 30 frames.
TEST_P(CoBodyType, MasslessBodiesBecomeStaticOrKinematic) {
    const TypeCase& tc = GetParam();
    BodyLevel level;
    BodyLevel::Spec spec;
    spec.shapeSource = tc.shapeSource;
    spec.density = tc.density;
    GameObject* o = level.add(spec, [&](CoBody& b) { b.m_kinematic = tc.kinematic; });
    ASSERT_NE(bodyOf(o)->getBody(), nullptr);
    EXPECT_EQ(bodyOf(o)->getBody()->GetType(), tc.type);
    level.frames(30);
    if (tc.type != b2_dynamicBody) {
        EXPECT_EQ(placed(o).y(), 0.0f) << "does not fall";
    }
}

// The density of 1e-40 gives 0.25 x 1e-40 = 2.5e-41 as mass. Its inverse, 4e40, is above the
// largest float of about 3.4e38, so the solver could not use it.
INSTANTIATE_TEST_SUITE_P(CoBody, CoBodyType,
                         ::testing::Values(TypeCase{"Dense", true, 1.0f, false, b2_dynamicBody},
                                           TypeCase{"DensityZero", true, 0.0f, false, b2_staticBody},
                                           TypeCase{"DensityZeroKinematic", true, 0.0f, true, b2_kinematicBody},
                                           TypeCase{"NoShapeSource", false, 1.0f, false, b2_staticBody},
                                           // Densities that give no mass the solver can move are none.
                                           TypeCase{"NegativeDensity", true, -1.0f, false, b2_staticBody},
                                           TypeCase{"MassWithoutAFloatInverse", true, 1e-40f, false, b2_staticBody},
                                           TypeCase{"MassBeyondAFloat", true, 3e38f, false, b2_staticBody},
                                           TypeCase{"NoShapeSourceKinematic", false, 1.0f, true, b2_kinematicBody}),
                         [](const auto& info) { return info.param.name; });

// A small shape far from its body's origin: centring the rotational inertia
// rounds it to nothing or below. The body keeps its mass and falls, but does
// not turn, rather than turning against the torque or its numbers becoming
// infinite.
TEST(CoBody, AnInertiaLostToRoundingLeavesABodyThatDoesNotTurn) {
    // At 30000 pixels the offset is 750 m and its square 562500, while a one-pixel box has only
    // about 0.0001 of its own per unit of mass. A float keeps some seven digits, so the box's own
    // share vanishes in the sum.
    for (float far : {3.0e4f, 1.0e5f, 3.0e5f, 1.0e6f}) {
        SCOPED_TRACE(far);
        BodyLevel level;
        StrongPtr<ShapeConvexPoly> offCentre(new ShapeConvexPoly);
        offCentre->setVertices({{far, 0.0f}, {far + 1.0f, 0.0f}, {far + 1.0f, 1.0f}, {far, 1.0f}});
        offCentre->rebuild();
        BodyLevel::Spec spec;
        spec.shape = StrongPtr<Shape>(offCentre.get());
        spec.density = 5.0f;
        b2Body* body = bodyOf(level.add(spec))->getBody();
        ASSERT_EQ(body->GetType(), b2_dynamicBody);
        EXPECT_GT(body->GetMass(), 0.0f);
        const b2Vec2 c = body->GetLocalCenter();
        // GetInertia() is about the body's origin, so mass x offset^2 is taken off to get the
        // inertia about the centre. Zero is accepted: such a body does not turn.
        EXPECT_GE(body->GetInertia() - body->GetMass() * b2Dot(c, c), 0.0f) << "about the centre";
        body->ApplyTorque(1.0f, true);
        level.frames(10);
        EXPECT_TRUE(std::isfinite(body->GetAngle()));
        EXPECT_GE(body->GetAngularVelocity(), 0.0f) << "never against the torque";
        EXPECT_TRUE(std::isfinite(body->GetPosition().y));
        EXPECT_GT(body->GetLinearVelocity().y, 0.0f) << "it falls";
    }
}

// A caller may set a density below 0: the rebuilt body counts that member as
// massless, as the body's making does, and the others' mass stands.
TEST(CoBody, AMemberWithANegativeDensityWeighsNothingInARebuiltBody) {
    BodyLevel level;
    BodyLevel::Spec spec;
    GameObject* hull = level.add(spec);
    spec.position = Vec2(30.0f, 0.0f);
    GameObject* wing = level.add(spec);
    // Joining asks for a rebuild, which the step below carries out. The mass read after it covers
    // both equal boxes, 0.25 + 0.25 = 0.5.
    bodyOf(wing)->attachToBody(bodyOf(hull)->getBody());
    level.world().step(kDt);
    b2Body* body = bodyOf(hull)->getBody();
    const float both = body->GetMass();
    // Setting the density does not change the body by itself; the rebuild requested next picks it
    // up at the following step and leaves 0.25, the hull's share.
    wing->co<CoShapeSource>()->setDensity(-1.0f);
    bodyOf(wing)->requestRebuild();
    level.world().step(kDt);
    EXPECT_EQ(bodyOf(hull)->getBody()->GetType(), b2_dynamicBody);
    EXPECT_FLOAT_EQ(bodyOf(hull)->getBody()->GetMass(), both / 2.0f);
}

TEST(CoBody, MassPropertyWaitsForSetMass) {
    BodyLevel level;
    GameObject* o = level.add({}, [](CoBody& b) { b.setMass(5.0f); });
    CoBody* body = bodyOf(o);
    // 400 square pixels x (1/40)^2 = 0.25 square metres, which at density 1 is the mass.
    float fromDensity = 20.0f * 20.0f * kMetresPerPixel * kMetresPerPixel;
    EXPECT_NEAR(body->getMass(), fromDensity, 1e-5f) << "mass 5 has no effect at start";
    body->setMass(5.0f);
    EXPECT_FLOAT_EQ(body->getMass(), 5.0f);
    // Dropping the mass to 0 turns a running dynamic body static at once, without a rebuild.
    body->setMass(0.0f);
    EXPECT_EQ(body->getBody()->GetType(), b2_staticBody);
}

// Box2D's inertia about the centre is the one about the origin less mass x
// offset^2; a mass larger than the one that inertia came from must not turn it negative.
TEST(CoBody, SetMassKeepsAPositiveInertiaAboutTheCentre) {
    BodyLevel level;
    level.world().setGravity(Vec2(0.0f, 0.0f));
    StrongPtr<ShapeConvexPoly> offCentre(new ShapeConvexPoly);  // a 20 px box centred 1 m right of the origin
    offCentre->setVertices({{30.0f, -10.0f}, {50.0f, -10.0f}, {50.0f, 10.0f}, {30.0f, 10.0f}});
    offCentre->rebuild();
    BodyLevel::Spec spec;
    spec.shape = StrongPtr<Shape>(offCentre.get());
    GameObject* o = level.add(spec);
    b2Body* body = bodyOf(o)->getBody();
    // The body's own inertia: the value about the origin less the share of the offset. This is
    // what has to stay positive for a torque to turn the body the way it pushes.
    auto central = [body] { return body->GetInertia() - body->GetMass() * body->GetLocalCenter().LengthSquared(); };
    const float before = central();
    ASSERT_GT(before, 0.0f);

    bodyOf(o)->setMass(5.0f);
    EXPECT_FLOAT_EQ(body->GetMass(), 5.0f);
    EXPECT_NEAR(body->GetLocalCenter().x, 1.0f, 1e-5f);
    // At first the inertia is about 0.0104 about the centre and 0.2604 about the origin. Mass 5 at
    // 1 m would take 5 from that and leave it negative, so the central part is scaled by 5 / 0.25
    // = 20 instead, to about 0.208.
    EXPECT_NEAR(central(), before * 5.0f / 0.25f, 1e-4f) << "its own inertia, scaled to the new mass";
    // A torque turns it the way it pushes.
    body->ApplyTorque(1.0f, true);
    level.frames(1);
    EXPECT_GT(body->GetAngularVelocity(), 0.0f);

    // A mass that leaves the inertia positive takes it as it stands.
    const float aboutOrigin = body->GetInertia();
    // The inertia about the origin is now about 5.208. Mass 4 takes only 4 of it, which leaves
    // 1.208, so the value can stay as it is.
    bodyOf(o)->setMass(4.0f);
    EXPECT_NEAR(body->GetInertia(), aboutOrigin, 1e-4f);
    // So does an inertia set directly, unless it is below the offset's share.
    const float kept = central();
    // The value set is about the origin. 0.5 is less than the offset's share of 4 x 1^2 = 4, so
    // the inertia about the centre stays as it was.
    bodyOf(o)->setInertia(0.5f);
    EXPECT_NEAR(central(), kept, 1e-4f);
    // The offset's share of 4 is included, so exactly kept + 0.125 remains about the centre.
    bodyOf(o)->setInertia(kept + 4.0f + 0.125f);
    EXPECT_NEAR(central(), kept + 0.125f, 1e-4f);
}

// A shape that makes no fixture still gets its body, so joints, welds and the
// placement sync go on working; being massless, it is static.
TEST(CoBody, AShapeWithoutFixturesStillGetsAStaticBody) {
    // The vertices run the opposite way round from the other polygons in these tests. With
    // square(0) in the loop below, the two shapes fail to make a fixture for different reasons:
    // winding and lack of area.
    StrongPtr<ShapeConvexPoly> clockwise(new ShapeConvexPoly);
    clockwise->setVertices({{-10.0f, -10.0f}, {-10.0f, 10.0f}, {10.0f, 10.0f}, {10.0f, -10.0f}});
    clockwise->rebuild();
    for (const StrongPtr<Shape>& shape : {StrongPtr<Shape>(clockwise.get()), square(0.0f)}) {
        BodyLevel level;
        BodyLevel::Spec spec;
        spec.shape = shape;
        ErrorCapture errors;
        GameObject* o = level.add(spec);
        b2Body* body = bodyOf(o)->getBody();
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(body->GetFixtureList(), nullptr);
        EXPECT_EQ(body->GetType(), b2_staticBody);
        // Unlike a null shape, a shape that yields no fixture is not treated as an error.
        EXPECT_TRUE(errors.errors().empty());
        o->co<CoPlacement>()->setTransform(Mat3::translation(Vec2(80.0f, 40.0f)));
        EXPECT_NEAR(body->GetPosition().x, 2.0f, 1e-5f);
        EXPECT_NEAR(body->GetPosition().y, 1.0f, 1e-5f);
    }
}

TEST(CoBody, MirroredPlacementMirrorsThePolygonsNotTheBody) {
    BodyLevel level;
    StrongPtr<ShapeConvexPoly> wedge(new ShapeConvexPoly);  // extends to the right of the origin
    wedge->setVertices({{0, 0}, {40, 0}, {0, 20}});
    wedge->rebuild();
    BodyLevel::Spec spec;
    spec.shape = StrongPtr<Shape>(wedge.get());
    spec.transform = Mat3::scale(Vec2(-1.0f, 1.0f));
    GameObject* o = level.add(spec, [](CoBody& b) { b.m_gravityEffected = false; });

    b2Body* body = bodyOf(o)->getBody();
    // A Box2D transform holds only a position and a rotation, so the mirror must go into the
    // vertices. Were it read as a rotation, the body could stand turned by half a circle.
    EXPECT_NEAR(body->GetAngle(), 0.0f, 1e-6f);
    auto* poly = static_cast<b2PolygonShape*>(body->GetFixtureList()->GetShape());
    float minX = 0.0f;
    for (int i = 0; i < poly->m_count; ++i) minX = std::min(minX, poly->m_vertices[i].x);
    // The wedge reached 40 pixels = 1 m to the right, so its leftmost vertex is now at -1 m.
    EXPECT_NEAR(minX, -40.0f * kMetresPerPixel, 1e-6f) << "the wedge now extends to the left";

    level.frames(1);
    EXPECT_TRUE(o->co<CoPlacement>()->getTransform().isMirrored()) << "the placement keeps its mirror";
}

TEST(CoBody, VelocityOnAStaticBodyMakesItKinematicAndMovesFromTheSecondCall) {
    BodyLevel level;
    BodyLevel::Spec spec;
    spec.density = 0.0f;
    GameObject* o = level.add(spec);
    CoBody* body = bodyOf(o);

    // The first call only changes the type; its velocity is not taken over, so the object stays
    // where it is for the next 60 frames.
    body->setLinearVelocity(Vec2(100.0f, 0.0f));
    EXPECT_EQ(body->getBody()->GetType(), b2_kinematicBody);
    level.frames(60);
    EXPECT_EQ(placed(o).x(), 0.0f);

    body->setLinearVelocity(Vec2(100.0f, 0.0f));
    level.frames(60);
    // 60 frames write the results of 59 steps, so about 100 x 59 / 60 = 98.3 pixels, which is why
    // the tolerance is 2.
    EXPECT_NEAR(placed(o).x(), 100.0f, 2.0f);
}

TEST(CoBody, LinearVelocityIsTheStoredOneBeforeStartAndAfterKill) {
    BodyLevel level;
    GameObject* o = level.add({}, [](CoBody& b) {
        b.setLinearVelocity(Vec2(30.0f, 0.0f));
        EXPECT_EQ(b.getLinearVelocity().x(), 30.0f);
    });
    CoBody* body = bodyOf(o);
    EXPECT_NEAR(body->getLinearVelocity().x(), 30.0f, 1e-3f) << "applied at start";
    // Set in the engine directly, past the component: 2 m/s reads as 80 pixels per second, so a
    // living body is asked and not the stored value.
    body->getBody()->SetLinearVelocity(b2Vec2(2.0f, 0.0f));
    EXPECT_NEAR(body->getLinearVelocity().x(), 80.0f, 1e-3f);
    o->kill();
    EXPECT_EQ(body->getBody(), nullptr);
    // Without a body the stored 30 comes back, not the 80 the body last had. The velocity at a
    // point has no stored value to fall back on and is zero.
    EXPECT_EQ(body->getLinearVelocity().x(), 30.0f);
    EXPECT_EQ(body->getVelocityAtPoint(Vec2(5.0f, 5.0f)), Vec2(0.0f, 0.0f));
}

TEST(CoBody, FamilyNearestTheRootGivesBothGroups) {
    BodyLevel level;
    auto family = [](GameObject* o, int group) {
        auto* f = new CoFilterGroupFamily;
        f->m_filterGroup = group;
        o->setComponent(CoFilterGroupFamily::typeName(), f);
    };
    StrongPtr<GameObject> root(new GameObject), ship(new GameObject);
    family(root.get(), 3);
    ship->setParent(root.get());
    root->addChild(ship.get());
    family(ship.get(), 5);
    BodyLevel::Spec spec;
    spec.parent = ship.get();
    GameObject* piece = level.add(spec, [](CoBody& b) { b.m_filterGroup = 9; });
    // add() left this to the test because the object has a parent. Start makes the fixtures, so
    // the family components above must be in place by now.
    piece->start();

    b2Filter filter = bodyOf(piece)->getBody()->GetFixtureList()->GetFilterData();
    // Neither the nearer family's 5 nor the body's own 9 counts once a family further up gives 3.
    EXPECT_EQ(filter.groupIndex, 3);
    EXPECT_EQ(filter.groupIndex2, 3);
}

TEST(CoBody, NoRotationIgnoresTorqueAndOffCentreImpulses) {
    BodyLevel level;
    GameObject* o = level.add({}, [](CoBody& b) {
        b.m_noRotation = true;
        b.m_gravityEffected = false;
    });
    CoBody* body = bodyOf(o);
    // The impulse points along y and acts 10 pixels to the side of the centre, so it would spin a
    // body that is free to turn.
    body->applyImpulse(Vec2(10.0f, 10.0f), Vec2(0.0f, 50.0f));
    body->getBody()->ApplyTorque(100.0f, true);
    level.frames(10);
    EXPECT_EQ(body->getBody()->GetAngle(), 0.0f);
    EXPECT_GT(body->getLinearVelocity().y(), 0.0f) << "the impulse still moves it";
}

TEST(CoBody, CallbacksReportBeginAndEndByCategories) {
    BodyLevel level;
    level.addFloor();
    GameObject* box = level.add({});
    std::vector<std::string> log;
    StrongPtr<GameObject> keep(box);
    StrongPtr<CollisionCallback> groundOnly(new CollisionCallback(
        bodyOf(box)->collisions(), kShip, kGround, keep,
        [&](GameObject*, const CollisionContact* c) { log.push_back(c && c->pointCount > 0 ? "begin" : "begin?"); },
        [&](GameObject*, const CollisionContact*) { log.push_back("end"); }));
    // The scene holds no second ship, so a "ship" entry in the log would mean that the category of
    // the other side is ignored.
    StrongPtr<CollisionCallback> shipOnly(
        new CollisionCallback(bodyOf(box)->collisions(), kShip, kShip, keep,
                              [&](GameObject*, const CollisionContact*) { log.push_back("ship"); }));

    level.frames(120);
    EXPECT_EQ(log, std::vector<std::string>{"begin"}) << "one begin while resting";

    // Negative y is up: the box leaves the floor at about 33 pixels a step, and five frames are
    // ample for the touch to end.
    bodyOf(box)->setLinearVelocity(Vec2(0.0f, -2000.0f));
    level.frames(5);
    EXPECT_EQ(log, (std::vector<std::string>{"begin", "end"}));
    EXPECT_EQ(bodyOf(box)->touchingObjects().size(), 0u);
}

TEST(CoBody, KillDestroysTheBodyAndSilencesItsCallbacks) {
    BodyLevel level;
    GameObject* floor = level.addFloor();
    GameObject* box = level.add({});
    int begins = 0;
    // Full masks on both sides let everything through, so this callback does not filter the touch
    // by category.
    StrongPtr<CollisionCallback> cb(new CollisionCallback(bodyOf(floor)->collisions(), 0xFFFFFFFFu, 0xFFFFFFFFu,
                                                          StrongPtr<GameObject>(floor),
                                                          [&](GameObject*, const CollisionContact*) { ++begins; }));
    level.frames(120);
    EXPECT_EQ(begins, 1);
    ASSERT_EQ(bodyOf(floor)->touchingObjects(), std::vector<GameObject*>{box});
    int bodies = level.world().getWorld()->GetBodyCount();

    // The box dies while it touches the floor. Its Box2D body goes at once, not at the next step,
    // and the floor must not keep a pointer to the dead object among those it touches.
    box->kill();
    EXPECT_EQ(level.world().getWorld()->GetBodyCount(), bodies - 1);
    level.frames(5);
    EXPECT_TRUE(bodyOf(floor)->touchingObjects().empty());

    floor->kill();
    EXPECT_TRUE(bodyOf(floor)->collisions().empty()) << "a dead body lets its callbacks go";
}

TEST(CoBody, CircleQueryFindsShapesReachingIntoTheCircle) {
    BodyLevel level;
    GameObject* inside = level.add(ghost(Vec2(0, 0), square(10)), floating(1));
    // 60 - 10 = 50 is exactly the radius, so this one checks that a shape just reaching the circle
    // counts.
    GameObject* onEdge = level.add(ghost(Vec2(60, 0), square(10)), floating(1));  // nearest point (50, 0)
    level.add(ghost(Vec2(0, 80), square(10)), floating(1));                       // nearest point 70 away
    GameObject* ungrouped = level.add(ghost(Vec2(-30, 0), square(10)), floating(0));

    std::vector<WoPhysical::CircleHit> hits;
    // None of the objects is in group 100, so none is passed over. The loop below looks hits up by
    // object because their order is not part of this check.
    level.world().queryCircle(Vec2(0, 0), 50.0f, 100, hits);
    ASSERT_EQ(hits.size(), 3u);
    for (const auto& hit : hits) {
        if (hit.object == inside)
            EXPECT_EQ(hit.point, Vec2(0, 0)) << "a containing shape gives the centre";
        else if (hit.object == onEdge)
            EXPECT_EQ(hit.point, Vec2(50, 0));
        else
            EXPECT_EQ(hit.object, ungrouped);
    }

    hits.clear();
    level.world().queryCircle(Vec2(0, 0), 50.0f, 0, hits);
    EXPECT_EQ(hits.size(), 2u) << "skip group 0 passes over ungrouped objects";
    for (const auto& hit : hits) EXPECT_NE(hit.object, ungrouped);
}

// A filtered circle query keeps the plain one's hits of the objects it
// counts, in the same order and at the same points, and no others.
TEST(CoBody, AFilteredCircleQueryKeepsTheCountedHitsInOrder) {
    BodyLevel level;
    std::vector<GameObject*> objects;
    for (int i = 0; i < 6; ++i)
        objects.push_back(level.add(ghost(Vec2(-50.0f + 20.0f * float(i), 5.0f), square(8)), floating(1)));
    std::vector<WoPhysical::CircleHit> all;
    level.world().queryCircle(Vec2(0, 0), 45.0f, 1, all);
    ASSERT_GE(all.size(), 4u);
    // Every other object found is passed over.
    std::vector<GameObject*> counted;
    // Picks hits 0, 2, 4 and so on, which is why kept[i] is compared with all[2 * i] below. This
    // needs each object to appear once in the result, and each has a single box.
    for (size_t i = 0; i < all.size(); i += 2) counted.push_back(all[i].object);
    auto counts = [&counted](GameObject* object) {
        return std::find(counted.begin(), counted.end(), object) != counted.end();
    };
    std::vector<WoPhysical::CircleHit> kept;
    level.world().queryCircleOf(Vec2(0, 0), 45.0f, 1, counts, kept);
    ASSERT_EQ(kept.size(), counted.size());
    for (size_t i = 0; i < kept.size(); ++i) {
        EXPECT_EQ(kept[i].object, all[2 * i].object);
        EXPECT_EQ(kept[i].point, all[2 * i].point);
    }
}

TEST(CoBody, OverlappingObjectsNeedsExactOverlapAndAGroup) {
    BodyLevel level;
    GameObject* self = level.add(ghost(Vec2(0, 0), disc(20)), floating(1));
    // The centres are 30 apart and the radii add up to 40, so the discs overlap. At (34, 34) the
    // distance is about 48, more than 40, while the bounding boxes still overlap because 34 is
    // less than 40.
    GameObject* overlapping = level.add(ghost(Vec2(30, 0), disc(20)), floating(1));
    level.add(ghost(Vec2(34, 34), disc(20)), floating(1));  // boxes overlap, discs do not
    level.add(ghost(Vec2(0, 30), disc(20)), floating(0));   // overlaps, but in no group

    std::vector<GameObject*> out;
    bodyOf(self)->overlappingObjects(out);
    EXPECT_EQ(out, std::vector<GameObject*>{overlapping});
}

TEST(CoBody, CallbackOnAnObjectSubscribesToItsBody) {
    BodyLevel level;
    level.addFloor();
    GameObject* box = level.add({});
    int begins = 0;
    StrongPtr<CollisionCallback> cb(new CollisionCallback(box, kShip, kGround, StrongPtr<GameObject>(box),
                                                          [&](GameObject*, const CollisionContact*) { ++begins; }));
    EXPECT_EQ(bodyOf(box)->collisions().callbacks().size(), 1u);
    level.frames(120);
    EXPECT_EQ(begins, 1);

    StrongPtr<GameObject> bodiless(new GameObject);
    ErrorCapture errors;
    // This constructor looks the body up on the object. Where there is none the error is reported,
    // and the callback is still made but has nothing to subscribe to.
    StrongPtr<CollisionCallback> lost(new CollisionCallback(bodiless.get(), kShip, kGround, bodiless));
    EXPECT_TRUE(errors.saw("Requested missing component"));
}

TEST(CoBody, RequestedRebuildRemakesFixturesAtTheNextStepEvenWhenDisabled) {
    BodyLevel level;
    GameObject* o = level.add({}, [](CoBody& b) { b.m_gravityEffected = false; });
    CoBody* body = bodyOf(o);
    float smallMass = body->getMass();
    o->co<CoShapeSource>()->setShape(square(20.0f));
    // The second request, made before the step, must not queue a second rebuild; the fixture count
    // below would show one that adds fixtures twice.
    body->requestRebuild();
    body->requestRebuild();
    EXPECT_FLOAT_EQ(body->getMass(), smallMass) << "nothing happens before the step";

    // step() carries out waiting rebuilds even when the world is disabled, so a paused level still
    // takes over changed shapes.
    level.world().m_enabled = false;
    level.world().step(kDt);
    // Twice the side gives four times the area, and so four times the mass.
    EXPECT_FLOAT_EQ(body->getMass(), 4.0f * smallMass);
    int fixtures = 0;
    for (b2Fixture* f = body->getBody()->GetFixtureList(); f; f = f->GetNext()) ++fixtures;
    EXPECT_EQ(fixtures, 1) << "rebuilt once, not once per request";
    EXPECT_EQ(body->getBody()->GetPosition().y, 0.0f) << "the disabled world did not step";
}

TEST(CoBody, ARebuiltSharedBodyWeighsWhatItsMembersShapesGive) {
    BodyLevel level;
    // The members differ in shape, density and place, so each change below shifts the centre of
    // mass, which is how the loop can tell that a rebuild took place.
    auto member = [&](Vec2 at, StrongPtr<Shape> shape, float density) {
        BodyLevel::Spec spec;
        spec.position = at;
        spec.shape = shape;
        spec.density = density;
        return level.add(spec, [](CoBody& b) { b.m_gravityEffected = false; });
    };
    GameObject* hull = member({0.0f, 0.0f}, square(10.0f), 1.0f);
    GameObject* wing = member({30.0f, 5.0f}, testBox(5.0f, 15.0f), 2.0f);
    GameObject* pod = member({-20.0f, 10.0f}, disc(6.0f), 0.5f);
    GameObject* tail = member({0.0f, 25.0f}, testBox(12.0f, 3.0f), 1.5f);
    for (GameObject* o : {wing, pod, tail}) bodyOf(o)->attachToBody(bodyOf(hull)->getBody());
    bodyOf(hull)->setAngularVelocity(0.5f);
    // The body's last member is the one that rebuilds it.
    auto rebuild = [&] { bodyOf(hull)->membership().m_members->last()->requestRebuild(); };

    // The changes build on one another and run in this order on the same body. The wing leaves
    // last because an earlier step still uses it.
    const std::vector<std::pair<std::string, std::function<void()>>> changes = {
        {"members join", [] {}},
        {"a member's shape changes",
         [&] {
             wing->co<CoShapeSource>()->setShape(testBox(8.0f, 4.0f));
             rebuild();
         }},
        {"a member moves on the body",
         [&] { pod->co<CoPlacement>()->setTransform(Mat3::translation(Vec2(-25.0f, -10.0f))); }},
        {"a member's density changes",
         [&] {
             hull->co<CoShapeSource>()->setDensity(3.0f);
             rebuild();
         }},
        {"a member leaves", [&] { wing->kill(); }},
    };
    // Starts at the centre of the hull alone, so that the first pass already proves that the
    // joining members changed the body.
    b2Vec2 before(0.0f, 0.0f);
    for (const auto& [what, change] : changes) {
        SCOPED_TRACE(what);
        change();
        level.world().step(kDt);
        b2Body* body = bodyOf(hull)->getBody();
        ASSERT_EQ(body, bodyOf(tail)->getBody());
        EXPECT_NE(body->GetLocalCenter(), before) << "the body was rebuilt";
        before = body->GetLocalCenter();
        const MassFromShapes expected = massFromShapes(*body);
        // The comparisons are exact, not within a tolerance: the body's numbers must match what
        // massFromShapes() gets from the fixtures as they stand.
        EXPECT_EQ(body->GetMass(), expected.mass);
        EXPECT_EQ(body->GetLocalCenter().x, expected.center.x);
        EXPECT_EQ(body->GetLocalCenter().y, expected.center.y);
        EXPECT_EQ(body->GetInertia(), expected.inertia);
    }
}

// A shared body is rebuilt whenever one of its members changes, and the
// members that stayed as they were make their fixtures from the engine shapes
// they kept. Two levels go through the same changes; in the second every
// member's shape is replaced by a copy before each step, so that everything
// is converted afresh there. Both bodies must hold the same fixtures, in the
// same order, to the bit.
TEST(CoBody, RebuiltMembersFixturesAreTheOnesAFreshConversionGives) {
    struct Ship {
        BodyLevel level;
        std::vector<GameObject*> parts;  // hull, wing, pod, tail, fin (mirrored)

        Ship() {
            auto member = [&](Vec2 at, StrongPtr<Shape> shape, Mat3 transform = Mat3::identity()) {
                BodyLevel::Spec spec;
                spec.position = at;
                spec.shape = shape;
                spec.transform = transform;
                return level.add(spec, [](CoBody& b) { b.m_gravityEffected = false; });
            };
            parts = {member({0.0f, 0.0f}, square(10.0f)), member({30.0f, 5.0f}, testBox(5.0f, 15.0f)),
                     member({-20.0f, 10.0f}, disc(6.0f)),
                     member({0.0f, 25.0f}, testBox(12.0f, 3.0f), Mat3::rotation(0.3f)),
                     member({15.0f, -20.0f}, testBox(4.0f, 9.0f), Mat3::scale(Vec2(-1.0f, 1.0f)))};
            // The hull keeps its own body and the others move onto it. The rebuild this asks for
            // waits for the first step in the loop below.
            for (size_t i = 1; i < parts.size(); ++i) bodyOf(parts[i])->attachToBody(bodyOf(parts[0])->getBody());
            bodyOf(parts[0])->setAngularVelocity(0.5f);
        }
        void rebuild() { bodyOf(parts[0])->membership().m_members->last()->requestRebuild(); }
        void freshShapes() {
            for (GameObject* o : parts) {
                CoShapeSource* source = o->co<CoShapeSource>();
                // A clone has the same values but is another object, so nothing kept for the old
                // shape can be used again. Dead members stay in `parts` to keep the indices
                // steady, and are passed over here.
                if (!o->isDead()) source->setShape(source->getShape()->clone());
            }
        }
        // The fixtures' members, by their index in `parts`, head first.
        size_t partOf(b2Fixture* f) const {
            // An object that is not in the list gives parts.size(), so a stray fixture shows up as
            // an index beyond the last member.
            return size_t(std::find(parts.begin(), parts.end(), fixtureObject(f)) - parts.begin());
        }
    };
    Ship kept;
    Ship fresh;

    const std::vector<std::pair<std::string, std::function<void(Ship&)>>> changes = {
        {"members join", [](Ship&) {}},
        {"a rebuild with nothing changed", [](Ship& s) { s.rebuild(); }},
        {"a member moves on the body",
         [](Ship& s) { s.parts[2]->co<CoPlacement>()->setTransform(Mat3::translation(Vec2(-25.0f, -10.0f))); }},
        {"a member's shape is replaced",
         [](Ship& s) {
             s.parts[1]->co<CoShapeSource>()->setShape(testBox(8.0f, 4.0f));
             s.rebuild();
         }},
        {"a member leaves", [](Ship& s) { s.parts[1]->kill(); }},
        {"another rebuild with nothing changed", [](Ship& s) { s.rebuild(); }},
    };
    for (const auto& [what, change] : changes) {
        SCOPED_TRACE(what);
        change(kept);
        change(fresh);
        // Has to come after the change, which may itself set a shape, and before the step, which
        // does the rebuild.
        fresh.freshShapes();
        kept.level.world().step(kDt);
        fresh.level.world().step(kDt);

        b2Fixture* a = bodyOf(kept.parts[0])->getBody()->GetFixtureList();
        b2Fixture* b = bodyOf(fresh.parts[0])->getBody()->GetFixtureList();
        int count = 0;
        // Walks both lists in step, so a difference in order counts as a failure too. Box2D may
        // process contacts in an order that depends on its fixtures, so equal sets alone would not
        // be enough.
        for (; a && b; a = a->GetNext(), b = b->GetNext(), ++count) {
            SCOPED_TRACE(count);
            EXPECT_EQ(kept.partOf(a), fresh.partOf(b));
            EXPECT_EQ(a->GetDensity(), b->GetDensity());
            ASSERT_EQ(a->GetType(), b->GetType());
            EXPECT_EQ(a->GetShape()->m_radius, b->GetShape()->m_radius);
            if (a->GetType() == b2Shape::e_circle) {
                const auto* ca = static_cast<const b2CircleShape*>(a->GetShape());
                const auto* cb = static_cast<const b2CircleShape*>(b->GetShape());
                EXPECT_EQ(ca->m_p, cb->m_p);
                // A circle has no vertices or normals; its radius was compared above and its
                // centre just now.
                continue;
            }
            const auto* pa = static_cast<const b2PolygonShape*>(a->GetShape());
            const auto* pb = static_cast<const b2PolygonShape*>(b->GetShape());
            ASSERT_EQ(pa->m_count, pb->m_count);
            EXPECT_EQ(pa->m_centroid, pb->m_centroid);
            for (int i = 0; i < pa->m_count; ++i) {
                EXPECT_EQ(pa->m_vertices[i], pb->m_vertices[i]);
                EXPECT_EQ(pa->m_normals[i], pb->m_normals[i]);
            }
        }
        // The loop ends as soon as either list does. Both being null proves that the lists have
        // the same length.
        EXPECT_EQ(a, nullptr);
        EXPECT_EQ(b, nullptr);
        EXPECT_GE(count, 4);
        const b2Body* bodyA = bodyOf(kept.parts[0])->getBody();
        const b2Body* bodyB = bodyOf(fresh.parts[0])->getBody();
        EXPECT_EQ(bodyA->GetLocalCenter(), bodyB->GetLocalCenter());
        // The velocity is compared as well because a shifted centre of mass changes it on a
        // turning body.
        EXPECT_EQ(bodyA->GetLinearVelocity(), bodyB->GetLinearVelocity());
    }
}

TEST(CoBody, RebuildOfADeadObjectIsSkipped) {
    BodyLevel level;
    GameObject* o = level.add({});
    bodyOf(o)->requestRebuild();
    // The request is still waiting when the object dies, so the step has to notice this and must
    // not make a body for it.
    o->kill();
    level.world().step(kDt);
    EXPECT_EQ(bodyOf(o)->getBody(), nullptr);
}

// A component acting inside the world step, as springs do.
class CoPusher : public ComponentT<CoPusher>, public PhysicsStepListener {
public:
    static constexpr const char* className = "CoPusher";
    struct MyDef : ComponentDefT<CoPusher> {
        MyDef() {}
    };
    void start(int) override { joinPhysicsStep(*this); }
    void physicsStep() override {
        ++m_steps;
        b2Body* body = getOwner()->co<CoBody>()->getBody();
        // Force = mass x 60 gives 60 m/s^2 whatever the body weighs, so the expected speed does
        // not depend on the shape.
        body->ApplyForceToCenter(b2Vec2(body->GetMass() * 60.0f, 0.0f), true);
    }
    int m_steps = 0;
};

TEST(CoBody, PhysicsHookRunsInsideEachStepUntilTheObjectDies) {
    BodyLevel level;
    GameObject* o = level.add({}, [](CoBody& b) { b.m_gravityEffected = false; });
    auto* pusher = new CoPusher;
    o->setComponent(CoPusher::typeName(), pusher);
    // add() has already started the object, so a component that is set afterwards has to be
    // started by hand.
    pusher->start(2);

    level.frames(1);
    EXPECT_EQ(pusher->m_steps, 1);
    // 60 m/s^2 over one step of 1/60 s is 1 m/s, or 40 pixels per second. A force applied only
    // after the step would leave the speed at 0 here.
    EXPECT_NEAR(bodyOf(o)->getLinearVelocity().x(), 60.0f * kDt * kPixelsPerMetre, 1e-3f)
        << "the force acted in the same step";
    o->kill();
    level.frames(1);
    // physicsStep() uses the body without a check, and kill() sets it to null, so a dead object's
    // listener must not be called again.
    EXPECT_EQ(pusher->m_steps, 1);
}

struct BadCase {
    std::string name;
    // Changes one thing in an otherwise good default spec, so the reported error can be put down
    // to that change.
    std::function<void(BodyLevel::Spec&)> spoil;
    std::string error;
};

class CoBodyBadInput : public ::testing::TestWithParam<BadCase> {};

TEST_P(CoBodyBadInput, IsReportedAndMakesNoBody) {
    const BadCase& tc = GetParam();
    BodyLevel level;
    level.addFloor();
    // Counted with the floor in place but before the bad object, so a body left over in the engine
    // would show.
    int bodies = level.world().getWorld()->GetBodyCount();
    BodyLevel::Spec spec;
    tc.spoil(spec);
    // Must exist before add(), because the error is raised while the object starts.
    ErrorCapture errors;
    GameObject* o = level.add(spec);
    EXPECT_TRUE(errors.saw(tc.error)) << tc.error;
    EXPECT_EQ(bodyOf(o)->getBody(), nullptr);
    EXPECT_EQ(level.world().getWorld()->GetBodyCount(), bodies);
    level.frames(3);  // the world and the object stay usable
    o->co<CoPlacement>()->setTransform(Mat3::identity());
    o->kill();
}

// The position that is not a number is refused at start here, so no body is made at all; a body
// that already exists merely stays where it is.
INSTANTIATE_TEST_SUITE_P(CoBody, CoBodyBadInput,
                         ::testing::Values(BadCase{"NoShape", [](BodyLevel::Spec& s) { s.shape = StrongPtr<Shape>(); },
                                                   "has no shape"},
                                           BadCase{"NotANumberPosition",
                                                   [](BodyLevel::Spec& s) {
                                                       s.position = Vec2(std::numeric_limits<float>::quiet_NaN(), 0.0f);
                                                   },
                                                   "not a finite transform"}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
