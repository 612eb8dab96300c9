/*
 * Exercises GoEvent and GoEventT: which handlers a firing calls, in what order, and when a handler
 * is forgotten. A handler is subscribed with an owner object and is skipped once that owner is
 * killed or freed. Dead handlers are not removed at the moment of death but by a firing that
 * reaches them or by a later subscribe, so the tests read handlerCount() after one of those. With
 * a bool result, the first true ends the firing. The later tests change the handler list, or
 * release the event itself, from inside a running handler.
 */
#include "ErrorCapture.h"
#include "TestComponents.h"

#include <gtest/gtest.h>

namespace {

// Records which handlers ran.
struct Calls {
    std::vector<int> order;
    // The closure holds a pointer to this Calls, which must therefore stay in place as long as the
    // handler may run. The default result, false, lets the firing go on to the next handler.
    std::function<bool()> handler(int id, bool result = false) {
        return [this, id, result] {
            order.push_back(id);
            return result;
        };
    }
};
}  // namespace

TEST(GoEvent, FiringWithoutHandlersReturnsFalse) {
    GoEvent<bool()> e;
    EXPECT_FALSE(e.fire());
    StrongPtr<GoEventT<void()>> t(new GoEventT<void()>);
    t->fire();
    EXPECT_EQ(t->handlerCount(), 0u);
}

TEST(GoEvent, DeadOwnersAreDroppedNotCalled) {
    auto a = newObject(), b = newObject(), c = newObject();
    Calls calls;
    GoEvent<bool()> e;
    e.subscribe(a.get(), calls.handler(1));
    e.subscribe(b.get(), calls.handler(2));
    e.subscribe(c.get(), calls.handler(3));
    // The test still holds b, so its handler is dropped for the killed state and not because the
    // object was freed.
    b->kill();
    EXPECT_FALSE(e.fire());
    EXPECT_EQ(calls.order, (std::vector<int>{1, 3}));
    EXPECT_EQ(e.handlerCount(), 2u);
}

TEST(GoEvent, FreedOwnersAndCancelledHandlersAreDropped) {
    auto a = newObject(), b = newObject();
    Calls calls;
    GoEvent<bool()> e;
    auto ha = e.subscribe(a.get(), calls.handler(1));
    e.subscribe(b.get(), calls.handler(2));
    ha->cancel();
    EXPECT_EQ(ha->getOwner(), nullptr);
    b = nullptr;  // freed: the handler held it weakly
    e.fire();
    EXPECT_TRUE(calls.order.empty());
    EXPECT_EQ(e.handlerCount(), 0u);
}

TEST(GoEvent, FirstTrueStopsTheFiring) {
    auto a = newObject(), dead = newObject();
    Calls calls;
    GoEvent<bool()> e;
    e.subscribe(a.get(), calls.handler(1, true));
    e.subscribe(a.get(), calls.handler(2));
    e.subscribe(dead.get(), calls.handler(3));
    // Killed after the last subscribe, because a subscribe would itself prune the dead handler and
    // spoil the count of 3 below.
    dead->kill();
    EXPECT_TRUE(e.fire());
    EXPECT_EQ(calls.order, std::vector<int>{1});
    EXPECT_EQ(e.handlerCount(), 3u);  // the firing never reached the dead one
}

TEST(GoEvent, FiringSkippingOneHandlerPassesOverItAlone) {
    auto a = newObject();
    Calls calls;
    GoEvent<bool()> e;
    e.subscribe(a.get(), calls.handler(1));
    auto skipped = e.subscribe(a.get(), calls.handler(2, true));
    e.subscribe(a.get(), calls.handler(3));
    // Passed over, its true cannot stop the firing either.
    EXPECT_FALSE(e.fireSkipping(skipped.get()));
    EXPECT_EQ(calls.order, (std::vector<int>{1, 3}));
    calls.order.clear();
    // A null argument skips nothing: 1 returns false, 2 returns true and ends the firing, so 3 is
    // not reached.
    EXPECT_TRUE(e.fireSkipping(nullptr));
    EXPECT_EQ(calls.order, (std::vector<int>{1, 2}));
}

TEST(GoEvent, HandlerSubscribedDuringFiringRunsInThatFiring) {
    auto a = newObject();
    Calls calls;
    GoEvent<bool(int)> e;
    e.subscribe(a.get(), [&](int v) {
        calls.order.push_back(v);
        if (v == 1)
            e.subscribe(a.get(), [&](int w) {
                // Ten times the argument tells this handler's entry from the outer one's: fire(1)
                // records 1, then 10.
                calls.order.push_back(10 * w);
                return false;
            });
        return false;
    });
    e.fire(1);
    EXPECT_EQ(calls.order, (std::vector<int>{1, 10}));
}

TEST(GoEvent, OwnerKilledByAnEarlierHandlerIsNotCalled) {
    auto a = newObject(), b = newObject();
    Calls calls;
    GoEvent<bool()> e;
    e.subscribe(a.get(), [&] {
        // Whether an owner lives is checked when its handler's turn comes, not when the firing
        // starts.
        b->kill();
        return false;
    });
    e.subscribe(b.get(), calls.handler(2));
    e.fire();
    EXPECT_TRUE(calls.order.empty());
    EXPECT_EQ(e.handlerCount(), 1u);
}

TEST(GoEvent, ChangesMadeDuringAFiringNeitherSkipNorShiftTheHandlersToCome) {
    // H1 kills H0's owner (already called, so its handler is now dead before
    // the firing's position) and then changes the list in one of these ways.
    enum class Change { Subscribe, FireAgain, SubscribeThenFireAgain };
    for (Change change : {Change::Subscribe, Change::FireAgain, Change::SubscribeThenFireAgain}) {
        SCOPED_TRACE(int(change));
        auto first = newObject(), rest = newObject();
        Calls calls;
        GoEvent<bool(int)> e;
        // Records at depth 0 alone, so a nested firing leaves no entries in the order.
        auto record = [&](int id) {
            return [&calls, id](int depth) {
                if (depth == 0) calls.order.push_back(id);
                return false;
            };
        };
        e.subscribe(first.get(), record(0));
        e.subscribe(rest.get(), [&](int depth) {
            // Stops the nested firing here; without it FireAgain would recurse without end.
            if (depth > 0) return false;
            calls.order.push_back(1);
            first->kill();
            // Pruning H0 at this point would move H2 from index 1+1 to 1, a position the outer
            // firing has already passed, and H2 would be skipped.
            if (change != Change::FireAgain) e.subscribe(rest.get(), record(3));
            if (change != Change::Subscribe) e.fire(depth + 1);
            return false;
        });
        e.subscribe(rest.get(), record(2));
        e.fire(0);
        const std::vector<int> expected =
            change == Change::FireAgain ? std::vector<int>{0, 1, 2} : std::vector<int>{0, 1, 2, 3};
        EXPECT_EQ(calls.order, expected);
        e.subscribe(rest.get(), record(4));  // after the firing: the dead handler goes now
        // The sizes match because dead H0 leaves as handler 4 arrives: H1, H2 and 4 make three for
        // FireAgain, and H3 makes four otherwise.
        EXPECT_EQ(e.handlerCount(), expected.size());
    }
}

TEST(GoEventT, ASubscriptionDuringAFiringDoesNotSkipTheHandlersToCome) {
    auto first = newObject(), rest = newObject();
    std::vector<int> order;
    StrongPtr<GoEventT<void()>> e(new GoEventT<void()>);
    e->subscribe(first.get(), [&] { order.push_back(0); });
    e->subscribe(rest.get(), [&] {
        order.push_back(1);
        first->kill();
        // Appended behind handler 2, so it runs last in this same firing.
        e->subscribe(rest.get(), [&] { order.push_back(3); });
    });
    e->subscribe(rest.get(), [&] { order.push_back(2); });
    e->fire();
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3}));
}

TEST(GoEvent, SubscribingPrunesDeadHandlers) {
    GoEvent<bool()> e;
    auto keep = newObject();
    for (int i = 0; i < 100; ++i) {
        auto passing = newObject();
        e.subscribe(passing.get(), [] { return false; });
    }  // every subscriber is freed at once; nothing fires in between
    e.subscribe(keep.get(), [] { return false; });
    // Without pruning on subscribe the count would be 101.
    EXPECT_EQ(e.handlerCount(), 1u);
}

TEST(GoEvent, EmptyFunctionIsRefusedAtSubscription) {
    auto a = newObject();
    GoEvent<bool()> e;
    StrongPtr<GoEventT<void(int)>> t(new GoEventT<void(int)>);
    ErrorCapture errors;
    EXPECT_EQ(e.subscribe(a.get(), nullptr), nullptr);
    EXPECT_EQ(t->subscribe(a.get(), std::function<void(int)>()), nullptr);
    EXPECT_EQ(errors.errors().size(), 2u);
    EXPECT_EQ(e.handlerCount(), 0u);
    EXPECT_FALSE(e.fire());
    // Had the empty function been stored, calling it here would throw std::bad_function_call.
    t->fire(1);
}

TEST(GoEvent, MemberHandlerIsDroppedWithItsTarget) {
    auto a = newObject();
    struct Listener : RefCounted {
        bool onEvent(int v) {
            seen += v;
            return false;
        }
        int seen = 0;
    };
    StrongPtr<Listener> l(new Listener);
    Listener* raw = l.get();
    GoEvent<bool(int)> e;
    // The owner a lives to the end of the test, so the later drop can come from the listener's
    // release alone.
    e.subscribe(a.get(), raw, &Listener::onEvent);
    e.fire(2);
    EXPECT_EQ(raw->seen, 2);
    l = nullptr;  // the bound object is gone; calling it would use freed memory
    e.fire(3);
    EXPECT_EQ(e.handlerCount(), 0u);
}

TEST(GoEventT, CallsEveryLiveHandlerAndSurvivesLosingItsHolder) {
    auto a = newObject(), b = newObject();
    StrongPtr<GoEventT<void(int)>> t(new GoEventT<void(int)>);
    std::vector<int> seen;
    t->subscribe(a.get(), [&](int v) {
        seen.push_back(v);
        t = nullptr;  // drops the last outside holder mid-firing
    });
    t->subscribe(b.get(), [&](int v) { seen.push_back(v + 1); });
    // Fired through a raw pointer because the first handler nulls t. The event has to stay alive
    // until its loop ends: the 6 (5 + 1) shows the second handler still ran. The pointer must not
    // be used after the call.
    GoEventT<void(int)>* raw = t.get();
    raw->fire(5);
    EXPECT_EQ(seen, (std::vector<int>{5, 6}));
}
