/*
 * Checks that an attached object, the rider, takes its placement from a target's placement times
 * an offset, and that it stops doing so when it should. Targets are moved through setTransform and
 * the rider's placement is read back, both for following by the target's events and for following
 * on demand, where the rider works out its place when it is read. Further tests cover suspending,
 * changing target or offset, the target's death, targets named in templates, and attachments that
 * would form a loop. Options such as noAngle or detachOnDestroy are set on the attachment before
 * the rider is started.
 */
#include "object/TemplTestSupport.h"

#include "object/CoPlacement.h"
#include "object/CoTempl.h"
#include "object/CoTransformAttach.h"

#include <tinyxml.h>

#include <cmath>
#include <functional>
#include <vector>

namespace {

constexpr float kHalfPi = 1.5707963f;

// The helpers return objects that are not started, so that a test can set options first and choose
// the order of the starts. The returned StrongPtr has to be kept for as long as the test uses the
// object.
class CoTransformAttachTest : public TemplTest {
protected:
    // An object in the environment with a placement at the transform.
    StrongPtr<GameObject> placed(const Mat3& transform, GameObject* parent = nullptr) {
        StrongPtr<GameObject> o(new GameObject);
        o->m_envDir = m_env->m_rootDir.get();
        auto* p = new CoPlacement;
        o->setComponent(CoPlacement::typeName(), p);
        p->setTransform(transform);
        // The parent link has two halves, the child's pointer and the parent's list, and both are
        // set here by hand.
        if (parent) {
            o->setParent(parent);
            parent->addChild(o.get());
        }
        return o;
    }
    // An attached object, not started yet.
    StrongPtr<GameObject> rider(GameObject* target, const Mat3* offset = nullptr) {
        // The rider begins at the origin with an angle of 0.3, far from the quarter turn used
        // below, so a kept angle can be told from one taken over from the target.
        StrongPtr<GameObject> o = placed(Mat3::rotation(0.3f));
        auto* a = new CoTransformAttach;
        o->setComponent(CoTransformAttach::typeName(), a);
        a->setTarget(target);
        // Without an offset setOffset is not called at all, which differs from setting an
        // identity: a child with no offset of its own falls back on its placement's m_childOffset.
        if (offset) a->setOffset(*offset);
        return o;
    }
    static CoTransformAttach* attachOf(GameObject* o) { return o->co<CoTransformAttach>(); }
    static Mat3 transformOf(GameObject* o) { return o->co<CoPlacement>()->getTransform(); }
    // The tolerance takes up float rounding from the rotations; kHalfPi itself is already rounded.
    static void expectNear(const Vec2& a, const Vec2& b) {
        EXPECT_NEAR(a[0], b[0], 1e-4f);
        EXPECT_NEAR(a[1], b[1], 1e-4f);
    }

    StrongPtr<Env> m_env = new Env;
};

TEST_F(CoTransformAttachTest, FollowsTheTargetTimesTheOffset) {
    // The target is turned by a quarter, so the offset (10, 0) points along y in the world: (100,
    // 0) + (0, 10) = (100, 10). Adding the offset without turning it would give (110, 0).
    StrongPtr<GameObject> target = placed(Mat3::translation(Vec2(100, 0)) * Mat3::rotation(kHalfPi));
    target->start();
    const Mat3 offset = Mat3::translation(Vec2(10, 0));
    for (bool noAngle : {false, true}) {
        SCOPED_TRACE(noAngle ? "noAngle" : "full");
        StrongPtr<GameObject> o = rider(target.get(), &offset);
        attachOf(o.get())->m_noAngle = noAngle;
        o->start();
        expectNear(positionOf(o.get()), Vec2(100, 10));
        // noAngle drops just the angle of the result. The position still uses the target's
        // rotation to turn the offset, so both passes expect the same point.
        EXPECT_NEAR(transformOf(o.get()).getAngle(), noAngle ? 0.3f : kHalfPi, 1e-4f);
        target->co<CoPlacement>()->setTransform(Mat3::translation(Vec2(200, 0)) * Mat3::rotation(kHalfPi));
        expectNear(positionOf(o.get()), Vec2(200, 10));
        EXPECT_NEAR(transformOf(o.get()).getAngle(), noAngle ? 0.3f : kHalfPi, 1e-4f);
        // Puts the target back, so that the second pass also starts from x = 100.
        target->co<CoPlacement>()->setTransform(Mat3::translation(Vec2(100, 0)) * Mat3::rotation(kHalfPi));
    }
}

TEST_F(CoTransformAttachTest, LayerOnlyNeverMoves) {
    StrongPtr<GameObject> target = placed(Mat3::translation(Vec2(100, 0)));
    StrongPtr<GameObject> o = rider(target.get());
    attachOf(o.get())->m_layerOnly = true;
    const Mat3 before = transformOf(o.get());
    o->start();
    target->co<CoPlacement>()->setTransform(Mat3::translation(Vec2(5, 5)));
    // An exact comparison is right here, since the placement must not be written even once,
    // neither at the start nor by the target's move.
    EXPECT_EQ(transformOf(o.get()), before);
}

TEST_F(CoTransformAttachTest, DiesWithItsTargetUnlessDetachOnDestroy) {
    StrongPtr<GameObject> target = placed(Mat3::translation(Vec2(100, 0)));
    StrongPtr<GameObject> dies = rider(target.get());
    StrongPtr<GameObject> stays = rider(target.get());
    // The option has to be on before the target dies, because it decides what the rider does on
    // that event.
    attachOf(stays.get())->m_detachOnDestroy = true;
    dies->start();
    stays->start();
    target->kill();
    EXPECT_TRUE(dies->isDead());
    EXPECT_FALSE(stays->isDead());
    // The survivor stays at the place it last took from the target.
    expectNear(positionOf(stays.get()), Vec2(100, 0));
}

TEST_F(CoTransformAttachTest, SuspendedItSkipsTheTargetsMovesAndCatchesUpOnResume) {
    StrongPtr<GameObject> target = placed(Mat3::translation(Vec2(100, 0)));
    StrongPtr<GameObject> other = placed(Mat3::translation(Vec2(0, 50)));
    target->start();
    other->start();
    const Mat3 offset = Mat3::translation(Vec2(10, 0));
    StrongPtr<GameObject> o = rider(target.get(), &offset);
    o->start();
    attachOf(o.get())->suspend();
    target->co<CoPlacement>()->setTransform(Mat3::translation(Vec2(200, 0)));
    // Still 100 + 10 from before the suspension; the move to 200 has not been passed on.
    expectNear(positionOf(o.get()), Vec2(110, 0));
    attachOf(o.get())->resume();
    // The resume itself applies the target's present place, 200 + 10, without waiting for another
    // move.
    expectNear(positionOf(o.get()), Vec2(210, 0));
    target->co<CoPlacement>()->setTransform(Mat3::translation(Vec2(300, 0)));
    expectNear(positionOf(o.get()), Vec2(310, 0));

    // A new target while suspended is followed only from the resume on.
    attachOf(o.get())->suspend();
    attachOf(o.get())->setTarget(other.get());
    expectNear(positionOf(o.get()), Vec2(310, 0));
    attachOf(o.get())->resume();
    // The target is now the other object, so the resume gives (0, 50) + (10, 0).
    expectNear(positionOf(o.get()), Vec2(10, 50));

    // The target's death still counts while suspended.
    attachOf(o.get())->suspend();
    // Suspending holds back the following of moves, but not the reaction to the target's death.
    other->kill();
    EXPECT_TRUE(o->isDead());
}

// An attachment that follows on demand is read where one that follows by
// events is, after each change either can see, and costs the target's moves nothing.
TEST_F(CoTransformAttachTest, OnDemandEveryReadSeesWhatFollowingByEventsSees) {
    StrongPtr<GameObject> target = placed(Mat3::translation(Vec2(100, 0)) * Mat3::rotation(0.5f));
    StrongPtr<GameObject> other = placed(Mat3::translation(Vec2(0, 50)));
    target->start();
    other->start();
    const Mat3 offset = Mat3::translation(Vec2(10, 3)) * Mat3::rotation(0.25f);
    StrongPtr<GameObject> byEvents = rider(target.get(), &offset);
    StrongPtr<GameObject> onDemand = rider(target.get(), &offset);
    attachOf(onDemand.get())->setFollowOnDemand(true);
    byEvents->start();
    // Counted after the first rider has subscribed and before the second one starts, so an equal
    // count below proves that the on-demand rider added no handler to the target.
    const size_t heard = target->co<CoPlacement>()->m_transformChangedEvent.handlerCount();
    onDemand->start();
    EXPECT_TRUE(onDemand->co<CoPlacement>()->followsOnDemand());
    EXPECT_EQ(target->co<CoPlacement>()->m_transformChangedEvent.handlerCount(), heard);

    auto moveTarget = [&](GameObject* o, float x) {
        // Position and angle both depend on x, so a missed move shows in each part of the
        // transform: x = 200 gives (200, 100) and an angle of 2.
        o->co<CoPlacement>()->setTransform(Mat3::translation(Vec2(x, x / 2)) * Mat3::rotation(x / 100));
    };
    // The steps build on each other and must keep their order. After "a new target" the moves of
    // the other object count and those of the first must not, and "resumed" relies on the
    // suspension one step earlier.
    const struct {
        const char* what;
        std::function<void(GameObject* rider)> onRider;  // done to each rider
        std::function<void()> after;                     // done once, after both
    } steps[] = {
        {"the target moves", nullptr, [&] { moveTarget(target.get(), 200); }},
        {"the target moves twice", nullptr,
         [&] {
             moveTarget(target.get(), 30);
             moveTarget(target.get(), 40);
         }},
        {"a store of its own",
         [](GameObject* o) { o->co<CoPlacement>()->setTransform(Mat3::translation(Vec2(-5, 5))); }, nullptr},
        {"a store of its own, then the target moves",
         [](GameObject* o) { o->co<CoPlacement>()->setTransform(Mat3::translation(Vec2(-7, 7))); },
         [&] { moveTarget(target.get(), 60); }},
        {"a new offset", [](GameObject* o) { attachOf(o)->setOffset(Mat3::translation(Vec2(0, 20))); },
         [&] { moveTarget(target.get(), 70); }},
        {"a new target", [&](GameObject* o) { attachOf(o)->setTarget(other.get()); },
         [&] {
             moveTarget(other.get(), 80);
             moveTarget(target.get(), 90);
         }},
        {"suspended", [](GameObject* o) { attachOf(o)->suspend(); }, [&] { moveTarget(other.get(), 100); }},
        {"resumed", [](GameObject* o) { attachOf(o)->resume(); }, [&] { moveTarget(other.get(), 110); }},
        {"no target", [](GameObject* o) { attachOf(o)->setTarget(nullptr); }, [&] { moveTarget(other.get(), 120); }},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        // Both riders are changed before the targets move, so they go through the same sequence
        // and can be compared at the end of the step.
        for (GameObject* o : {byEvents.get(), onDemand.get()})
            if (step.onRider) step.onRider(o);
        if (step.after) step.after();
        CoPlacement* expected = byEvents->co<CoPlacement>();
        CoPlacement* got = onDemand->co<CoPlacement>();
        // The comparison is exact: following on demand has to give the very same floats as
        // following by events, for the stored transform, its inverse and the plain read.
        EXPECT_EQ(got->getStoredTransform(), expected->getStoredTransform());
        EXPECT_EQ(got->getInverseTransform(), expected->getInverseTransform());
        EXPECT_EQ(got->getTransform(), expected->getTransform());
    }
}

TEST_F(CoTransformAttachTest, OnDemandGivesWayToListenersAndToRulesItCannotKeep) {
    StrongPtr<GameObject> target = placed(Mat3::translation(Vec2(100, 0)));
    target->start();
    const Mat3 offset = Mat3::translation(Vec2(10, 0));

    // A listener that comes later hears each move of the target as it is made.
    StrongPtr<GameObject> o = rider(target.get(), &offset);
    attachOf(o.get())->setFollowOnDemand(true);
    o->start();
    ASSERT_TRUE(o->co<CoPlacement>()->followsOnDemand());
    // Nobody listens to the rider yet, so this move goes unreported and is missing from the list
    // checked below.
    target->co<CoPlacement>()->setTransform(Mat3::translation(Vec2(200, 0)));
    std::vector<Vec2> heard;
    // A listener must be told at the moment of a move, which a placement worked out on reading
    // cannot do. Subscribing therefore switches the rider back to following by events.
    o->co<CoPlacement>()->m_transformChangedEvent.subscribe(o.get(), [&heard](const Mat3& m) {
        heard.push_back(m.getPosition());
        return false;
    });
    EXPECT_FALSE(o->co<CoPlacement>()->followsOnDemand());
    // The move to 200, made while following on demand, is not lost by the switch.
    expectNear(positionOf(o.get()), Vec2(210, 0));
    target->co<CoPlacement>()->setTransform(Mat3::translation(Vec2(300, 0)));
    // Exactly one report, for the move to 300; neither the earlier move nor the catching up was
    // reported to the new listener.
    ASSERT_EQ(heard.size(), 1u);
    expectNear(heard[0], Vec2(310, 0));

    // Rules other than the target times the offset, or a placement listened
    // to already, follow by events as before.
    const struct {
        const char* what;
        std::function<void(GameObject*)> setUp;
    } byEvents[] = {
        {"noAngle", [](GameObject* r) { attachOf(r)->m_noAngle = true; }},
        {"layerOnly", [](GameObject* r) { attachOf(r)->m_layerOnly = true; }},
        {"listened to",
         [](GameObject* r) {
             r->co<CoPlacement>()->m_transformChangedEvent.subscribe(r, [](const Mat3&) { return false; });
         }},
        {"marked",
         [](GameObject* r) {
             static CoPlacement::StoreMark mark;  // outlives the rider
             ASSERT_TRUE(r->co<CoPlacement>()->setStoreMark(&mark));
         }},
    };
    for (const auto& c : byEvents) {
        SCOPED_TRACE(c.what);
        StrongPtr<GameObject> r = rider(target.get(), &offset);
        // The obstacle is in place before on-demand following is asked for, so the request is made
        // but must not take effect at the start.
        c.setUp(r.get());
        attachOf(r.get())->setFollowOnDemand(true);
        r->start();
        EXPECT_FALSE(r->co<CoPlacement>()->followsOnDemand());
    }

    // Switched on while following by events, and off again, it moves nothing by itself.
    StrongPtr<GameObject> late = rider(target.get(), &offset);
    late->start();
    // Overwrites the followed place (110, 0) with one of the rider's own. Switching the mode must
    // leave it alone, and the next move of the target replaces it with 400 + 10.
    late->co<CoPlacement>()->setTransform(Mat3::translation(Vec2(1, 1)));
    attachOf(late.get())->setFollowOnDemand(true);
    EXPECT_TRUE(late->co<CoPlacement>()->followsOnDemand());
    expectNear(positionOf(late.get()), Vec2(1, 1));
    target->co<CoPlacement>()->setTransform(Mat3::translation(Vec2(400, 0)));
    expectNear(positionOf(late.get()), Vec2(410, 0));
    attachOf(late.get())->setFollowOnDemand(false);
    EXPECT_FALSE(late->co<CoPlacement>()->followsOnDemand());
    // Following by events has to work again after the switch back, or the rider would stay at 410.
    target->co<CoPlacement>()->setTransform(Mat3::translation(Vec2(500, 0)));
    expectNear(positionOf(late.get()), Vec2(510, 0));
}

TEST_F(CoTransformAttachTest, AChildWithoutOffsetKeepsItsChildOffset) {
    StrongPtr<GameObject> parent = placed(Mat3::translation(Vec2(50, 50)));
    StrongPtr<GameObject> child = rider(parent.get());
    // rider() makes an object without a parent, so the link is added here. The parent is then both
    // the child's parent and its target.
    child->setParent(parent.get());
    parent->addChild(child.get());
    child->co<CoPlacement>()->m_childOffset = Mat3::translation(Vec2(3, 4));
    parent->start();
    // The parent's place plus the child offset: (50 + 3, 50 + 4).
    expectNear(positionOf(child.get()), Vec2(53, 54));
    parent->co<CoPlacement>()->setTransform(Mat3::translation(Vec2(0, 0)));
    expectNear(positionOf(child.get()), Vec2(3, 4));
    // The child holds its parent: killing the pair lets both go (the sanitizer build checks).
    parent->kill();
    EXPECT_FALSE(attachOf(child.get())->m_targetGo);
}

TEST_F(CoTransformAttachTest, SetTargetBeforeAndAfterStart) {
    StrongPtr<GameObject> first = placed(Mat3::translation(Vec2(100, 0)));
    StrongPtr<GameObject> second = placed(Mat3::translation(Vec2(0, 100)));
    StrongPtr<GameObject> o = rider(nullptr);
    attachOf(o.get())->setTarget(first.get());
    const Mat3 before = transformOf(o.get());
    EXPECT_EQ(transformOf(o.get()), before);  // nothing moves before start
    o->start();
    expectNear(positionOf(o.get()), Vec2(100, 0));

    // On a started rider a new target applies at once, without a move of that target.
    attachOf(o.get())->setTarget(second.get());
    expectNear(positionOf(o.get()), Vec2(0, 100));
    first->co<CoPlacement>()->setTransform(Mat3::translation(Vec2(7, 7)));
    expectNear(positionOf(o.get()), Vec2(0, 100));  // the former target no longer moves it
    // Changing the target must drop the handler for the old target's death as well as the one for
    // its moves, or this would kill the rider.
    first->kill();
    EXPECT_FALSE(o->isDead());

    // Clearing the target leaves the rider where it is and frees it from the second object's moves
    // and death.
    attachOf(o.get())->setTarget(nullptr);
    second->co<CoPlacement>()->setTransform(Mat3::translation(Vec2(9, 9)));
    expectNear(positionOf(o.get()), Vec2(0, 100));
    second->kill();
    EXPECT_FALSE(o->isDead());
    EXPECT_EQ(second->m_killedEvent.handlerCount(), 0u);  // the cancelled handler was dropped
}

TEST_F(CoTransformAttachTest, SetOffsetMovesAStartedObjectAtOnce) {
    StrongPtr<GameObject> target = placed(Mat3::translation(Vec2(100, 0)));
    StrongPtr<GameObject> o = rider(target.get());
    o->start();
    attachOf(o.get())->setOffset(Mat3::translation(Vec2(0, 20)));
    expectNear(positionOf(o.get()), Vec2(100, 20));
}

TEST_F(CoTransformAttachTest, FromATemplateTheTargetIsAnObjectPath) {
    StrongPtr<Env> env(new Env(openTree().get()));
    // From here on this local hides the fixture's rider() helper.
    GameObject* rider = env->findGo("attach/rider");
    ASSERT_TRUE(rider);
    // The template's text is just "anchor", yet the object found is attach/anchor, so the path is
    // taken relative to the rider's own directory.
    EXPECT_EQ(attachOf(rider)->m_targetGo.get(), env->findGo("attach/anchor"));
    EXPECT_TRUE(attachOf(rider)->m_layerOffsetSet);
    EXPECT_EQ(attachOf(rider)->m_layerOffset, 2.0f);
    expectNear(positionOf(rider), Vec2(110, 0));
    // The template keeps the path text and writes it back unchanged.
    CoTempl* t = env->findTempl("attach/rider")->ownComponentTempl("transformAttach");
    TiXmlElement out("transformAttach");
    t->writeXml(out);
    EXPECT_STREQ(out.FirstChildElement("targetGo")->GetText(), "anchor");

    // A target that comes out null does not stop the object itself from being made.
    GameObject* lost = env->findGo("attach/lost");
    ASSERT_TRUE(lost);
    EXPECT_FALSE(attachOf(lost)->m_targetGo);
}

TEST_F(CoTransformAttachTest, AttachmentLoopsAreRefusedWithOneReport) {
    struct Case {
        const char* name;   // the object asked for (it makes the others of its loop)
        const char* place;  // where the refused attachment comes from
        const char* mover;  // an object of the loop that is moved afterwards
    } cases[] = {
        {"selfish", "attach/objects.xml:18: transformAttach targets its own object", "selfish"},
        {"ping", "attach/objects.xml:22: transformAttach would close a loop of attachments", "pong"},
        {"one", "attach/objects.xml:30: transformAttach would close a loop of attachments", "three"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new environment, so no object from an earlier loop exists yet and the
        // attachments are made afresh by findGo. The log capture starts just before that call and
        // must see a single error.
        StrongPtr<Env> env(new Env(openTree().get()));
        LogCapture log;
        GameObject* o = env->findGo(std::string("attach/") + c.name);
        ASSERT_TRUE(o);
        // The object asked for is the one left without a target, which is what opens the loop.
        EXPECT_FALSE(attachOf(o)->m_targetGo);
        ASSERT_EQ(log.lines("error").size(), 1u);
        EXPECT_NE(log.lines("error")[0].find(c.place), std::string::npos) << log.lines("error")[0];
        EXPECT_TRUE(log.lines("engError").empty());
        // Moving any member ends: no attachment leads back to where it started.
        GameObject* mover = env->findGo(std::string("attach/") + c.mover);
        // If the loop were still closed, the move would come back round to the mover and either
        // not end or shift it away from (5, 6).
        mover->co<CoPlacement>()->setTransform(Mat3::translation(Vec2(5, 6)));
        expectNear(positionOf(mover), Vec2(5, 6));
    }

    // Set from code on a started attachment.
    StrongPtr<GameObject> a = placed(Mat3::identity());
    StrongPtr<GameObject> b = rider(a.get());
    b->start();
    // b already follows a when a gets its own attachment, so pointing a at b would close a loop of
    // two. The check has to work in setTarget too, not just when objects are made from templates.
    a->setComponent(CoTransformAttach::typeName(), new CoTransformAttach);
    a->start();
    LogCapture log;
    attachOf(a.get())->setTarget(b.get());
    EXPECT_FALSE(attachOf(a.get())->m_targetGo);
    // An attachment made in code has no file and line to name, so the report says that instead.
    EXPECT_TRUE(log.saw("error", "(made by code): transformAttach would close a loop"));
    a->co<CoPlacement>()->setTransform(Mat3::translation(Vec2(1, 2)));
    // The refusal leaves the existing attachment intact: b still follows a.
    expectNear(positionOf(b.get()), Vec2(1, 2));
}

}  // namespace
