// The game's changes to Box2D, checked on the engine directly (metres, no game objects).
#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <tuple>
#include <vector>
#include "TestClock.h"
#include "physics/MassFromShapes.h"

namespace {

// One box for EngineWorld::addBox. The defaults give a dynamic 1 m by 1 m box which, at addBox's
// density of 1, has mass 1. Category and mask are both 1, so two default boxes accept each other,
// and group 0 means no group. Tests change just the fields they are about.
struct BoxSpec {
    b2BodyType type = b2_dynamicBody;
    b2Vec2 pos{0.0f, 0.0f};
    b2Vec2 halfSize{0.5f, 0.5f};
    uint32 category = 1;
    uint32 mask = 1;
    int16 group = 0;
    int16 group2 = 0;
    bool sensor = false;
    float friction = 0.5f;
};

// A world with y down (as the game uses it), no masks set, and a hook that runs
// whatever the current test puts into `hook`.
struct EngineWorld {
    b2World world{b2Vec2(0.0f, 10.0f)};
    std::function<void()> hook;

    // The world keeps this object's address as the hook's user pointer, so an EngineWorld must
    // stay where it was constructed. The lambda captures nothing because it is passed along with a
    // separate user pointer. It reads `hook` anew at each call, so a test can swap the function
    // between steps.
    EngineWorld() {
        world.SetStepHook(
            [](void* user) {
                auto* self = static_cast<EngineWorld*>(user);
                // Calling an empty std::function throws, and most tests never set one.
                if (self->hook) self->hook();
            },
            this);
    }

    // Shape and definition may live on the stack, since Box2D clones the shape when the fixture is
    // made. Density is set for static boxes too: it gives them no mass while static, but a box
    // later switched to dynamic by SetType gets its mass from it.
    b2Body* addBox(const BoxSpec& spec) {
        b2BodyDef bd;
        bd.type = spec.type;
        bd.position = spec.pos;
        b2Body* body = world.CreateBody(&bd);
        b2PolygonShape shape;
        shape.SetAsBox(spec.halfSize.x, spec.halfSize.y);
        b2FixtureDef fd;
        fd.shape = &shape;
        fd.density = 1.0f;
        fd.friction = spec.friction;
        fd.isSensor = spec.sensor;
        fd.filter.categoryBits = spec.category;
        fd.filter.maskBits = spec.mask;
        fd.filter.groupIndex = spec.group;
        fd.filter.groupIndex2 = spec.group2;
        body->CreateFixture(&fd);
        return body;
    }

    // With y down, the floor's centre at y = 1 and half height 0.5 put its upper face at y = 0.5.
    // A default box, half height 0.5, therefore rests with its centre at y = 0, which the tests
    // use as the resting height. The floor spans x from -20 to 20 and keeps category 1.
    b2Body* addFloor(float friction = 0.5f, uint32 mask = 1) {
        BoxSpec floor;
        floor.mask = mask;
        floor.type = b2_staticBody;
        floor.pos = b2Vec2(0.0f, 1.0f);
        floor.halfSize = b2Vec2(20.0f, 0.5f);
        floor.friction = friction;
        return addBox(floor);
    }

    void steps(int n, float dt = kDt) {
        for (int i = 0; i < n; ++i) world.Step(dt, 8, 3);
    }

    // Returns the contact whichever of the two bodies holds fixture A, or null if there is none. A
    // contact may exist while the shapes do not touch yet, so callers that need touching must ask
    // IsTouching as well. With one fixture on each body, as addBox makes them, the first match is
    // the only one.
    b2Contact* contactBetween(b2Body* a, b2Body* b) {
        for (b2Contact* c = world.GetContactList(); c; c = c->GetNext()) {
            b2Body* ca = c->GetFixtureA()->GetBody();
            b2Body* cb = c->GetFixtureB()->GetBody();
            if ((ca == a && cb == b) || (ca == b && cb == a)) return c;
        }
        return nullptr;
    }
};

// Counts begin-of-touching reports.
struct BeginCounter : b2ContactListener {
    int begins = 0;
    void BeginContact(b2Contact*) override { ++begins; }
};

TEST(EngineChanges, ContinuousCollisionIsOffAndMasksStartEmpty) {
    b2World world(b2Vec2(0.0f, 10.0f));
    EXPECT_FALSE(world.GetContinuousPhysics());
    EXPECT_EQ(world.GetPhysicalBits(), 0u);
    EXPECT_EQ(world.GetFilterGroupExcludeBits(), 0u);
    EXPECT_EQ(world.GetFilterGroupExcludeBits2(), 0u);
    EXPECT_EQ(world.GetFilterGroupIncludeBits(), 0u);
    b2Filter filter;
    EXPECT_EQ(filter.categoryBits, 1u);
    // The default mask covers the low 16 categories, although the fields hold 32 bits: a category
    // from bit 16 up meets a fixture only if that fixture's mask is widened.
    EXPECT_EQ(filter.maskBits, 0xFFFFu);
    EXPECT_EQ(filter.groupIndex2, 0);
}

// The boxes are 10 m apart and nothing lies below them, so gravity is the sole influence. Sixty
// steps of kDt at 10 m/s² bring the falling box to about 10 m/s. The floating one is compared
// exactly, because no term at all may be added to its velocity.
TEST(EngineChanges, BodyWithoutGravityKeepsItsVelocityWhileOthersFall) {
    EngineWorld w;
    BoxSpec left, right;
    left.pos = b2Vec2(-5.0f, -20.0f);
    right.pos = b2Vec2(5.0f, -20.0f);
    b2Body* floating = w.addBox(left);
    b2Body* falling = w.addBox(right);
    EXPECT_TRUE(floating->IsGravityEnabled());
    floating->SetGravityEnabled(false);
    floating->SetLinearVelocity(b2Vec2(1.0f, 0.0f));

    w.steps(60);

    EXPECT_EQ(floating->GetLinearVelocity().x, 1.0f);
    EXPECT_EQ(floating->GetLinearVelocity().y, 0.0f);
    EXPECT_NEAR(falling->GetLinearVelocity().y, 10.0f, 1e-3f);
}

// A box dropped onto a floor: does it report touching, and does it come to rest on it?
struct SolidCase {
    std::string name;
    // World-wide mask of the category bits that make a contact push. It does not decide whether a
    // contact exists; that depends on category and mask alone.
    uint32 physicalBits;
    uint32 floorMask;  // the floor's category is 1
    uint32 boxCategory, boxMask;
    bool boxSensorFlag;
    bool solid;
};

class SolidContacts : public ::testing::TestWithParam<SolidCase> {};

// The box starts with its lower face at y = -0.5, 1 m above the floor. After 120 steps, about 2 s,
// it has either settled at y = 0 or fallen some 20 m, so the limit of 3 separates the outcomes
// clearly. Touching must be reported in both, as a contact that does not push still calls the
// listener.
TEST_P(SolidContacts, PhysicalBitsDecideWhetherBodiesPushApart) {
    const SolidCase& tc = GetParam();
    EngineWorld w;
    BeginCounter begins;
    w.world.SetContactListener(&begins);
    // Set before the bodies exist, so no contact is ever made under another mask.
    w.world.SetPhysicalBits(tc.physicalBits);
    b2Body* floor = w.addFloor(0.5f, tc.floorMask);
    BoxSpec spec;
    spec.pos = b2Vec2(0.0f, -1.0f);
    spec.category = tc.boxCategory;
    spec.mask = tc.boxMask;
    spec.sensor = tc.boxSensorFlag;
    b2Body* box = w.addBox(spec);

    w.steps(120);

    EXPECT_GE(begins.begins, 1) << "touching is reported either way";
    if (tc.solid) {
        EXPECT_NEAR(box->GetPosition().y, 0.0f, 0.05f) << "box rests on the floor";
        b2Contact* c = w.contactBetween(box, floor);
        // A fatal assertion, because the next line dereferences the contact.
        ASSERT_NE(c, nullptr);
        EXPECT_TRUE(c->IsSolid());
    } else {
        EXPECT_GT(box->GetPosition().y, 3.0f) << "box fell through the floor";
    }
}

// The expectations fit one rule: for each direction, one side's category & the other's mask & the
// physical bits must be non-zero, and both directions must pass. PhysicalCategory gives 1 & 1 & 1
// = 1 both ways and is solid; OtherPhysicalCategory gives 1 & 1 & 2 = 0 and is not. In
// OneSidedPhysical, floor to box gives 1 & 1 & 1 = 1, but box to floor gives 2 & 3 & 1 = 0.
INSTANTIATE_TEST_SUITE_P(
    EngineChanges, SolidContacts,
    ::testing::Values(SolidCase{"NoMasksSet", 0, 1, 1, 1, false, false},
                      SolidCase{"PhysicalCategory", 1, 1, 1, 1, false, true},
                      SolidCase{"OtherPhysicalCategory", 2, 1, 1, 1, false, false},
                      SolidCase{"SensorFlagIgnoredWhenSolid", 1, 1, 1, 1, true, true},
                      // The floor meets the box through bit 1 only, the box meets the floor through
                      // bit 0: a contact exists, but only one side is physical.
                      SolidCase{"OneSidedPhysical", 1, 3, 2, 1, false, false},
                      SolidCase{"WideMaskStillNeedsPhysicalBit", 4, 1, 1, 0xFFFFFFFFu, false, false}),
    [](const auto& info) { return info.param.name; });

TEST(EngineChanges, TwoDroppedBoxesInAWorldWithoutMasksTouchButPassThrough) {
    EngineWorld w;
    BeginCounter begins;
    w.world.SetContactListener(&begins);
    BoxSpec lower, upper;
    lower.pos = b2Vec2(0.0f, 0.0f);
    upper.pos = b2Vec2(0.0f, -1.5f);
    b2Body* bottom = w.addBox(lower);
    b2Body* top = w.addBox(upper);
    // The lower box stays at y = 0 as a fixed reference. The upper one starts 1.5 m above it and
    // falls about 5 m in 60 steps, ending near y = 3.6, well beyond the 1 m needed to have cleared
    // it.
    bottom->SetGravityEnabled(false);

    w.steps(60);

    EXPECT_GE(begins.begins, 1);
    EXPECT_GT(top->GetPosition().y, bottom->GetPosition().y + 1.0f) << "upper box passed the lower one";
}

// Two overlapping dynamic boxes: do they get a contact at all?
struct FilterCase {
    std::string name;
    uint32 category, mask;  // both boxes
    int16 groupA, groupB;
    int16 group2A, group2B;
    // Bits the world takes out of the category and mask match when the two fixtures share a
    // non-zero first group (exclude) or second group (exclude2).
    uint32 exclude, exclude2;
    bool contact;
};

class FilterGroups : public ::testing::TestWithParam<FilterCase> {};

// Shows that a group only subtracts bits. With category and mask 3 and exclude 1, a shared group
// leaves 3 & ~1 = 2, so the contact stays; with category and mask 1 it leaves 0 and there is none.
// The sign of the group has no meaning here, unlike in stock Box2D, where an equal negative group
// forbids and an equal positive one forces a collision.
TEST_P(FilterGroups, EqualGroupsOnlyRemoveTheWorldsExcludeBits) {
    const FilterCase& tc = GetParam();
    EngineWorld w;
    w.world.SetGravity(b2Vec2(0.0f, 0.0f));
    w.world.SetFilterGroupExcludeBits(tc.exclude);
    w.world.SetFilterGroupExcludeBits2(tc.exclude2);
    BoxSpec a, b;
    a.category = b.category = tc.category;
    a.mask = b.mask = tc.mask;
    a.group = tc.groupA;
    b.group = tc.groupB;
    a.group2 = tc.group2A;
    b.group2 = tc.group2B;
    // Half a metre apart, the 1 m boxes overlap by half, so a missing contact can come from
    // filtering alone.
    b.pos = b2Vec2(0.5f, 0.0f);
    b2Body* bodyA = w.addBox(a);
    b2Body* bodyB = w.addBox(b);

    // Contacts are made inside Step, so one step is needed before looking. With no gravity and no
    // physical bits the boxes stay where they are.
    w.steps(1);

    b2Contact* c = w.contactBetween(bodyA, bodyB);
    EXPECT_EQ(c != nullptr, tc.contact);
    if (c) {
        EXPECT_TRUE(c->IsTouching());
    }
}

INSTANTIATE_TEST_SUITE_P(
    EngineChanges, FilterGroups,
    ::testing::Values(FilterCase{"SameFirstGroupExcluded", 1, 1, 7, 7, 0, 0, 1, 0, false},
                      FilterCase{"DifferentFirstGroups", 1, 1, 7, 8, 0, 0, 1, 0, true},
                      FilterCase{"GroupZeroIsNoGroup", 1, 1, 0, 0, 0, 0, 1, 0, true},
                      FilterCase{"SameSecondGroupExcluded", 1, 1, 0, 0, 7, 7, 0, 1, false},
                      FilterCase{"SameSecondGroupOnlyFirstExcludeSet", 1, 1, 0, 0, 7, 7, 1, 0, true},
                      FilterCase{"ExcludeLeavesOtherCategories", 3, 3, 7, 7, 0, 0, 1, 0, true},
                      FilterCase{"NegativeGroupNeverForbids", 1, 1, -3, -3, 0, 0, 0, 0, true},
                      FilterCase{"PositiveGroupNeverForces", 1, 2, 5, 5, 0, 0, 0, 0, false},
                      FilterCase{"HighCategoryBits", 0x80000000u, 0x80000000u, 0, 0, 0, 0, 0, 0, true}),
    [](const auto& info) { return info.param.name; });

// Both boxes start in group 0, where the exclude bits do not apply, so the first step makes a
// contact. Moving both to group 4 leaves 1 & ~1 = 0 common bits, and the next step must drop the
// existing contact even though the boxes still overlap.
TEST(EngineChanges, ChangedFilterDataRefiltersExistingContacts) {
    EngineWorld w;
    w.world.SetGravity(b2Vec2(0.0f, 0.0f));
    w.world.SetFilterGroupExcludeBits(1);
    BoxSpec a, b;
    b.pos = b2Vec2(0.5f, 0.0f);
    b2Body* bodyA = w.addBox(a);
    b2Body* bodyB = w.addBox(b);
    w.steps(1);
    ASSERT_NE(w.contactBetween(bodyA, bodyB), nullptr);

    for (b2Body* body : {bodyA, bodyB}) {
        // GetFilterData gives read-only access, so a copy is edited and handed back. It is
        // SetFilterData that marks the fixture's contacts to be filtered again in the next step.
        b2Filter f = body->GetFixtureList()->GetFilterData();
        f.groupIndex = 4;
        body->GetFixtureList()->SetFilterData(f);
    }
    w.steps(1);
    EXPECT_EQ(w.contactBetween(bodyA, bodyB), nullptr);
}

struct AngleCase {
    std::string name;
    // Angle in radians given to the wheel body; `expected` is the joint angle read back.
    float turn;
    float expected;
};

class RevoluteAngle : public ::testing::TestWithParam<AngleCase> {};

// Both bodies have angle 0 when the joint is initialized, so its reference angle is 0 and the
// unwrapped joint angle equals the turn. No step is needed, since the joint computes its angle
// from the bodies' current transforms.
TEST_P(RevoluteAngle, JointAngleIsWrappedIntoMinusPiToPi) {
    const AngleCase& tc = GetParam();
    EngineWorld w;
    BoxSpec ground, wheel;
    ground.type = b2_staticBody;
    b2Body* a = w.addBox(ground);
    b2Body* b = w.addBox(wheel);
    b2RevoluteJointDef jd;
    jd.Initialize(a, b, b2Vec2(0.0f, 0.0f));
    auto* joint = static_cast<b2RevoluteJoint*>(w.world.CreateJoint(&jd));

    b->SetTransform(b->GetPosition(), tc.turn);

    float angle = joint->GetJointAngle();
    EXPECT_NEAR(angle, tc.expected, 1e-5f);
    EXPECT_GE(angle, -3.1415927f);
    EXPECT_LE(angle, 3.1415927f);
}

const float kPi = 3.14159265f;
// A turn of 1.5 pi comes back as 1.5 pi - 2 pi = -0.5 pi. SeveralTurns needs three full turns
// taken off, 6 pi + 0.25 to 0.25, so a single subtraction would not do. HalfTurnStays fixes the
// upper end: pi itself is returned as pi, not as -pi.
INSTANTIATE_TEST_SUITE_P(EngineChanges, RevoluteAngle,
                         ::testing::Values(AngleCase{"ThreeQuarterTurn", 1.5f * kPi, -0.5f * kPi},
                                           AngleCase{"MinusThreeQuarterTurn", -1.5f * kPi, 0.5f * kPi},
                                           AngleCase{"SmallTurnUnchanged", 0.5f, 0.5f},
                                           AngleCase{"SeveralTurns", 6.0f * kPi + 0.25f, 0.25f},
                                           AngleCase{"HalfTurnStays", kPi, kPi}),
                         [](const auto& info) { return info.param.name; });

// A step of zero length must still call the hook once, yet leave position and velocity untouched.
// The following normal step calls it again and moves the box by about 3 / 60 = 0.05 m, which shows
// that the body was able to move.
TEST(EngineChanges, StepHookRunsWithZeroDtButTheSolverDoesNot) {
    EngineWorld w;
    BoxSpec spec;
    b2Body* box = w.addBox(spec);
    box->SetLinearVelocity(b2Vec2(3.0f, 0.0f));
    int calls = 0;
    w.hook = [&] { ++calls; };

    w.steps(1, 0.0f);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(box->GetPosition().x, 0.0f);
    EXPECT_EQ(box->GetLinearVelocity().y, 0.0f) << "no gravity integrated";

    w.steps(1);
    EXPECT_EQ(calls, 2);
    EXPECT_GT(box->GetPosition().x, 0.0f);
}

// Pins the hook's place inside Step: after contacts are found and updated, before velocities are
// solved. A force of 60 on a box of mass 1 for one step gives 60 * kDt / 1, about 1 m/s. If the
// hook ran after the solver, the velocity would still be 0 here.
TEST(EngineChanges, StepHookSeesThisStepsContactsAndItsForcesActInTheSameStep) {
    EngineWorld w;
    w.world.SetGravity(b2Vec2(0.0f, 0.0f));
    BoxSpec a, b;
    b.pos = b2Vec2(0.5f, 0.0f);
    b2Body* bodyA = w.addBox(a);
    b2Body* bodyB = w.addBox(b);
    bool sawContact = false;
    w.hook = [&] {
        // The contact is looked up in the hook, since it does not exist until this very step
        // creates it.
        sawContact = w.contactBetween(bodyA, bodyB) && w.contactBetween(bodyA, bodyB)->IsTouching();
        bodyA->ApplyForceToCenter(b2Vec2(60.0f, 0.0f), true);
    };
    w.steps(1);
    EXPECT_TRUE(sawContact) << "the first step's contact update ran before the hook";
    EXPECT_NEAR(bodyA->GetLinearVelocity().x, 60.0f * kDt / bodyA->GetMass(), 1e-4f);
}

// A box resting on a floor, both physical, with a chosen friction on each.
struct RestingBox {
    EngineWorld w;
    b2Body* floor;
    b2Body* box;

    // The box starts 0.01 m above its resting height and gets 30 steps to settle, so tests begin
    // with a touching contact. The physical bits must be set, or the box would sink through the
    // floor.
    RestingBox(float floorFriction, float boxFriction) {
        w.world.SetPhysicalBits(1);
        floor = w.addFloor(floorFriction);
        BoxSpec spec;
        spec.pos = b2Vec2(0.0f, -0.01f);
        spec.friction = boxFriction;
        box = w.addBox(spec);
        w.steps(30);
        // Settled boxes doze off, and a sleeping body's contacts are not updated.
        box->SetAwake(true);
    }
};

// The contact's friction is mixed as sqrt(0.4 * 0.9) = 0.6. Each step's contact update writes that
// value before the hook runs, so the hook's 0 holds for the solve that follows and no longer. Once
// the hook just reads, friction slows the box by about 0.6 * 10 / 60 = 0.1 m/s in a step, well
// over the 0.01 checked.
TEST(EngineChanges, HookFrictionLastsOneStepThenResets) {
    RestingBox scene(0.4f, 0.9f);
    b2Contact* contact = scene.w.contactBetween(scene.box, scene.floor);
    ASSERT_NE(contact, nullptr);
    ASSERT_TRUE(contact->IsTouching());

    std::vector<float> seen;
    scene.w.hook = [&] {
        seen.push_back(contact->GetFriction());
        // Recorded first, then overwritten: the recorded value is what the contact update left,
        // not what this hook sets.
        contact->SetFriction(0.0f);
    };
    scene.box->SetLinearVelocity(b2Vec2(5.0f, 0.0f));
    scene.w.steps(1);
    EXPECT_NEAR(scene.box->GetLinearVelocity().x, 5.0f, 1e-3f) << "slid freely in the hooked step";

    scene.w.hook = [&] { seen.push_back(contact->GetFriction()); };
    scene.w.steps(1);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_FLOAT_EQ(seen[0], std::sqrt(0.4f * 0.9f));
    EXPECT_FLOAT_EQ(seen[1], std::sqrt(0.4f * 0.9f)) << "next update restored the mixed friction";
    EXPECT_LT(scene.box->GetLinearVelocity().x, 5.0f - 0.01f) << "friction acts again";
}

// With friction sqrt(1 * 1) = 1 the floor can accelerate the box by up to 10 m/s², so it gets to 2
// m/s in about 0.2 s and 60 steps are ample. The hook has to set the speed again in each step
// because the contact update resets it to 0.
TEST(EngineChanges, HookTangentSpeedDrivesARestingBoxLikeAConveyor) {
    RestingBox scene(1.0f, 1.0f);
    b2Contact* contact = scene.w.contactBetween(scene.box, scene.floor);
    ASSERT_NE(contact, nullptr);
    const float speed = 2.0f;
    b2Vec2 expected(0.0f, 0.0f);
    std::vector<float> resetTo;
    scene.w.hook = [&] {
        resetTo.push_back(contact->GetTangentSpeed());
        contact->SetTangentSpeed(speed);
        // The friction drives (vB - vA) . t towards the speed, t = (n.y, -n.x).
        b2WorldManifold wm;
        contact->GetWorldManifold(&wm);
        b2Vec2 t(wm.normal.y, -wm.normal.x);
        bool boxIsB = contact->GetFixtureB()->GetBody() == scene.box;
        // The sign depends on which body holds fixture B, but the direction does not. If the box
        // is B, the normal points up, (0, -1), so t = (-1, 0) and the box gets 2 * t = (-2, 0). If
        // it is A, the normal is (0, 1), t = (1, 0), and -2 * t is again (-2, 0).
        expected = (boxIsB ? speed : -speed) * t;
    };

    scene.w.steps(60);

    EXPECT_NEAR(scene.box->GetLinearVelocity().x, expected.x, 0.05f);
    EXPECT_NEAR(scene.box->GetLinearVelocity().y, expected.y, 0.05f);
    EXPECT_NEAR(std::fabs(expected.x), speed, 1e-3f) << "the floor's tangent is horizontal";
    for (float s : resetTo) EXPECT_EQ(s, 0.0f) << "every update starts at tangent speed 0";
}

// A wheel on a static axle with its motor on, spun at a given speed.
struct MotorCase {
    std::string name;
    float motorSpeed;
    float spin;
    bool noBrake;
    // Whether the motor's torque, counted positive along the motor's own direction, drops below
    // zero during the run.
    bool impulseEverNegative;
    bool drives;  ///< the motor pushes the wheel's speed toward its own
};

class RevoluteNoBrake : public ::testing::TestWithParam<MotorCase> {};

// The wheel has mass 1 and inertia 1/6, so the torque limit of 0.5 changes its spin by 3 rad/s²,
// or 1.5 rad/s over 30 steps. A braked wheel goes from 10 to about 8.5 and a driven one from -3 to
// about -1.5. Neither reaches the motor speed, so the torque keeps one sign throughout.
TEST_P(RevoluteNoBrake, MotorImpulseNeverOpposesTheSpeedWithoutBrake) {
    const MotorCase& tc = GetParam();
    EngineWorld w;
    w.world.SetGravity(b2Vec2(0.0f, 0.0f));
    BoxSpec ground, wheel;
    ground.type = b2_staticBody;
    b2Body* a = w.addBox(ground);
    b2Body* b = w.addBox(wheel);
    b2RevoluteJointDef jd;
    jd.Initialize(a, b, b2Vec2(0.0f, 0.0f));
    jd.enableMotor = true;
    jd.motorSpeed = tc.motorSpeed;
    jd.maxMotorTorque = 0.5f;
    auto* joint = static_cast<b2RevoluteJoint*>(w.world.CreateJoint(&jd));
    EXPECT_FALSE(joint->IsMotorNoBrake());
    joint->SetMotorNoBrake(tc.noBrake);
    b->SetAngularVelocity(tc.spin);

    // Both start at 0, so a motor that applies nothing leaves both comparisons below false.
    float lowest = 0.0f, highest = 0.0f;
    for (int i = 0; i < 30; ++i) {
        w.steps(1);
        // GetMotorTorque takes the inverse time step to turn the step's impulse into a torque.
        // Flipping the sign for a negative motor speed lets one test serve both directions; for
        // speed -1 and spin -10, braking would be a positive raw torque and becomes negative here.
        // Speed 0 counts as positive.
        const float signedTorque = joint->GetMotorTorque(1.0f / kDt) * (tc.motorSpeed < 0.0f ? -1.0f : 1.0f);
        lowest = std::min(lowest, signedTorque);
        highest = std::max(highest, signedTorque);
    }
    EXPECT_EQ(lowest < 0.0f, tc.impulseEverNegative);
    EXPECT_EQ(highest > 0.0f, tc.drives);
    // Driving closes the gap to the motor's speed; a motor that neither drives nor brakes leaves the spin alone.
    const float gap = std::fabs(b->GetAngularVelocity() - tc.motorSpeed), startGap = std::fabs(tc.spin - tc.motorSpeed);
    if (tc.drives || tc.impulseEverNegative) {
        EXPECT_LT(gap, startGap - 0.5f);
    } else {
        EXPECT_NEAR(gap, startGap, 1e-4f);
    }
}

INSTANTIATE_TEST_SUITE_P(EngineChanges, RevoluteNoBrake,
                         ::testing::Values(MotorCase{"BrakesWhenFasterThanSpeed", 1.0f, 10.0f, false, true, false},
                                           MotorCase{"NoBrakeWhenFasterThanSpeed", 1.0f, 10.0f, true, false, false},
                                           MotorCase{"NoBrakeZeroSpeedCountsPositive", 0.0f, 10.0f, true, false, false},
                                           MotorCase{"NoBrakeNegativeSpeed", -1.0f, -10.0f, true, false, false},
                                           MotorCase{"NoBrakeStillDrives", 1.0f, -3.0f, true, false, true}),
                         [](const auto& info) { return info.param.name; });

// Every contact of the world as (lower id, higher id, touching), sorted; a
// body's id is its user data.
std::vector<std::tuple<uintptr_t, uintptr_t, bool>> contactsById(b2World& world) {
    std::vector<std::tuple<uintptr_t, uintptr_t, bool>> out;
    for (b2Contact* c = world.GetContactList(); c; c = c->GetNext()) {
        const uintptr_t a = c->GetFixtureA()->GetBody()->GetUserData().pointer;
        const uintptr_t b = c->GetFixtureB()->GetBody()->GetUserData().pointer;
        // Which body holds fixture A, and the order of the contact list, depend on how the world
        // came about. Ordering the ids here and sorting below leave nothing but the set of
        // contacts to compare.
        out.emplace_back(std::min(a, b), std::max(a, b), c->IsTouching());
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Bodies destroyed before a step leave the broad phase's move buffer; the
// survivors, moved once or twice on either side of the destruction (a proxy
// moved twice is buffered twice), and bodies made afterwards in the freed
// proxies, get exactly the contacts a fresh world of them gets. Without
// gravity and with no physical bits nothing moves in a step, so both worlds
// hold the same boxes.
TEST(EngineChanges, BodiesDestroyedBeforeAStepLeaveTheSurvivorsContactsAsInAFreshWorld) {
    // Gives 600 bodies with ids 0 to 599, of which every third, 200 in all, survives.
    const int kColumns = 30, kRows = 20;
    EngineWorld w;
    w.world.SetGravity(b2Vec2(0.0f, 0.0f));
    std::vector<b2Body*> bodies;
    auto add = [&](b2World& world, uintptr_t id, const b2Vec2& at) {
        b2BodyDef bd;
        bd.type = b2_dynamicBody;
        bd.position = at;
        bd.userData.pointer = id;
        b2Body* body = world.CreateBody(&bd);
        b2PolygonShape shape;
        shape.SetAsBox(0.5f, 0.5f);
        body->CreateFixture(&shape, 1.0f);
        return body;
    };
    // Neighbours 0.8 apart overlap, diagonals too.
    for (int i = 0; i < kColumns * kRows; ++i)
        bodies.push_back(add(w.world, uintptr_t(i), b2Vec2(0.8f * float(i % kColumns), 0.8f * float(i / kColumns))));
    // Takes the initial proxies out of the move buffer and makes the first contacts, so what
    // follows starts from a world that has already stepped.
    w.steps(1);

    auto shift = [](b2Body* body, float dx) {
        body->SetTransform(body->GetPosition() + b2Vec2(dx, 0.0f), body->GetAngle());
    };
    // Two transforms with no step between them, a net shift of 1.5 m, buffer a proxy twice. Every
    // seventh body is moved and every third survives, so both survivors (0, 21, 42, ...) and
    // bodies about to be destroyed (7, 14, 28, ...) are in the buffer.
    for (size_t i = 0; i < bodies.size(); i += 7) {
        shift(bodies[i], 3.0f);
        shift(bodies[i], -1.5f);
    }
    std::vector<b2Body*> survivors;
    for (size_t i = 0; i < bodies.size(); ++i) {
        if (i % 3 == 0) {
            survivors.push_back(bodies[i]);
        } else {
            w.world.DestroyBody(bodies[i]);
        }
    }
    // Moves some survivors after the destruction too. Index 0 is shifted both before and after it.
    for (size_t i = 0; i < survivors.size(); i += 11) shift(survivors[i], 0.4f);
    // Ids from 1000 cannot clash with the grid's. The integer division i / 20 lays the new boxes
    // out in rows of 20, over the same area as the survivors so that they meet them.
    for (int i = 0; i < 50; ++i) add(w.world, uintptr_t(1000 + i), b2Vec2(1.2f * float(i % 20), 0.5f + float(i / 20)));
    w.steps(1);

    b2World fresh(b2Vec2(0.0f, 0.0f));
    // Copying id and position is enough: no body here was ever turned, and the boxes are the same
    // size. The body list runs in another order than the original creation, which contactsById
    // evens out.
    for (b2Body* b = w.world.GetBodyList(); b; b = b->GetNext()) add(fresh, b->GetUserData().pointer, b->GetPosition());
    fresh.Step(kDt, 8, 3);

    const auto contacts = contactsById(w.world);
    EXPECT_GT(contacts.size(), 500u);  // a crowd, so the comparison means something
    EXPECT_EQ(contacts, contactsById(fresh));
}

// The solver skips static bodies (a world of many parked, disabled ones walks
// only the rest) but must still solve every other body, islands in body list
// order, whatever types the bodies took on the way. Eight boxes rest on a
// static floor, each its own island (2 m apart; the floor joins none), and
// the solver reports each island's floor contact as it solves it.
struct SolverOrderCase {
    std::string name;
    std::vector<int> createdStatic;                               // boxes made static, by index
    std::function<void(b2World&, std::vector<b2Body*>&)> change;  // after two steps
};

// The box of each solved contact, in solving order: its island's seed.
struct SolvedIslands : b2ContactListener {
    std::vector<uintptr_t> boxes;
    // Each box has the floor as its sole partner, so the body that is not static is the box. One
    // entry per box and step results.
    void PostSolve(b2Contact* contact, const b2ContactImpulse*) override {
        b2Body* a = contact->GetFixtureA()->GetBody();
        b2Body* b = contact->GetFixtureB()->GetBody();
        boxes.push_back((a->GetType() == b2_staticBody ? b : a)->GetUserData().pointer);
    }
};

class SolverBodies : public ::testing::TestWithParam<SolverOrderCase> {};

// Box2D puts a new body at the head of its list, so with nothing changed the expected order is 8,
// 7, ... 1. The same list is walked after the last step to build the expectation, leaving out
// static and disabled bodies.
TEST_P(SolverBodies, EveryBodyThatIsNotStaticIsSolvedInBodyListOrder) {
    const SolverOrderCase& tc = GetParam();
    EngineWorld w;
    w.world.SetPhysicalBits(1);
    // The expectation does not look at sleep, while a sleeping island is not solved and would be
    // missing from the report.
    w.world.SetAllowSleeping(false);
    w.addFloor();
    std::vector<b2Body*> boxes;
    for (int i = 0; i < 8; ++i) {
        BoxSpec spec;
        spec.pos = b2Vec2(2.0f * float(i), -0.01f);
        spec.type = std::count(tc.createdStatic.begin(), tc.createdStatic.end(), i) ? b2_staticBody : b2_dynamicBody;
        boxes.push_back(w.addBox(spec));
        // Ids start at 1, so the floor and the parked bodies, whose user data stays 0, cannot be
        // taken for a box.
        boxes.back()->GetUserData().pointer = uintptr_t(i + 1);
    }
    // A crowd of disabled static bodies, as the game parks its builder areas.
    for (int i = 0; i < 20; ++i) {
        BoxSpec parked;
        parked.type = b2_staticBody;
        parked.pos = b2Vec2(float(i), -3.0f);
        w.addBox(parked)->SetEnabled(false);
    }
    w.steps(2);
    tc.change(w.world, boxes);
    // After the change, two more steps run before recording, in which changed boxes get their
    // floor contacts back.
    w.steps(2);

    SolvedIslands solved;
    // Attached for a single step, so each island is recorded once, and detached again because the
    // listener is a local object.
    w.world.SetContactListener(&solved);
    w.steps(1);
    w.world.SetContactListener(nullptr);

    std::vector<uintptr_t> expected;
    // Walks the world's list rather than `boxes`, since a change may have destroyed some of those
    // bodies and left their pointers dangling.
    for (b2Body* b = w.world.GetBodyList(); b; b = b->GetNext())
        if (b->GetType() == b2_dynamicBody && b->IsEnabled()) expected.push_back(b->GetUserData().pointer);
    EXPECT_EQ(solved.boxes, expected);
}

// The numbers are zero-based indexes into `boxes`, one less than the ids reported. The types are
// set in the order given.
void makeType(std::vector<b2Body*>& boxes, std::vector<int> which, b2BodyType type) {
    for (int i : which) boxes[size_t(i)]->SetType(type);
}

INSTANTIATE_TEST_SUITE_P(
    EngineChanges, SolverBodies,
    ::testing::Values(SolverOrderCase{"DynamicFromTheStart", {}, [](b2World&, std::vector<b2Body*>&) {}},
                      SolverOrderCase{"MadeDynamicAfterSteps",
                                      {1, 4, 6},
                                      [](b2World&, std::vector<b2Body*>& boxes) {
                                          makeType(boxes, {1, 4, 6}, b2_dynamicBody);
                                      }},
                      SolverOrderCase{"MadeStaticAndDynamicAgain",
                                      {},
                                      [](b2World& world, std::vector<b2Body*>& boxes) {
                                          makeType(boxes, {2, 3, 7}, b2_staticBody);
                                          world.Step(kDt, 8, 3);
                                          // Index 3 stays static, so id 4 must be absent: 8, 7, 6,
                                          // 5, 3, 2, 1. Index 7 is changed before 2 but the result
                                          // has to follow the body list.
                                          makeType(boxes, {7, 2}, b2_dynamicBody);
                                      }},
                      SolverOrderCase{"KinematicAndBack",
                                      {},
                                      [](b2World& world, std::vector<b2Body*>& boxes) {
                                          makeType(boxes, {5}, b2_kinematicBody);
                                          world.Step(kDt, 8, 3);
                                          makeType(boxes, {5}, b2_dynamicBody);
                                      }},
                      // A body made, destroyed, disabled or enabled while the solver's list
                      // waits to be remade.
                      SolverOrderCase{"BodiesMadeAndDestroyedWhileTheListIsRemade",
                                      {0, 3},
                                      [](b2World& world, std::vector<b2Body*>& boxes) {
                                          makeType(boxes, {0, 3}, b2_dynamicBody);
                                          b2BodyDef bd;
                                          bd.type = b2_dynamicBody;
                                          bd.position = b2Vec2(20.0f, -0.01f);
                                          // The newest body heads the list, so 100 must be solved
                                          // first. With ids 4 and 7 destroyed below, the expected
                                          // order is 100, 8, 6, 5, 3, 2, 1.
                                          b2Body* made = world.CreateBody(&bd);
                                          b2PolygonShape shape;
                                          shape.SetAsBox(0.5f, 0.5f);
                                          made->CreateFixture(&shape, 1.0f);
                                          made->GetUserData().pointer = 100;
                                          world.DestroyBody(boxes[3]);
                                          world.DestroyBody(boxes[6]);
                                          boxes[2]->SetEnabled(false);
                                          boxes[2]->SetEnabled(true);
                                      }},
                      SolverOrderCase{"StaticBodiesEnabledAndDisabled",
                                      {2, 5},
                                      [](b2World&, std::vector<b2Body*>& boxes) {
                                          boxes[2]->SetEnabled(false);
                                          boxes[5]->SetEnabled(false);
                                          boxes[5]->SetEnabled(true);
                                          // The one dynamic box disabled here. Indexes 2 and 5 are
                                          // static and 4 is out, which leaves ids 8, 7, 4, 2, 1.
                                          boxes[4]->SetEnabled(false);
                                      }}),
    [](const auto& info) { return info.param.name; });

// Forces are cleared on every body that may hold one, also on a body that
// stopped being static since the last step: a force cleared by hand before
// the step never acts.
TEST(EngineChanges, ClearForcesReachesABodyThatJustStoppedBeingStatic) {
    EngineWorld w;
    BoxSpec spec;
    spec.type = b2_staticBody;
    spec.pos = b2Vec2(0.0f, -10.0f);
    b2Body* madeDynamic = w.addBox(spec);
    spec.type = b2_dynamicBody;
    spec.pos = b2Vec2(5.0f, -10.0f);
    b2Body* alwaysDynamic = w.addBox(spec);
    // Lets the solver run once while the first body is still static; meanwhile the other one gains
    // a step of falling.
    w.steps(1);

    madeDynamic->SetType(b2_dynamicBody);
    // Must come after SetType, as a static body takes no force. Left in place, 500 on mass 1 would
    // give about 8.3 m/s in one step, so a remaining force could not go unnoticed.
    madeDynamic->ApplyForceToCenter(b2Vec2(500.0f, 0.0f), true);
    w.world.ClearForces();
    w.steps(1);

    EXPECT_EQ(madeDynamic->GetLinearVelocity().x, 0.0f);
    EXPECT_GT(madeDynamic->GetLinearVelocity().y, 0.0f) << "it falls";
    // One step of gravity against two: about 0.17 m/s and 0.33 m/s. The half shows that clearing
    // forces took no gravity away.
    EXPECT_FLOAT_EQ(madeDynamic->GetLinearVelocity().y, alwaysDynamic->GetLinearVelocity().y / 2.0f);
}

// Compares the body's mass data with massFromShapes after each change, exactly and without
// tolerance. The changes build on one another, so their order matters. The mass runs 38, 39.5,
// 12.5, 10.5 and finally 59.
TEST(EngineChanges, AFixturesKeptMassDataFollowsItsDensityAndItsShape) {
    EngineWorld w;
    b2BodyDef bd;
    bd.type = b2_dynamicBody;
    b2Body* body = w.world.CreateBody(&bd);
    // The box is half as wide as tall, with area 8 * half², and sits off centre and tilted by 0.3
    // rad, so centre and inertia depend on the shape's placement too. For half = 1.5 and density 2
    // that is 18 * 2 = 36.
    auto addBox = [&](float half, b2Vec2 at, float density) {
        b2PolygonShape shape;
        shape.SetAsBox(half, 2.0f * half, at, 0.3f);
        return body->CreateFixture(&shape, density);
    };
    b2Fixture* small = addBox(0.5f, b2Vec2(1.0f, 0.0f), 1.0f);
    b2Fixture* large = addBox(1.5f, b2Vec2(-2.0f, 1.0f), 2.0f);
    b2Fixture* light = addBox(0.25f, b2Vec2(3.0f, -1.0f), 0.0f);

    const std::vector<std::pair<std::string, std::function<void()>>> changes = {
        {"made", [] {}},
        {"a massless fixture takes a density",
         [&] {
             // SetDensity by itself leaves the body's mass as it was; ResetMassData has to follow.
             // Creating or destroying a fixture, as in the later changes, needs no such call.
             light->SetDensity(3.0f);
             body->ResetMassData();
         }},
        {"a fixture's density changes",
         [&] {
             large->SetDensity(0.5f);
             body->ResetMassData();
         }},
        {"a fixture goes", [&] { body->DestroyFixture(small); }},
        // The allocator hands the freed fixture's memory to the next one.
        {"another shape comes where a fixture went",
         [&] {
             body->DestroyFixture(light);
             addBox(2.5f, b2Vec2(0.0f, -3.0f), 1.0f);
         }},
    };
    for (const auto& [what, change] : changes) {
        SCOPED_TRACE(what);
        change();
        const MassFromShapes expected = massFromShapes(*body);
        EXPECT_EQ(body->GetMass(), expected.mass);
        EXPECT_EQ(body->GetLocalCenter().x, expected.center.x);
        EXPECT_EQ(body->GetLocalCenter().y, expected.center.y);
        EXPECT_EQ(body->GetInertia(), expected.inertia);
    }
}

// A body emptied at once (as a welded group's shared body is before it is
// rebuilt) ends exactly as one whose fixtures are destroyed one by one from
// the head: the mass is reset after each fixture, and the centre moves each
// time, which nudges a spinning body's velocity a little at every fixture.
// So a body spinning among neighbours keeps the same velocity, mass and
// centre bits, ends the same touches in the same order, and with the same
// fixtures made again both worlds step on alike.
struct EmptyingCase {
    std::string name;
    b2BodyType type;
    bool fixedRotation;
};

// The fixtures of the contacts that stopped touching, in order, by their user data.
struct EndedTouches : b2ContactListener {
    std::vector<std::pair<uintptr_t, uintptr_t>> ended;
    void EndContact(b2Contact* contact) override {
        // Kept in callback order and as (A, B), unsorted, because the order of the reports is part
        // of what is compared. Ship parts carry 100 to 113; floor and crate carry 0.
        ended.emplace_back(contact->GetFixtureA()->GetUserData().pointer,
                           contact->GetFixtureB()->GetUserData().pointer);
    }
};

class EmptyingABody : public ::testing::TestWithParam<EmptyingCase> {};

TEST_P(EmptyingABody, AtOnceEndsAsOneFixtureAtATime) {
    // Both scenes are built by the same calls in the same order, so they are equal up to the
    // emptying, and a later difference can come only from how the fixtures were removed. The world
    // holds the address of `touches`, so a Scene must not be moved.
    struct Scene {
        EngineWorld w;
        EndedTouches touches;
        b2Body* ship = nullptr;
        std::vector<b2Body*> others;

        // Boxes round the ship's origin, the densities uneven and one none.
        void addParts() {
            for (int i = 0; i < 14; ++i) {
                b2PolygonShape shape;
                const float angle = 0.45f * float(i);
                shape.SetAsBox(0.3f + 0.05f * float(i % 4), 0.25f,
                               b2Vec2(0.9f * std::cos(angle) + 0.1f * float(i), 0.7f * std::sin(angle)), angle);
                b2FixtureDef fd;
                fd.shape = &shape;
                fd.density = i == 5 ? 0.0f : 0.7f + 0.37f * float(i % 5);
                fd.filter.categoryBits = 1;
                fd.filter.maskBits = 1;
                fd.userData.pointer = uintptr_t(100 + i);
                ship->CreateFixture(&fd);
            }
        }

        explicit Scene(const EmptyingCase& c) {
            w.world.SetContactListener(&touches);
            BoxSpec floor;
            floor.type = b2_staticBody;
            floor.pos = b2Vec2(0.0f, 2.0f);
            floor.halfSize = b2Vec2(20.0f, 0.5f);
            others.push_back(w.addBox(floor));
            BoxSpec crate;
            crate.pos = b2Vec2(2.2f, 0.3f);
            others.push_back(w.addBox(crate));
            b2BodyDef bd;
            bd.type = c.type;
            bd.position = b2Vec2(0.3f, 0.4f);
            bd.angle = 0.2f;
            bd.fixedRotation = c.fixedRotation;
            bd.angularVelocity = 2.3f;
            bd.linearVelocity = b2Vec2(0.7f, -0.4f);
            ship = w.world.CreateBody(&bd);
            addParts();
            // Makes the contacts that the emptying will end. No physical bits are set, so the
            // overlapping bodies touch without pushing each other.
            w.steps(5);
        }
    };
    Scene oneByOne(GetParam());
    Scene atOnce(GetParam());
    // Makes sure the ship has met something, otherwise the comparison of ended touches could pass
    // with two empty lists.
    ASSERT_GT(oneByOne.touches.ended.size() + size_t(oneByOne.ship->GetContactList() != nullptr), 0u);

    while (b2Fixture* f = oneByOne.ship->GetFixtureList()) oneByOne.ship->DestroyFixture(f);
    atOnce.ship->DestroyFixtures();

    // Plain equality on floats, with no tolerance: the two ways must do the same arithmetic in the
    // same order, not just come close.
    auto expectSame = [](b2Body* a, b2Body* b) {
        EXPECT_EQ(a->GetLinearVelocity().x, b->GetLinearVelocity().x);
        EXPECT_EQ(a->GetLinearVelocity().y, b->GetLinearVelocity().y);
        EXPECT_EQ(a->GetAngularVelocity(), b->GetAngularVelocity());
        EXPECT_EQ(a->GetMass(), b->GetMass());
        EXPECT_EQ(a->GetInertia(), b->GetInertia());
        EXPECT_EQ(a->GetWorldCenter().x, b->GetWorldCenter().x);
        EXPECT_EQ(a->GetWorldCenter().y, b->GetWorldCenter().y);
        EXPECT_EQ(a->GetPosition().x, b->GetPosition().x);
        EXPECT_EQ(a->GetPosition().y, b->GetPosition().y);
        EXPECT_EQ(a->GetAngle(), b->GetAngle());
    };
    EXPECT_EQ(atOnce.ship->GetFixtureList(), nullptr);
    expectSame(oneByOne.ship, atOnce.ship);
    EXPECT_EQ(oneByOne.touches.ended, atOnce.touches.ended);
    EXPECT_EQ(oneByOne.w.world.GetContactCount(), atOnce.w.world.GetContactCount());
    // With the ship empty, the floor and the crate are left with one proxy each. The tree height
    // is compared too, since the order in which proxies are removed can shape the tree.
    EXPECT_EQ(oneByOne.w.world.GetProxyCount(), atOnce.w.world.GetProxyCount());
    EXPECT_EQ(oneByOne.w.world.GetTreeHeight(), atOnce.w.world.GetTreeHeight());

    // Rebuilding and stepping on brings out differences that the getters above do not show, such
    // as in the broad phase or the order of contacts.
    oneByOne.addParts();
    atOnce.addParts();
    oneByOne.w.steps(30);
    atOnce.w.steps(30);
    expectSame(oneByOne.ship, atOnce.ship);
    for (size_t i = 0; i < oneByOne.others.size(); ++i) expectSame(oneByOne.others[i], atOnce.others[i]);
}

INSTANTIATE_TEST_SUITE_P(EngineChanges, EmptyingABody,
                         ::testing::Values(EmptyingCase{"Spinning", b2_dynamicBody, false},
                                           EmptyingCase{"FixedRotation", b2_dynamicBody, true},
                                           EmptyingCase{"Kinematic", b2_kinematicBody, false}),
                         [](const ::testing::TestParamInfo<EmptyingCase>& info) { return info.param.name; });

}  // namespace
