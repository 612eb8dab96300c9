#include "object/TemplTestSupport.h"

#include "object/CoPlacement.h"
#include "object/CoTempl.h"
#include "object/CoTransformAttach.h"

#include <tinyxml.h>

#include <cmath>

namespace {

constexpr float kHalfPi = 1.5707963f;

class CoTransformAttachTest : public TemplTest {
protected:
    // An object in the environment with a placement at the transform.
    StrongPtr<GameObject> placed(const Mat3& transform, GameObject* parent = nullptr) {
        StrongPtr<GameObject> o(new GameObject);
        o->m_envDir = m_env->m_rootDir.get();
        auto* p = new CoPlacement;
        o->setComponent(CoPlacement::typeName(), p);
        p->setTransform(transform);
        if (parent) {
            o->setParent(parent);
            parent->addChild(o.get());
        }
        return o;
    }
    // An attached object, not started yet.
    StrongPtr<GameObject> rider(GameObject* target, const Mat3* offset = nullptr) {
        StrongPtr<GameObject> o = placed(Mat3::rotation(0.3f));
        auto* a = new CoTransformAttach;
        o->setComponent(CoTransformAttach::typeName(), a);
        a->setTarget(target);
        if (offset) a->setOffset(*offset);
        return o;
    }
    static CoTransformAttach* attachOf(GameObject* o) { return o->co<CoTransformAttach>(); }
    static Mat3 transformOf(GameObject* o) { return o->co<CoPlacement>()->getTransform(); }
    static void expectNear(const Vec2& a, const Vec2& b) {
        EXPECT_NEAR(a[0], b[0], 1e-4f);
        EXPECT_NEAR(a[1], b[1], 1e-4f);
    }

    StrongPtr<Env> m_env = new Env;
};

TEST_F(CoTransformAttachTest, FollowsTheTargetTimesTheOffset) {
    StrongPtr<GameObject> target = placed(Mat3::translation(Vec2(100, 0)) * Mat3::rotation(kHalfPi));
    target->start();
    const Mat3 offset = Mat3::translation(Vec2(10, 0));
    for (bool noAngle : {false, true}) {
        SCOPED_TRACE(noAngle ? "noAngle" : "full");
        StrongPtr<GameObject> o = rider(target.get(), &offset);
        attachOf(o.get())->m_noAngle = noAngle;
        o->start();
        expectNear(positionOf(o.get()), Vec2(100, 10));
        EXPECT_NEAR(transformOf(o.get()).getAngle(), noAngle ? 0.3f : kHalfPi, 1e-4f);
        target->co<CoPlacement>()->setTransform(Mat3::translation(Vec2(200, 0)) * Mat3::rotation(kHalfPi));
        expectNear(positionOf(o.get()), Vec2(200, 10));
        EXPECT_NEAR(transformOf(o.get()).getAngle(), noAngle ? 0.3f : kHalfPi, 1e-4f);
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
    EXPECT_EQ(transformOf(o.get()), before);
}

TEST_F(CoTransformAttachTest, DiesWithItsTargetUnlessDetachOnDestroy) {
    StrongPtr<GameObject> target = placed(Mat3::translation(Vec2(100, 0)));
    StrongPtr<GameObject> dies = rider(target.get());
    StrongPtr<GameObject> stays = rider(target.get());
    attachOf(stays.get())->m_detachOnDestroy = true;
    dies->start();
    stays->start();
    target->kill();
    EXPECT_TRUE(dies->isDead());
    EXPECT_FALSE(stays->isDead());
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
    expectNear(positionOf(o.get()), Vec2(110, 0));
    attachOf(o.get())->resume();
    expectNear(positionOf(o.get()), Vec2(210, 0));
    target->co<CoPlacement>()->setTransform(Mat3::translation(Vec2(300, 0)));
    expectNear(positionOf(o.get()), Vec2(310, 0));

    // A new target while suspended is followed only from the resume on.
    attachOf(o.get())->suspend();
    attachOf(o.get())->setTarget(other.get());
    expectNear(positionOf(o.get()), Vec2(310, 0));
    attachOf(o.get())->resume();
    expectNear(positionOf(o.get()), Vec2(10, 50));

    // The target's death still counts while suspended.
    attachOf(o.get())->suspend();
    other->kill();
    EXPECT_TRUE(o->isDead());
}

TEST_F(CoTransformAttachTest, AChildWithoutOffsetKeepsItsChildOffset) {
    StrongPtr<GameObject> parent = placed(Mat3::translation(Vec2(50, 50)));
    StrongPtr<GameObject> child = rider(parent.get());
    child->setParent(parent.get());
    parent->addChild(child.get());
    child->co<CoPlacement>()->m_childOffset = Mat3::translation(Vec2(3, 4));
    parent->start();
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

    attachOf(o.get())->setTarget(second.get());
    expectNear(positionOf(o.get()), Vec2(0, 100));
    first->co<CoPlacement>()->setTransform(Mat3::translation(Vec2(7, 7)));
    expectNear(positionOf(o.get()), Vec2(0, 100));  // the former target no longer moves it
    first->kill();
    EXPECT_FALSE(o->isDead());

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
    GameObject* rider = env->findGo("attach/rider");
    ASSERT_TRUE(rider);
    EXPECT_EQ(attachOf(rider)->m_targetGo.get(), env->findGo("attach/anchor"));
    EXPECT_TRUE(attachOf(rider)->m_layerOffsetSet);
    EXPECT_EQ(attachOf(rider)->m_layerOffset, 2.0f);
    expectNear(positionOf(rider), Vec2(110, 0));
    // The template keeps the path text and writes it back unchanged.
    CoTempl* t = env->findTempl("attach/rider")->m_coTempls["transformAttach"].get();
    TiXmlElement out("transformAttach");
    t->writeXml(out);
    EXPECT_STREQ(out.FirstChildElement("targetGo")->GetText(), "anchor");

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
        StrongPtr<Env> env(new Env(openTree().get()));
        LogCapture log;
        GameObject* o = env->findGo(std::string("attach/") + c.name);
        ASSERT_TRUE(o);
        EXPECT_FALSE(attachOf(o)->m_targetGo);
        ASSERT_EQ(log.lines("error").size(), 1u);
        EXPECT_NE(log.lines("error")[0].find(c.place), std::string::npos) << log.lines("error")[0];
        EXPECT_TRUE(log.lines("engError").empty());
        // Moving any member ends: no attachment leads back to where it started.
        GameObject* mover = env->findGo(std::string("attach/") + c.mover);
        mover->co<CoPlacement>()->setTransform(Mat3::translation(Vec2(5, 6)));
        expectNear(positionOf(mover), Vec2(5, 6));
    }

    // Set from code on a started attachment.
    StrongPtr<GameObject> a = placed(Mat3::identity());
    StrongPtr<GameObject> b = rider(a.get());
    b->start();
    a->setComponent(CoTransformAttach::typeName(), new CoTransformAttach);
    a->start();
    LogCapture log;
    attachOf(a.get())->setTarget(b.get());
    EXPECT_FALSE(attachOf(a.get())->m_targetGo);
    EXPECT_TRUE(log.saw("error", "(made by code): transformAttach would close a loop"));
    a->co<CoPlacement>()->setTransform(Mat3::translation(Vec2(1, 2)));
    expectNear(positionOf(b.get()), Vec2(1, 2));
}

}  // namespace
