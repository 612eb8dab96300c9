#include "physics/WeldMergeBatch.h"

#include "JointTestLevel.h"
#include "physics/BodyMembers.h"
#include "physics/CoWeldJoint.h"

#include <gtest/gtest.h>

#include <map>

using namespace jointtest;

namespace {

// A small ship in a few groups, welded in an order that moves grown groups
// onto others, closes a cycle, welds a massless piece and holds a piece that
// may not merge by a weld joint; once with every merge made as its weld
// starts, once with the welds' merges held back by a batch. Both must end
// alike, to the last bit.
struct BatchShip {
    b2World* world = nullptr;
    std::vector<GameObject*> boxes;
    std::vector<GameObject*> welds;
    /// Each box's own body's member list, by box index, held so that a body
    /// made later never takes its address.
    std::map<StrongPtr<BodyMembers>, int> madeFor;
    std::vector<int> whileHeld;  ///< per box: `label` of `getBody()` before the merges are made
    std::vector<float> massWhileHeld;
    std::vector<bool> jointsOnClosing;  ///< whether each weld joint holds its Box2D joint as the batch closes

    // Box i's own body: i; a body made later (a split): -1 - its first
    // member's box index; none (a dead box): -1000; one no longer in the world: -3000.
    int label(b2Body* body) const {
        if (!body) return -1000;
        bool inWorld = false;
        for (b2Body* b = world->GetBodyList(); b; b = b->GetNext()) inWorld = inWorld || b == body;
        if (!inWorld) return -3000;
        auto it = madeFor.find(StrongPtr<BodyMembers>(BodyMembers::of(body)));
        if (it != madeFor.end()) return it->second;
        CoBody* first = BodyMembers::of(body)->first();
        for (size_t i = 0; i < boxes.size(); ++i)
            if (bodyOf(boxes[i]) == first) return -1 - int(i);
        return -2000;
    }

    GameObject* weld(Level& level, int a, int b) {
        const Vec2 between = (placed(boxes[size_t(a)]) + placed(boxes[size_t(b)])) * 0.5f;
        welds.push_back(level.joint<CoWeldJoint>(Mat3::translation(between), [&](CoWeldJoint& w) {
            w.setBody0(boxes[size_t(a)]);
            w.setBody1(boxes[size_t(b)]);
        }));
        return welds.back();
    }

    // `whileOpen` runs while merges are held back (see below).
    BatchShip(Level& level, bool held, const std::function<void(BatchShip&)>& whileOpen = nullptr) {
        world = level.world().getWorld();
        auto mergeableBox = [&](float x, float y, float half, float density) {
            boxes.push_back(level.box(Vec2(x, y), mergeable, half, density));
        };
        for (int i = 0; i < 9; ++i) mergeableBox(21.5f * float(i % 5), 23.0f * float(i / 5), 10.0f + float(i), 1.0f);
        mergeableBox(130.0f, 0.0f, 10.0f, 0.0f);                         // 9: massless
        boxes.push_back(level.box(Vec2(150.0f, 20.0f), nullptr, 7.0f));  // 10: may not merge
        boxes.push_back(level.box(Vec2(150.0f, 60.0f), nullptr, 7.0f));  // 11: may not merge
        for (size_t i = 0; i < boxes.size(); ++i) madeFor[BodyMembers::of(b2BodyOf(boxes[i]))] = int(i);

        weld(level, 0, 1);  // merged before the batch: a group of two comes in
        WeldMergeBatch& batch = level.world().mergeBatch();
        if (held) batch.open();
        weld(level, 2, 3);
        weld(level, 1, 2);  // {0, 1} onto 3's body
        weld(level, 4, 5);
        weld(level, 10, 5);  // a weld joint on a piece whose group moves later
        weld(level, 3, 0);   // a cycle: one body already
        weld(level, 5, 6);
        weld(level, 6, 2);  // {4, 5, 6} onto the group of four
        weld(level, 7, 8);
        // Held back here: 5's group onto 6's, 6's onto 3's and 7 onto 8's body.
        if (whileOpen) whileOpen(*this);
        weld(level, 11, 7);  // a weld joint on a piece that has moved for the last time
        weld(level, 9, 7);   // the massless piece onto 8's body
        for (GameObject* box : boxes) {
            whileHeld.push_back(label(b2BodyOf(box)));
            massWhileHeld.push_back(bodyOf(box)->getMass());
        }
        if (held) batch.close();
        for (size_t w : {size_t(4), size_t(9)})
            jointsOnClosing.push_back(!welds[w]->isDead() && welds[w]->co<CoWeldJoint>()->getJoint());
    }
};

// Everything the two ways must agree on, in box order.
struct BatchShipView {
    std::vector<int> body;                     ///< label of each box's body
    std::vector<std::vector<int>> members;     ///< each box's body's members, as box indices
    std::vector<std::vector<float>> fixtures;  ///< each box's body: per fixture its box, then its world vertices
    std::vector<float> mass;                   ///< each box's body: mass, centre, inertia
    std::vector<float> placement;              ///< each box: x, y
    std::vector<float> joint;                  ///< the weld joint's body labels and anchors
};

int batchBoxIndex(const BatchShip& ship, GameObject* object) {
    for (size_t i = 0; i < ship.boxes.size(); ++i)
        if (ship.boxes[i] == object) return int(i);
    return -1;
}

BatchShipView batchViewOf(const BatchShip& ship) {
    BatchShipView v;
    for (GameObject* box : ship.boxes) {
        b2Body* body = b2BodyOf(box);
        v.body.push_back(ship.label(body));
        v.placement.push_back(placed(box).x());
        v.placement.push_back(placed(box).y());
        if (!body) continue;
        std::vector<int> members;
        for (BodyMembership& m : BodyMembers::of(body)->list())
            members.push_back(batchBoxIndex(ship, m.m_self->getOwner()));
        v.members.push_back(members);
        std::vector<float> fixtures;
        for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
            fixtures.push_back(float(batchBoxIndex(ship, fixtureObject(f))));
            const auto* poly = static_cast<const b2PolygonShape*>(f->GetShape());
            for (int i = 0; i < poly->m_count; ++i) {
                const b2Vec2 p = body->GetWorldPoint(poly->m_vertices[i]);
                fixtures.push_back(p.x);
                fixtures.push_back(p.y);
            }
        }
        v.fixtures.push_back(fixtures);
        v.mass.insert(v.mass.end(),
                      {body->GetMass(), body->GetLocalCenter().x, body->GetLocalCenter().y, body->GetInertia()});
    }
    b2Joint* joint = ship.welds[4]->isDead() ? nullptr : ship.welds[4]->co<CoWeldJoint>()->getJoint();
    if (joint) {
        v.joint = {float(ship.label(joint->GetBodyA())),
                   float(ship.label(joint->GetBodyB())),
                   joint->GetAnchorA().x,
                   joint->GetAnchorA().y,
                   joint->GetAnchorB().x,
                   joint->GetAnchorB().y};
    }
    return v;
}

void expectSameBatchView(const BatchShipView& held, const BatchShipView& oneByOne, const char* when) {
    EXPECT_EQ(held.body, oneByOne.body) << when;
    EXPECT_EQ(held.members, oneByOne.members) << when;
    EXPECT_EQ(held.fixtures, oneByOne.fixtures) << when;
    EXPECT_EQ(held.mass, oneByOne.mass) << when;
    EXPECT_EQ(held.placement, oneByOne.placement) << when;
    EXPECT_EQ(held.joint, oneByOne.joint) << when;
}

TEST(WeldMergeBatch, EndsExactlyAsMergingOneWeldAtATime) {
    Level oneByOneLevel, heldLevel;
    // Steps only make the fixtures: nothing moves, so the two worlds stay comparable bit for bit.
    oneByOneLevel.world().m_enabled = false;
    heldLevel.world().m_enabled = false;
    BatchShip oneByOne(oneByOneLevel, false);
    BatchShip held(heldLevel, true);

    // While held back, the pieces already answer the bodies they will end on.
    EXPECT_EQ(held.whileHeld, oneByOne.whileHeld);
    EXPECT_EQ(held.massWhileHeld, oneByOne.massWhileHeld);
    // Two groups: the seven-piece one on 3's body and {7, 8, 9} on 8's; the
    // pieces that may not merge stay alone.
    EXPECT_EQ(oneByOne.whileHeld, (std::vector<int>{3, 3, 3, 3, 3, 3, 3, 8, 8, 8, 10, 11}));

    // The joint on the piece that moved before it was made keeps its joint;
    // the one whose piece's group moved after goes until the next step.
    EXPECT_EQ(oneByOne.jointsOnClosing, (std::vector<bool>{false, true}));
    EXPECT_EQ(held.jointsOnClosing, oneByOne.jointsOnClosing);

    oneByOneLevel.frames(1);
    heldLevel.frames(1);
    const BatchShipView merged = batchViewOf(oneByOne);
    ASSERT_EQ(merged.joint.size(), 6u) << "the weld joint is rebuilt on the merged body";
    EXPECT_EQ(merged.joint[1], 3.0f);
    expectSameBatchView(batchViewOf(held), merged, "merged");

    // Later splits follow the same welds: cutting 1-2 leaves the cycle
    // 0-1-...-3-0 holding; cutting 3-0 then parts {0, 1} from the rest.
    for (size_t cut : {size_t(2), size_t(5)}) {
        oneByOne.welds[cut]->kill();
        held.welds[cut]->kill();
        oneByOneLevel.frames(1);
        heldLevel.frames(1);
        expectSameBatchView(batchViewOf(held), batchViewOf(oneByOne), "split");
    }
    EXPECT_NE(b2BodyOf(held.boxes[0]), b2BodyOf(held.boxes[2]));
    EXPECT_EQ(b2BodyOf(held.boxes[0]), b2BodyOf(held.boxes[1]));
}

// What the batch holds back is made before a weld's kill splits the group or
// a piece's kill takes it off its body, so both end as they would have.
TEST(WeldMergeBatch, AKillWhileHeldEndsAsItWouldHave) {
    struct KillCase {
        const char* name;
        std::function<void(BatchShip&)> kill;
    };
    const KillCase cases[] = {
        {"weld 6-2 cut", [](BatchShip& ship) { ship.welds[7]->kill(); }},
        {"weld 7-8 cut", [](BatchShip& ship) { ship.welds[8]->kill(); }},
        {"piece 8, whose body its group ends on, killed", [](BatchShip& ship) { ship.boxes[8]->kill(); }},
        {"piece 6 killed", [](BatchShip& ship) { ship.boxes[6]->kill(); }},
        {"piece 3 and weld 1-2 killed",
         [](BatchShip& ship) {
             ship.boxes[3]->kill();
             ship.welds[2]->kill();
         }},
    };
    for (const KillCase& c : cases) {
        Level oneByOneLevel, heldLevel;
        oneByOneLevel.world().m_enabled = false;
        heldLevel.world().m_enabled = false;
        BatchShip oneByOne(oneByOneLevel, false, c.kill);
        BatchShip held(heldLevel, true, c.kill);
        EXPECT_EQ(held.whileHeld, oneByOne.whileHeld) << c.name;
        EXPECT_EQ(held.jointsOnClosing, oneByOne.jointsOnClosing) << c.name;
        oneByOneLevel.frames(1);
        heldLevel.frames(1);
        expectSameBatchView(batchViewOf(held), batchViewOf(oneByOne), c.name);
    }
}

}  // namespace
