/*
 * Tests the physics world wrapper on a real Box2D engine, with the game's side in pixels and the
 * engine's in metres, at 40 pixels to the metre. A test builds a world on the stack, puts boxes or
 * step listeners into it, then steps, ray casts or queries it and compares the outcome with
 * numbers worked out by hand. Listeners run inside step, before the engine integrates the bodies,
 * and a listener whose object was killed or freed is dropped. The last test checks the transform
 * conversions alone, without a world.
 */
#include "physics/WoPhysical.h"

#include "object/Component.h"
#include "object/GameObject.h"
#include "physics/PhysicsStepListener.h"
#include "physics/PhysicsUnits.h"

#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

// A step listener that runs whatever the test gives it.
class Listener : public Component, public PhysicsStepListener {
public:
    explicit Listener(std::function<void()> onStep) : m_onStep(std::move(onStep)) {}
    void physicsStep() override { m_onStep(); }
    std::function<void()> m_onStep;
};

// A listener on an object of its own; the object holds the component.
struct ListenerObject {
    // Keeps the object alive as long as this struct; when the struct goes out of scope the object
    // is freed without a kill, which one test below relies on.
    StrongPtr<GameObject> object{new GameObject};
    Listener* listener;

    ListenerObject(WoPhysical& world, std::function<void()> onStep) {
        listener = new Listener(std::move(onStep));
        object->setComponent("listener", listener);
        world.addStepListener(listener, listener);
    }
};

// Adds a square dynamic body centred on a pixel position. The default half size of 10 pixels is
// 0.25 m, so the box is 0.5 m by 0.5 m and density 1 gives it a mass of 0.25 kg. Tests that don't
// look at the object pass null. Box2D owns the body and frees it with its world, so callers must
// not delete it.
b2Body* addBox(WoPhysical& world, GameObject* object, Vec2 pixels, float halfPixels = 10.0f) {
    b2BodyDef bd;
    bd.type = b2_dynamicBody;
    bd.position = toMetres(pixels);
    b2Body* body = world.getWorld()->CreateBody(&bd);
    b2PolygonShape box;
    box.SetAsBox(halfPixels * kMetresPerPixel, halfPixels * kMetresPerPixel);
    b2FixtureDef fd;
    fd.shape = &box;
    fd.density = 1.0f;
    // Has to come before CreateFixture, which copies the definition and clones the shape: a later
    // change to fd would not reach the fixture.
    setFixtureObject(fd, object);
    body->CreateFixture(&fd);
    return body;
}

// Positive y points down, so the default pull of 200 pixels per second squared is 5 m/s² inside
// the engine.
TEST(WoPhysical, NewWorldPullsDownAt200PixelsAndHasNoSolidCategories) {
    WoPhysical world;
    EXPECT_NEAR(world.getGravity().x(), 0.0f, 1e-6f);
    EXPECT_NEAR(world.getGravity().y(), 200.0f, 1e-3f);
    EXPECT_EQ(world.getWorld()->GetPhysicalBits(), 0u);
    EXPECT_FALSE(world.getWorld()->GetContinuousPhysics());
    EXPECT_TRUE(world.m_enabled);

    world.setGravity(Vec2(0.0f, 300.0f));
    EXPECT_NEAR(world.getGravity().y(), 300.0f, 1e-3f);
    // Reads the engine directly to prove the setter converted: 300 / 40 = 7.5. A getter and setter
    // that both forgot the conversion would still agree with each other.
    EXPECT_NEAR(world.getWorld()->GetGravity().y, 7.5f, 1e-6f) << "metres inside the engine";
}

// 120 pixels per second is 3 m/s, so each of the 60 steps moves the body 2 pixels. Gravity is off
// to leave the velocity unchanged.
TEST(WoPhysical, StepMovesBodiesInPixelsPerSecond) {
    WoPhysical world;
    world.setGravity(Vec2(0.0f, 0.0f));
    b2Body* body = addBox(world, nullptr, Vec2(0.0f, 0.0f));
    body->SetLinearVelocity(toMetres(Vec2(120.0f, 0.0f)));
    for (int i = 0; i < 60; ++i) world.step(1.0f / 60.0f);
    EXPECT_NEAR(toPixels(body->GetPosition()).x(), 120.0f, 0.01f);
}

TEST(WoPhysical, ListenersRunInOrderAndDeadOnesAreDroppedUncalled) {
    WoPhysical world;
    std::vector<std::string> calls;
    ListenerObject a(world, [&] { calls.push_back("a"); });
    ListenerObject b(world, [&] { calls.push_back("b"); });
    ListenerObject c(world, [&] { calls.push_back("c"); });

    world.step(1.0f / 60.0f);
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b", "c"}));

    calls.clear();
    // The killed object is still held by b, so only its killed state can stop the call. It sits in
    // the middle of the list because an entry removed during the pass could make the loop skip its
    // neighbour, c.
    b.object->kill();
    world.step(1.0f / 60.0f);
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "c"})) << "the listener after the dead one still runs";
}

// Having no object at all must be told apart from having had one that is gone: this listener runs,
// the one in the next test does not.
TEST(WoPhysical, ListenerNeverPutOnAnObjectStillRuns) {
    WoPhysical world;
    int calls = 0;
    Listener* listener = new Listener([&] { ++calls; });
    world.addStepListener(listener, listener);
    world.step(1.0f / 60.0f);
    EXPECT_EQ(calls, 1);
}

TEST(WoPhysical, ListenerWhoseObjectWasFreedIsDroppedUncalled) {
    WoPhysical world;
    // Declared outside the inner scope, so the lambda's reference would still be valid if the
    // listener were called by mistake.
    int calls = 0;
    {
        ListenerObject l(world, [&] { ++calls; });
    }  // the object goes without being killed; the world still holds its listener
    world.step(1.0f / 60.0f);
    EXPECT_EQ(calls, 0);
}

TEST(WoPhysical, DisabledWorldDoesNotStepOrRunListeners) {
    WoPhysical world;
    int calls = 0;
    ListenerObject l(world, [&] { ++calls; });
    b2Body* body = addBox(world, nullptr, Vec2(0.0f, 0.0f));
    world.m_enabled = false;
    world.step(1.0f / 60.0f);
    EXPECT_EQ(calls, 0);
    // The default gravity is on, so a single engine step would have moved the body off zero.
    EXPECT_EQ(body->GetPosition().y, 0.0f);
}

// The force is the mass times 6, an acceleration of 6 m/s² whatever the box weighs, and half a
// second of it gives 3 m/s. A listener run after the engine's step would leave the velocity at
// zero here.
TEST(WoPhysical, ListenerForcesActInTheSameStep) {
    WoPhysical world;
    world.setGravity(Vec2(0.0f, 0.0f));
    b2Body* body = addBox(world, nullptr, Vec2(0.0f, 0.0f));
    ListenerObject l(world, [&] { body->ApplyForceToCenter(b2Vec2(body->GetMass() * 6.0f, 0.0f), true); });
    world.step(0.5f);
    EXPECT_NEAR(body->GetLinearVelocity().x, 3.0f, 1e-4f);
}

TEST(WoPhysical, RayHitsEveryFixtureNearestFirstInPixels) {
    WoPhysical world;
    StrongPtr<GameObject> nearObject(new GameObject), farObject(new GameObject);
    // The far box is added first, so the expected order can't come from the order of creation.
    addBox(world, farObject.get(), Vec2(200.0f, 0.0f));
    addBox(world, nearObject.get(), Vec2(100.0f, 0.0f));
    world.step(0.0f);  // puts new fixtures into the broad phase

    std::vector<WoPhysical::RayHit> hits(1, WoPhysical::RayHit{-1.0f, nullptr});
    world.rayCast(Vec2(0.0f, 0.0f), Vec2(400.0f, 0.0f), hits);
    ASSERT_EQ(hits.size(), 3u) << "out is appended to, not cleared";
    EXPECT_EQ(hits[1].object, nearObject.get());
    // Distance runs to the near face of the box, not its centre: 100 - 10 = 90, and 200 - 10 = 190
    // for the far one.
    EXPECT_NEAR(hits[1].distance, 90.0f, 0.01f);
    EXPECT_EQ(hits[2].object, farObject.get());
    EXPECT_NEAR(hits[2].distance, 190.0f, 0.01f);
}

TEST(WoPhysical, RayThatCrossesNothingLeavesOutUnchanged) {
    WoPhysical world;
    addBox(world, nullptr, Vec2(100.0f, 0.0f));
    world.step(0.0f);
    std::vector<WoPhysical::RayHit> hits;
    // Passes at y = 100, well clear of the box, which ends at y = 10.
    world.rayCast(Vec2(0.0f, 100.0f), Vec2(400.0f, 100.0f), hits);
    world.rayCast(Vec2(100.0f, 0.0f), Vec2(100.0f, 0.0f), hits);  // zero length
    EXPECT_TRUE(hits.empty());
}

// Both boxes have their near face at 90 of the ray's 400 pixels, fraction 0.225. Which of the two
// is kept is not fixed, so the test accepts either.
TEST(WoPhysical, FixturesAtTheSameFractionGiveOneHit) {
    WoPhysical world;
    StrongPtr<GameObject> first(new GameObject), second(new GameObject);
    addBox(world, first.get(), Vec2(100.0f, 0.0f));
    addBox(world, second.get(), Vec2(100.0f, 0.0f));
    world.step(0.0f);
    std::vector<WoPhysical::RayHit> hits;
    world.rayCast(Vec2(0.0f, 0.0f), Vec2(400.0f, 0.0f), hits);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_TRUE(hits[0].object == first.get() || hits[0].object == second.get());
}

TEST(WoPhysical, DestroyWorldDeletesTheEngineWorld) {
    WoPhysical world;
    addBox(world, nullptr, Vec2(0.0f, 0.0f));
    world.destroyWorld();
    EXPECT_EQ(world.getWorld(), nullptr);
    world.step(1.0f / 60.0f);  // a torn-down world no longer steps
}

}  // namespace

namespace {

b2Body* addGroupedBox(WoPhysical& world, GameObject* object, Vec2 pixels, int16 group) {
    b2Body* body = addBox(world, object, pixels);
    // Changes a copy of the current filter, so the category and mask bits stay as they were. The
    // body has one fixture, so the head of the list is the right one.
    b2Filter filter = body->GetFixtureList()->GetFilterData();
    filter.groupIndex = group;
    body->GetFixtureList()->SetFilterData(filter);
    return body;
}

struct SkipCase {
    // Also becomes the test's name suffix, so it must be unique and hold only letters, digits or
    // underscores, as GoogleTest requires.
    std::string name;
    int skipGroup;
    std::string found;  // names of the objects found, in name order
};

class WoPhysicalQuery : public ::testing::TestWithParam<SkipCase> {};

// A positive skipGroup filters nothing, even when it equals a fixture's group, as 5 does for c.
// Zero or a negative number leaves out the fixtures of exactly that group: 0 drops a, -3 drops b.
TEST_P(WoPhysicalQuery, GroupSkipLeavesOutOnlyTheGivenNonPositiveGroup) {
    const SkipCase& tc = GetParam();
    WoPhysical world;
    StrongPtr<GameObject> a(new GameObject), b(new GameObject), c(new GameObject);
    addGroupedBox(world, a.get(), Vec2(0.0f, 0.0f), 0);
    addGroupedBox(world, b.get(), Vec2(30.0f, 0.0f), -3);
    addGroupedBox(world, c.get(), Vec2(60.0f, 0.0f), 5);
    addGroupedBox(world, c.get(), Vec2(70.0f, 0.0f), 5);   // a second fixture of c
    addGroupedBox(world, a.get(), Vec2(500.0f, 0.0f), 0);  // outside the box

    std::vector<GameObject*> out;
    world.queryBox(Vec2(-20.0f, -20.0f), Vec2(100.0f, 20.0f), tc.skipGroup, out);

    std::string found;
    // The result is ordered by address, which changes from run to run, so the names are collected
    // in a fixed order to compare with the case.
    for (GameObject* o : {a.get(), b.get(), c.get()}) {
        long n = std::count(out.begin(), out.end(), o);
        EXPECT_LE(n, 1) << "each object once";
        if (n) found += o == a.get() ? "a" : o == b.get() ? "b" : "c";
    }
    EXPECT_EQ(found, tc.found);
    EXPECT_TRUE(std::is_sorted(out.begin(), out.end())) << "ascending address";
}

INSTANTIATE_TEST_SUITE_P(WoPhysical, WoPhysicalQuery,
                         ::testing::Values(SkipCase{"PositiveKeepsAll", 100, "abc"},
                                           SkipCase{"PositiveEqualGroupStillKept", 5, "abc"},
                                           SkipCase{"ZeroSkipsUngrouped", 0, "bc"},
                                           SkipCase{"NegativeSkipsThatGroup", -3, "ac"}),
                         [](const auto& info) { return info.param.name; });

// One metre becomes 40 pixels and two become 80, while the rotation keeps its sign and layout,
// with the sine at row 1, column 0.
TEST(PhysicsUnits, BodyTransformsBecomePixelMatricesAndBack) {
    b2Transform xf(b2Vec2(1.0f, 2.0f), b2Rot(0.5f));
    Mat3 m = bodyToMatrix(xf);
    EXPECT_NEAR(m(0, 2), 40.0f, 1e-4f);
    EXPECT_NEAR(m(1, 2), 80.0f, 1e-4f);
    EXPECT_NEAR(m(0, 0), std::cos(0.5f), 1e-6f);
    EXPECT_NEAR(m(1, 0), std::sin(0.5f), 1e-6f);
    EXPECT_NEAR(m(0, 1), -std::sin(0.5f), 1e-6f);
    EXPECT_NEAR(m.getAngle(), 0.5f, 1e-6f) << "the game's angle is the engine's";

    b2Transform back = matrixToBody(m);
    EXPECT_NEAR(back.p.x, 1.0f, 1e-6f);
    EXPECT_NEAR(back.p.y, 2.0f, 1e-6f);
    EXPECT_NEAR(back.q.GetAngle(), 0.5f, 1e-6f);

    // A matrix scaled by 3 has 3 on its diagonal instead of a cosine; the angle must still come
    // out as 0 and the 40 pixel offset as 1 m.
    Mat3 scaled = Mat3::multiply(Mat3::translation(Vec2(40.0f, 0.0f)), Mat3::scale(Vec2(3.0f, 3.0f)));
    EXPECT_NEAR(matrixToBody(scaled).q.GetAngle(), 0.0f, 1e-6f) << "scale is not the body's";
    EXPECT_NEAR(matrixToBody(scaled).p.x, 1.0f, 1e-6f);
}

}  // namespace
