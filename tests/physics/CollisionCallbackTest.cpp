#include "physics/CollisionCallback.h"

#include "physics/PhysicsUnits.h"
#include "physics/WoPhysical.h"

#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const uint32_t kAll = 0xFFFFFFFFu;

// Objects with bodies in a world without physical bits: everything touches,
// nothing pushes, so positions are exactly where the test puts them.
struct Scene {
    WoPhysical world;
    std::vector<std::string> log;

    Scene() { world.setGravity(Vec2(0.0f, 0.0f)); }

    b2Body* addBody(GameObject* object, Vec2 pixels, uint32_t category = 1) {
        b2BodyDef bd;
        bd.type = b2_dynamicBody;
        bd.position = toMetres(pixels);
        b2Body* body = world.getWorld()->CreateBody(&bd);
        addFixture(body, object, Vec2(0.0f, 0.0f), category);
        return body;
    }

    // A 20-pixel box at `offset` from the body's origin, owned by `object`.
    void addFixture(b2Body* body, GameObject* object, Vec2 offset, uint32_t category = 1) {
        b2PolygonShape box;
        box.SetAsBox(10.0f * kMetresPerPixel, 10.0f * kMetresPerPixel, toMetres(offset), 0.0f);
        b2FixtureDef fd;
        fd.shape = &box;
        fd.density = 1.0f;
        fd.filter.categoryBits = category;
        fd.filter.maskBits = kAll;
        setFixtureObject(fd, object);
        body->CreateFixture(&fd);
    }

    // A callback that logs "begin:<name>" and "end:<name>" with the other object's name.
    StrongPtr<CollisionCallback> subscribe(CollisionCallbackList& list, GameObject* keepAlive,
                                           const std::string& tag = "", uint32_t own = kAll, uint32_t other = kAll) {
        return StrongPtr<CollisionCallback>(new CollisionCallback(
            list, own, other, StrongPtr<GameObject>(keepAlive),
            [this, tag](GameObject* o, const CollisionContact* c) {
                EXPECT_NE(c, nullptr);
                log.push_back(tag + "begin:" + name(o));
            },
            [this, tag](GameObject* o, const CollisionContact* c) {
                EXPECT_EQ(c, nullptr);
                log.push_back(tag + "end:" + name(o));
            }));
    }

    // One frame: step, then the body's update; `mayTouch` as the body passes it.
    std::vector<std::string> frame(CollisionCallbackList& list, b2Body* body, GameObject* self, bool mayTouch = true) {
        log.clear();
        world.step(1.0f / 60.0f);
        list.scan(body, self, mayTouch);
        list.deliver();
        return log;
    }

    std::map<GameObject*, std::string> names;
    std::string name(GameObject* o) { return names.count(o) ? names[o] : "?"; }
    StrongPtr<GameObject> object(const std::string& n) {
        StrongPtr<GameObject> o(new GameObject);
        names[o.get()] = n;
        return o;
    }
};

typedef std::vector<std::string> Log;

// The object under test and a rock touching it, the list subscribed to the rock's touches.
struct RockBeside {
    Scene s;
    StrongPtr<GameObject> self = s.object("self"), rock = s.object("rock");
    b2Body* mine = s.addBody(self.get(), Vec2(0, 0));
    b2Body* other = s.addBody(rock.get(), Vec2(15, 0));
    CollisionCallbackList list;
    RockBeside() { s.subscribe(list, self.get()); }
    Log frame(bool mayTouch = true) { return s.frame(list, mine, self.get(), mayTouch); }
};

TEST(CollisionCallback, RestingContactBeginsOnceAndSurvivesFlicker) {
    RockBeside r;
    EXPECT_EQ(r.frame(), Log{"begin:rock"});
    for (int i = 0; i < 6; ++i) {
        // Out of touch every other frame: one missed scan never ends the touch.
        r.other->SetTransform(toMetres(Vec2(i % 2 ? 15.0f : 200.0f, 0.0f)), 0.0f);
        EXPECT_EQ(r.frame(), Log{}) << "frame " << i;
    }
}

// The end also comes when the body says nothing may touch it any more: a
// remembered touch keeps the list looked at through scans without contacts.
TEST(CollisionCallback, OneScanTouchEndsTwoUpdatesLater) {
    for (const bool mayTouchAfter : {true, false}) {
        SCOPED_TRACE(mayTouchAfter ? "contacts still walked" : "no contacts to walk");
        RockBeside r;
        EXPECT_EQ(r.frame(), Log{"begin:rock"});
        r.other->SetTransform(toMetres(Vec2(200, 0)), 0.0f);
        EXPECT_EQ(r.frame(mayTouchAfter), Log{});
        EXPECT_EQ(r.frame(mayTouchAfter), Log{"end:rock"});
        EXPECT_EQ(r.frame(mayTouchAfter), Log{});
    }
}

TEST(CollisionCallback, TwoFixturesOfOneObjectAreOneTouch) {
    RockBeside r;
    r.s.addFixture(r.other, r.rock.get(), Vec2(0, 10));
    EXPECT_EQ(r.frame(), Log{"begin:rock"});
    r.other->SetTransform(toMetres(Vec2(200, 0)), 0.0f);
    r.frame();
    EXPECT_EQ(r.frame(), Log{"end:rock"});
}

struct BitsCase {
    std::string name;
    uint32_t own, other;
    bool fires;
};

class CollisionCallbackBits : public ::testing::TestWithParam<BitsCase> {};

TEST_P(CollisionCallbackBits, OwnAndOtherCategoriesMustBothMatch) {
    const BitsCase& tc = GetParam();
    Scene s;
    StrongPtr<GameObject> self = s.object("self"), rock = s.object("rock");
    b2Body* mine = s.addBody(self.get(), Vec2(0, 0), 2);  // own category bit 1
    s.addBody(rock.get(), Vec2(15, 0), 4);                // other category bit 2
    CollisionCallbackList list;
    s.subscribe(list, self.get(), "", tc.own, tc.other);

    EXPECT_EQ(s.frame(list, mine, self.get()), tc.fires ? Log{"begin:rock"} : Log{});
}

INSTANTIATE_TEST_SUITE_P(CollisionCallback, CollisionCallbackBits,
                         ::testing::Values(BitsCase{"AnyCategory", kAll, kAll, true}, BitsCase{"Matching", 2, 4, true},
                                           BitsCase{"OwnZero", 0, kAll, false}, BitsCase{"OtherZero", kAll, 0, false},
                                           BitsCase{"OwnMismatch", 4, 4, false},
                                           BitsCase{"OtherMismatch", 2, 2, false}),
                         [](const auto& info) { return info.param.name; });

TEST(CollisionCallback, SwitchingOffForgetsWithoutEndAndOnBeginsAgain) {
    Scene s;
    StrongPtr<GameObject> self = s.object("self"), rock = s.object("rock");
    b2Body* mine = s.addBody(self.get(), Vec2(0, 0));
    s.addBody(rock.get(), Vec2(15, 0));
    CollisionCallbackList list;
    StrongPtr<CollisionCallback> cb = s.subscribe(list, self.get());
    EXPECT_EQ(s.frame(list, mine, self.get()), Log{"begin:rock"});

    cb->setEnabled(false);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(s.frame(list, mine, self.get()), Log{});
    cb->setEnabled(true);
    EXPECT_EQ(s.frame(list, mine, self.get()), Log{"begin:rock"});
}

TEST(CollisionCallback, DeadKeepAliveStopsEventsAndLeavesTheList) {
    Scene s;
    StrongPtr<GameObject> self = s.object("self"), rock = s.object("rock"), watcher = s.object("watcher");
    b2Body* mine = s.addBody(self.get(), Vec2(0, 0));
    s.addBody(rock.get(), Vec2(15, 0));
    CollisionCallbackList list;
    s.subscribe(list, watcher.get(), "w:");
    s.subscribe(list, self.get(), "s:");

    // Killed between scan and delivery: its queued begin is dropped.
    s.world.step(1.0f / 60.0f);
    list.scan(mine, self.get());
    watcher->kill();
    s.log.clear();
    list.deliver();
    EXPECT_EQ(s.log, Log{"s:begin:rock"});

    s.frame(list, mine, self.get());
    EXPECT_EQ(list.callbacks().size(), 1u);
}

// A scan told that nothing touches passes over a list whose callbacks were
// quiet at the last scan (no touch remembered, only the scanning object kept
// alive); whatever changed since is still seen.
TEST(CollisionCallback, AScanWithoutTouchesStillSeesWhatChangedSinceTheLastOne) {
    struct QuietCase {
        const char* name;
        void (*change)(Scene& s, CollisionCallbackList& list, GameObject* self, CollisionCallback* own);
        size_t callbacksLeft;
    };
    const std::vector<QuietCase> cases = {
        {"nothing", [](Scene&, CollisionCallbackList&, GameObject*, CollisionCallback*) {}, 1},
        {"its subscription ended",
         [](Scene&, CollisionCallbackList&, GameObject*, CollisionCallback* own) { own->endSubscription(); }, 0},
        {"the scanning object died",
         [](Scene&, CollisionCallbackList&, GameObject* self, CollisionCallback*) { self->kill(); }, 0},
        {"a callback came whose keep-alive died",
         [](Scene& s, CollisionCallbackList& list, GameObject*, CollisionCallback*) {
             StrongPtr<GameObject> watcher = s.object("watcher");
             s.subscribe(list, watcher.get());
             watcher->kill();
         },
         1},
    };
    for (const QuietCase& c : cases) {
        SCOPED_TRACE(c.name);
        Scene s;
        StrongPtr<GameObject> self = s.object("self");
        b2Body* mine = s.addBody(self.get(), Vec2(0, 0));
        CollisionCallbackList list;
        StrongPtr<CollisionCallback> own = s.subscribe(list, self.get());
        s.frame(list, mine, self.get(), false);
        c.change(s, list, self.get(), own.get());
        EXPECT_EQ(s.frame(list, mine, self.get(), false), Log{});
        EXPECT_EQ(list.callbacks().size(), c.callbacksLeft);
    }
}

// A scan starts from an empty queue: what an earlier scan queued and no one
// delivered is gone, also when the scan passes over a quiet list.
TEST(CollisionCallback, AScanDropsTheEventsNoOneDelivered) {
    for (bool mayTouch : {true, false}) {
        SCOPED_TRACE(mayTouch);
        RockBeside r;
        EXPECT_EQ(r.frame(), Log{"begin:rock"});
        r.other->SetTransform(toMetres(Vec2(200.0f, 0.0f)), 0.0f);
        EXPECT_EQ(r.frame(), Log{});
        // The scan that ends the touch leaves its end queued, and the list quiet.
        r.s.world.step(1.0f / 60.0f);
        r.list.scan(r.mine, r.self.get());
        r.s.log.clear();
        r.s.world.step(1.0f / 60.0f);
        r.list.scan(r.mine, r.self.get(), mayTouch);
        r.list.deliver();
        EXPECT_EQ(r.s.log, Log{});
    }
}

TEST(CollisionCallback, FixturesOfOtherObjectsOnTheSameBodyAreSkipped) {
    Scene s;
    StrongPtr<GameObject> self = s.object("self"), welded = s.object("welded"), rock = s.object("rock");
    b2Body* shared = s.addBody(self.get(), Vec2(0, 0));
    s.addFixture(shared, welded.get(), Vec2(100, 0));
    s.addBody(rock.get(), Vec2(115, 0));  // touches only the welded piece
    CollisionCallbackList list;
    s.subscribe(list, self.get());

    EXPECT_EQ(s.frame(list, shared, self.get()), Log{});
}

TEST(CollisionCallback, BeginContactIsACopyThatOutlivesTheEngineContact) {
    Scene s;
    s.world.getWorld()->SetPhysicalBits(1);  // solid, so the contact has points
    StrongPtr<GameObject> self = s.object("self"), rock = s.object("rock");
    b2Body* mine = s.addBody(self.get(), Vec2(0, 0));
    b2Body* other = s.addBody(rock.get(), Vec2(19, 0));
    CollisionCallbackList list;
    // The first handler destroys the other body, and with it the engine's
    // contact, before the second handler reads what it was given.
    new CollisionCallback(list, kAll, kAll, self,
                          [&](GameObject*, const CollisionContact*) { s.world.getWorld()->DestroyBody(other); });
    CollisionContact seen;
    new CollisionCallback(list, kAll, kAll, self, [&](GameObject*, const CollisionContact* c) { seen = *c; });

    s.world.step(1.0f / 60.0f);
    list.scan(mine, self.get());
    list.deliver();

    EXPECT_EQ(seen.otherCategories, 1u);
    EXPECT_GE(seen.pointCount, 1);
    EXPECT_NEAR(seen.normal.x(), 1.0f, 1e-4f) << "points from own fixture to the other";
    EXPECT_NEAR(seen.points[0].x(), 10.0f, 1.0f) << "pixels";
}

}  // namespace
