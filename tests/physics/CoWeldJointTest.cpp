#include "physics/CoWeldJoint.h"

#include "JointTestLevel.h"
#include "object/ErrorCapture.h"
#include "physics/BodyMembers.h"
#include "physics/CollisionCallback.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace jointtest;

namespace {

GameObject* weld(Level& level, GameObject* a, GameObject* b) {
    Vec2 between = (placed(a) + placed(b)) * 0.5f;
    return level.joint<CoWeldJoint>(Mat3::translation(between), [&](CoWeldJoint& w) {
        w.setBody0(a);
        w.setBody1(b);
    });
}

// A row of touching mergeable boxes, each welded to the next.
struct Chain {
    std::vector<GameObject*> boxes;
    std::vector<GameObject*> welds;

    Chain(Level& level, int n, const std::function<void(CoBody&)>& setup = mergeable) {
        for (int i = 0; i < n; ++i) boxes.push_back(level.box(Vec2(20.0f * float(i), 0.0f), setup));
        for (int i = 0; i + 1 < n; ++i) welds.push_back(weld(level, boxes[size_t(i)], boxes[size_t(i) + 1]));
    }
};

// Bodies of one category that collide with it: they touch one another.
void touching(CoBody& b) {
    b.m_collideBelong = 1;
    b.m_collideWith = 1;
}

void mergeableAndTouching(CoBody& b) {
    mergeable(b);
    touching(b);
}

// A callback on each box of the chain that tells `heard` "boxN begins" and
// "boxN ends"; with `killWhatIsMet`, a begin also kills what the box met.
std::vector<StrongPtr<CollisionCallback>> hearEachBox(const Chain& chain, std::vector<std::string>& heard,
                                                      bool killWhatIsMet = false) {
    std::vector<StrongPtr<CollisionCallback>> callbacks;
    for (size_t i = 0; i < chain.boxes.size(); ++i) {
        const std::string name = "box" + std::to_string(i);
        callbacks.emplace_back(new CollisionCallback(
            bodyOf(chain.boxes[i])->collisions(), 0xFFFFFFFFu, 0xFFFFFFFFu, StrongPtr<GameObject>(chain.boxes[i]),
            [&heard, name, killWhatIsMet](GameObject* other, const CollisionContact*) {
                heard.push_back(name + " begins");
                if (killWhatIsMet) other->kill();
            },
            [&heard, name](GameObject*, const CollisionContact*) { heard.push_back(name + " ends"); }));
    }
    return callbacks;
}

std::vector<CoBody*> membersOf(b2Body* body) {
    std::vector<CoBody*> out;
    for (BodyMembership& m : BodyMembers::of(body)->list()) out.push_back(m.m_self);
    return out;
}

// Sum of m v over the distinct Box2D bodies of the objects (metres, kilograms).
b2Vec2 momentum(const std::vector<GameObject*>& objects) {
    std::set<b2Body*> bodies;
    for (GameObject* o : objects) bodies.insert(b2BodyOf(o));
    b2Vec2 p(0.0f, 0.0f);
    for (b2Body* b : bodies) p += b->GetMass() * b->GetLinearVelocity();
    return p;
}

TEST(CoWeldJoint, AChainOfFiveWeldedBoxesIsOneBodyWithTheirMass) {
    Level level;
    Chain chain(level, 5);
    const float one = b2BodyOf(chain.boxes[0])->GetMass();
    level.frames(1);

    b2Body* shared = b2BodyOf(chain.boxes[4]);
    for (GameObject* box : chain.boxes) EXPECT_EQ(b2BodyOf(box), shared);
    EXPECT_NEAR(shared->GetMass(), 5.0f * one, 1e-4f);
    int fixtures = 0;
    for (b2Fixture* f = shared->GetFixtureList(); f; f = f->GetNext()) ++fixtures;
    EXPECT_EQ(fixtures, 5);
    // Every piece kept its place in the world.
    for (size_t i = 0; i < chain.boxes.size(); ++i) {
        EXPECT_NEAR(placed(chain.boxes[i]).x(), 20.0f * float(i), 1e-3f);
        EXPECT_NEAR(placed(chain.boxes[i]).y(), 0.0f, 1e-3f);
    }
}

TEST(CoWeldJoint, KillingTheMiddleWeldSplitsTheChainAndKeepsItsMomentum) {
    Level level;
    // A body split off starts with gravity on, whatever its pieces say: no gravity here.
    level.world().setGravity(Vec2(0.0f, 0.0f));
    Chain chain(level, 5);
    level.frames(1);
    b2Body* shared = b2BodyOf(chain.boxes[0]);
    shared->SetLinearVelocity(b2Vec2(3.0f, -1.0f));
    shared->SetAngularVelocity(0.7f);
    const b2Vec2 before = momentum(chain.boxes);
    const float mass = shared->GetMass();

    chain.welds[1]->kill();  // between the second and the third box
    level.frames(1);

    b2Body* left = b2BodyOf(chain.boxes[0]);
    b2Body* right = b2BodyOf(chain.boxes[4]);
    EXPECT_NE(left, right);
    EXPECT_EQ(b2BodyOf(chain.boxes[1]), left);
    EXPECT_EQ(b2BodyOf(chain.boxes[2]), right);
    EXPECT_EQ(b2BodyOf(chain.boxes[3]), right);
    EXPECT_NEAR(left->GetMass() + right->GetMass(), mass, 1e-4f);
    EXPECT_NEAR(left->GetMass() * 3.0f, right->GetMass() * 2.0f, 1e-4f);
    const b2Vec2 after = momentum(chain.boxes);
    EXPECT_NEAR(after.x, before.x, 1e-3f * mass);
    EXPECT_NEAR(after.y, before.y, 1e-3f * mass);
    // Both halves go on turning as the whole did.
    EXPECT_NEAR(left->GetAngularVelocity(), 0.7f, 1e-4f);
    EXPECT_NEAR(right->GetAngularVelocity(), 0.7f, 1e-4f);
}

TEST(CoWeldJoint, MergesIntoBody1sBodyAndSplitsAlongTheRemainingWelds) {
    Level level;
    GameObject* a = level.box(Vec2(0.0f, 0.0f), mergeable);
    GameObject* b = level.box(Vec2(20.0f, 0.0f), mergeable);
    GameObject* c = level.box(Vec2(40.0f, 0.0f), mergeable);
    b2Body* cBody = b2BodyOf(c);
    GameObject* j1 = weld(level, a, b);
    GameObject* j2 = weld(level, b, c);
    EXPECT_EQ(membersOf(cBody), (std::vector<CoBody*>{bodyOf(c), bodyOf(b), bodyOf(a)}));
    level.frames(1);
    cBody->SetLinearVelocity(b2Vec2(1.0f, 0.0f));

    // Killing J2 leaves C alone on its body; B and A move together onto a new one.
    j2->kill();
    EXPECT_EQ(membersOf(cBody), std::vector<CoBody*>{bodyOf(c)});
    EXPECT_EQ(b2BodyOf(a), b2BodyOf(b));
    EXPECT_NE(b2BodyOf(a), cBody);
    EXPECT_EQ(membersOf(b2BodyOf(a)), (std::vector<CoBody*>{bodyOf(b), bodyOf(a)}));
    level.frames(1);
    EXPECT_NEAR(cBody->GetLinearVelocity().x, 1.0f, 1e-4f);

    // Killing J1 then parts A from B.
    j1->kill();
    EXPECT_NE(b2BodyOf(a), b2BodyOf(b));
    level.frames(1);
    // A's placement was one step behind its body when it split off.
    EXPECT_NEAR(placed(a).x(), placed(b).x() - 20.0f, 1.0f);
}

// Massless pieces are static at start; a group of them that breaks off goes
// onto a new dynamic body, which must fall and take pushes like any other.
TEST(CoWeldJoint, AMasslessGroupThatBreaksOffFalls) {
    Level level;
    level.world().setGravity(Vec2(0.0f, 400.0f));
    auto massless = [](CoBody& b) { b.m_mergeable = true; };
    GameObject* a = level.box(Vec2(0.0f, 0.0f), massless, 10.0f, 0.0f);
    GameObject* b = level.box(Vec2(20.0f, 0.0f), massless, 10.0f, 0.0f);
    GameObject* c = level.box(Vec2(40.0f, 0.0f), massless, 10.0f, 0.0f);
    weld(level, a, b);
    GameObject* j2 = weld(level, b, c);
    level.frames(1);
    ASSERT_EQ(b2BodyOf(c)->GetType(), b2_staticBody);

    j2->kill();  // B and A go onto a new dynamic body
    level.frames(1);
    b2Body* broken = b2BodyOf(a);
    ASSERT_EQ(broken->GetType(), b2_dynamicBody);
    EXPECT_FLOAT_EQ(broken->GetMass(), 1.0f);
    level.frames(30);
    EXPECT_GT(placed(a).y(), 10.0f) << "falls";
    EXPECT_NEAR(placed(c).y(), 0.0f, 1e-4f) << "the rest stays static";
    const float vx = broken->GetLinearVelocity().x;
    bodyOf(a)->applyImpulse(placed(a), Vec2(40.0f, 0.0f));
    EXPECT_NEAR(broken->GetLinearVelocity().x - vx, 1.0f, 1e-4f) << "an impulse of 1 on mass 1";
}

TEST(CoWeldJoint, WeldingPiecesThatAlreadyShareABodyMovesNothing) {
    Level level;
    Chain chain(level, 3);
    b2Body* shared = b2BodyOf(chain.boxes[2]);
    const std::vector<CoBody*> order = membersOf(shared);
    // A weld closing a cycle: the first and last box are on one body already.
    GameObject* closing = weld(level, chain.boxes[0], chain.boxes[2]);
    EXPECT_EQ(membersOf(shared), order);

    // With the cycle, losing one weld leaves everything connected.
    chain.welds[0]->kill();
    EXPECT_EQ(membersOf(shared), order);
    closing->kill();
    EXPECT_NE(b2BodyOf(chain.boxes[0]), shared);
}

TEST(CoWeldJoint, PiecesThatMayNotMergeAreHeldByAWeldJoint) {
    Level level;
    GameObject* a = level.box(Vec2(0.0f, 0.0f), mergeable);
    GameObject* b = level.box(Vec2(20.0f, 0.0f));
    b2Body* aBody = b2BodyOf(a);
    GameObject* w = weld(level, a, b);
    auto* joint = w->co<CoWeldJoint>();
    ASSERT_TRUE(joint->isJointed());
    ASSERT_NE(joint->getJoint(), nullptr);
    EXPECT_EQ(b2BodyOf(a), aBody);
    EXPECT_NE(b2BodyOf(b), aBody);

    // The joint holds: a push on one moves both.
    bodyOf(b)->setLinearVelocity(Vec2(100.0f, 0.0f));
    level.frames(30);
    EXPECT_NEAR(placed(b).x() - placed(a).x(), 20.0f, 0.5f);
    EXPECT_GT(placed(a).x(), 10.0f);

    // A piece that dies takes the weld's object with it.
    a->kill();
    EXPECT_TRUE(w->isDead());
    level.frames(1);
}

TEST(CoWeldJoint, AJointedWeldFollowsItsPieceOntoAMergedBody) {
    Level level;
    GameObject* a = level.box(Vec2(0.0f, 0.0f), mergeable);
    GameObject* b = level.box(Vec2(20.0f, 0.0f), mergeable);
    GameObject* c = level.box(Vec2(40.0f, 0.0f));
    GameObject* held = weld(level, b, c);
    weld(level, b, a);  // moves B onto A's body, which destroys and later rebuilds the B-C joint
    auto* joint = held->co<CoWeldJoint>();
    EXPECT_EQ(joint->getJoint(), nullptr);
    level.frames(1);
    ASSERT_NE(joint->getJoint(), nullptr);
    EXPECT_EQ(joint->getJoint()->GetBodyA(), b2BodyOf(a));
    EXPECT_NEAR(toPixels(joint->getJoint()->GetAnchorA()).x(), 30.0f, 1e-3f);
}

TEST(CoWeldJoint, KillingAMergedPieceDropsItsFixturesButKeepsTheGroupUntilItsWeldsGo) {
    Level level;
    Chain chain(level, 3);
    level.frames(1);
    b2Body* shared = b2BodyOf(chain.boxes[0]);
    const float mass = shared->GetMass();
    chain.boxes[1]->kill();
    level.frames(1);
    EXPECT_NEAR(shared->GetMass(), mass * 2.0f / 3.0f, 1e-4f);
    EXPECT_EQ(b2BodyOf(chain.boxes[2]), shared);

    // The dead middle piece still connects its neighbours through its welds.
    chain.welds[0]->kill();
    EXPECT_NE(b2BodyOf(chain.boxes[0]), b2BodyOf(chain.boxes[2]));
}

// Moving one piece of a merged pair moves that piece alone, whether it joined
// the shared body first or last, and whether the pair splits before the next
// step or after it: the other piece stays where it was, and each piece's
// fixtures follow its placement.
TEST(CoWeldJoint, MovingOneMergedPieceMovesItAloneWhicheverJoinedFirst) {
    struct Case {
        bool moveFirstMember;
        bool splitBeforeAStep;
    };
    for (const Case& c : {Case{true, true}, Case{true, false}, Case{false, true}, Case{false, false}}) {
        SCOPED_TRACE(testing::Message() << "first " << c.moveFirstMember << " split first " << c.splitBeforeAStep);
        Level level;
        level.world().setGravity(Vec2(0.0f, 0.0f));
        GameObject* a = level.box(Vec2(0.0f, 0.0f), mergeable);
        GameObject* b = level.box(Vec2(20.0f, 0.0f), mergeable);
        GameObject* pair = weld(level, a, b);
        ASSERT_EQ(membersOf(b2BodyOf(b)), (std::vector<CoBody*>{bodyOf(b), bodyOf(a)}));
        GameObject* moved = c.moveFirstMember ? b : a;
        GameObject* stays = c.moveFirstMember ? a : b;
        level.frames(1);
        const Vec2 home = placed(stays);
        const Vec2 movedBy(200.0f, 50.0f);

        moved->co<CoPlacement>()->setTransform(Mat3::translation(placed(moved) + movedBy));
        if (c.splitBeforeAStep) pair->kill();
        level.frames(1);
        if (!c.splitBeforeAStep) {
            EXPECT_EQ(b2BodyOf(moved), b2BodyOf(stays));
            pair->kill();
            level.frames(1);
        }
        EXPECT_NE(b2BodyOf(moved), b2BodyOf(stays));
        EXPECT_NEAR(placed(stays).x(), home.x(), 1e-3f);
        EXPECT_NEAR(placed(stays).y(), home.y(), 1e-3f);
        EXPECT_NEAR(placed(moved).x(), home.x() + (c.moveFirstMember ? 20.0f : -20.0f) + movedBy.x(), 1e-3f);
        EXPECT_NEAR(placed(moved).y(), movedBy.y(), 1e-3f);
        for (GameObject* piece : {moved, stays}) {
            for (b2Fixture* f = b2BodyOf(piece)->GetFixtureList(); f; f = f->GetNext()) {
                const b2AABB& box = f->GetAABB(0);
                EXPECT_NEAR(toPixels(box.GetCenter()).x(), placed(fixtureObject(f)).x(), 1e-2f);
                EXPECT_NEAR(toPixels(box.GetCenter()).y(), placed(fixtureObject(f)).y(), 1e-2f);
            }
        }
    }
}

// The members of a merged body each hear their own touches: the one that
// meets another body begins and ends its touch, the others hear nothing, also
// when the touch starts some steps after they last looked.
TEST(CoWeldJoint, EachMemberOfAMergedBodyHearsItsOwnTouchesOnly) {
    Level level;
    level.world().setGravity(Vec2(0.0f, 0.0f));
    Chain chain(level, 3, mergeableAndTouching);
    GameObject* wall = level.box(Vec2(-10.0f, 100.0f), touching);
    std::vector<std::string> heard;
    const auto callbacks = hearEachBox(chain, heard);
    level.frames(3);
    EXPECT_TRUE(heard.empty());

    // Towards the wall below the first box, then away from it.
    bodyOf(chain.boxes[0])->setLinearVelocity(Vec2(0.0f, 600.0f));
    for (int i = 0; i < 30 && heard.empty(); ++i) level.frames(1);
    EXPECT_EQ(heard, std::vector<std::string>{"box0 begins"});
    bodyOf(chain.boxes[0])->setLinearVelocity(Vec2(0.0f, -600.0f));
    bodyOf(wall)->setLinearVelocity(Vec2(0.0f, 0.0f));
    level.frames(10);
    EXPECT_EQ(heard, (std::vector<std::string>{"box0 begins", "box0 ends"}));
}

// A handler that kills what the members of a merged body touch ends those
// touches at once: the members that scan after it in the same frame hear
// nothing of them, although the frame began with them touching.
TEST(CoWeldJoint, MembersScanningAfterAKillInTheirFrameDoNotHearItsTouch) {
    Level level;
    level.world().setGravity(Vec2(0.0f, 0.0f));
    Chain chain(level, 2, mergeableAndTouching);
    level.frames(1);
    ASSERT_EQ(b2BodyOf(chain.boxes[0]), b2BodyOf(chain.boxes[1]));
    std::vector<std::string> heard;
    const auto callbacks = hearEachBox(chain, heard, true);
    // Across the seam between the two boxes, overlapping both.
    GameObject* ball = level.box(Vec2(10.0f, 19.0f), touching);
    level.frames(4);
    EXPECT_TRUE(ball->isDead());
    EXPECT_EQ(heard, (std::vector<std::string>{"box0 begins", "box0 ends"}));
}

// The contact pass of a body lists each member's touching contacts for its
// scan. A piece that leaves a shared body for another after the passes ran
// in the step is not handed the list of the body it left: those contacts are
// not the new body's, and they stay until the next step rebuilds both.
TEST(CoWeldJoint, APieceThatJoinsABodyAfterItsContactPassGetsNoListFromItsOldBody) {
    Level level;
    level.world().setGravity(Vec2(0.0f, 0.0f));
    Chain chain(level, 2, mergeableAndTouching);
    GameObject* piece = chain.boxes[0];
    level.box(Vec2(0.0f, 19.0f), touching);
    GameObject* other = level.box(Vec2(200.0f, 0.0f), touching);
    level.frames(2);
    ASSERT_EQ(b2BodyOf(piece), b2BodyOf(chain.boxes[1]));
    const uint64_t step = WoPhysical::stepsTaken();
    BodyMembership& member = bodyOf(piece)->membership();
    BodyMembers* left = BodyMembers::of(b2BodyOf(piece));
    ASSERT_TRUE(left->mayTouch(member, step));
    const std::vector<TouchingContact>* listed = left->touchingContactsOf(member);
    ASSERT_NE(listed, nullptr);
    EXPECT_EQ(listed->size(), 1u);

    BodyMembers* joined = BodyMembers::of(b2BodyOf(other));
    EXPECT_FALSE(joined->mayTouch(other->co<CoBody>()->membership(), step));
    bodyOf(piece)->attachToBody(b2BodyOf(other));
    ASSERT_EQ(BodyMembers::of(b2BodyOf(piece)), joined);
    EXPECT_EQ(joined->touchingContactsOf(member), nullptr);
}

TEST(CoWeldJoint, BadEndsAreReportedAndMakeNoWeld) {
    Level level;
    GameObject* a = level.box(Vec2(0.0f, 0.0f), mergeable);
    GameObject* dead = level.box(Vec2(20.0f, 0.0f), mergeable);
    dead->kill();
    GameObject* bodiless = level.object(Mat3::identity());
    bodiless->start();
    struct Case {
        GameObject* other;
        const char* error;
    };
    for (const Case& c : {Case{a, "same object"}, Case{dead, "already dead"}, Case{bodiless, "no physics body"}}) {
        ErrorCapture errors;
        GameObject* w = weld(level, a, c.other);
        EXPECT_TRUE(errors.saw(c.error)) << c.error;
        w->kill();
    }
    // Unset ends quietly do nothing.
    GameObject* unset = level.joint<CoWeldJoint>(Mat3::identity(), [&](CoWeldJoint& w) { w.setBody0(a); });
    unset->kill();
    EXPECT_EQ(membersOf(b2BodyOf(a)), std::vector<CoBody*>{bodyOf(a)});
    level.frames(1);
}

}  // namespace
