#include "physics/CoRaycastCollider.h"

#include "physics/MotionWorld.h"
#include "shape/ShapeMulti.h"

#include <algorithm>
#include <functional>
#include <vector>

using namespace motion;

namespace {

// A shell flying right at 3000 pixels per second (50 per think) from x = 0,
// and the walls it may cross.
struct Range : MotionWorld {
    GameObject* shell = nullptr;
    CoRaycastCollider* collider = nullptr;

    Range() {
        Spec spec;
        spec.shape = box(2.0f, 2.0f);
        spec.gravity = false;
        spec.belong = kBullet;
        spec.with = kShip;
        spec.velocity = Vec2(3000, 0);
        shell = make(spec);
        collider = attach<CoRaycastCollider>(shell);
    }
    // A thin wall whose left face is at x, 2 pixels thick.
    GameObject* wall(float x, unsigned belong = kShip, unsigned with = kBullet | kShip) {
        Spec spec;
        spec.position = Vec2(x + 1.0f, 0);
        spec.shape = box(1.0f, 100.0f);
        spec.density = 0.0f;
        spec.belong = belong;
        spec.with = with;
        return add(spec);
    }
    static std::vector<GameObject*> objects(const CoRaycastCollider::HitList& hits) {
        std::vector<GameObject*> out;
        for (const auto& h : hits) out.push_back(h->m_object.get());
        return out;
    }
};

using Objects = std::vector<GameObject*>;

// A slab 2 pixels thick whose left face is at x, in its object's local pixels.
StrongPtr<Shape> slab(float x) {
    StrongPtr<ShapeConvexPoly> s(new ShapeConvexPoly);
    s->setVertices({{x, -100}, {x + 2, -100}, {x + 2, 100}, {x, 100}});
    s->rebuild();
    return StrongPtr<Shape>(s.get());
}

TEST(CoRaycastCollider, CatchesAShellThatTunnelsThroughAThinWallBetweenTwoThinks) {
    Range r;
    GameObject* wall = r.wall(120.0f);
    r.shell->start();
    r.frames(3);  // thinks at x = 0, 50, 100: nothing crossed yet, the wall ahead at the third
    EXPECT_TRUE(r.collider->m_hits.empty());
    EXPECT_EQ(Range::objects(r.collider->m_hitsAhead), Objects{wall});
    ASSERT_EQ(r.collider->m_hitsAhead.size(), 1u);
    EXPECT_NEAR(r.collider->m_hitsAhead[0]->m_pos.x(), 120.0f, 0.01f);

    r.frame();  // the think at x = 150: the wall lies between 100 and 150
    EXPECT_EQ(Range::objects(r.collider->m_hits), Objects{wall});
    EXPECT_EQ(Range::objects(r.collider->m_prevHitsAhead), Objects{wall});
    EXPECT_TRUE(r.collider->m_hitsAhead.empty());
    EXPECT_NEAR(r.collider->m_hits[0]->m_pos.x(), 120.0f, 0.01f);

    // The contacts alone never stopped it: the wall was skipped between two steps.
    r.frames(3);
    EXPECT_GT(positionOf(r.shell).x(), 200.0f);
    EXPECT_NEAR(velocityOf(r.shell).x(), 3000.0f, 1e-2f);
}

TEST(CoRaycastCollider, ListsHitsInOrderAlongTheSegmentEachObjectOnce) {
    Range r;
    GameObject* near = r.wall(110.0f);
    GameObject* far = r.wall(140.0f);
    // One object of two slabs, at x = 125 and x = 170: listed once, at the nearer.
    MotionWorld::Spec spec;
    StrongPtr<ShapeMulti> two(new ShapeMulti);
    two->setShapes({slab(125.0f), slab(170.0f)});
    two->rebuild();
    spec.shape = StrongPtr<Shape>(two.get());
    spec.density = 0.0f;
    spec.with = kBullet;
    GameObject* both = r.add(spec);

    r.shell->start();
    r.frames(3);  // at x = 100: segment 50 .. 150, present 100
    EXPECT_TRUE(r.collider->m_hits.empty());
    EXPECT_EQ(Range::objects(r.collider->m_hitsAhead), (Objects{near, both, far}));
    EXPECT_NEAR(r.collider->m_hitsAhead[1]->m_pos.x(), 125.0f, 0.01f);

    r.frame();  // at x = 150: segment 100 .. 200, present 150, both slabs crossed
    EXPECT_EQ(Range::objects(r.collider->m_hits), (Objects{near, both, far}));
    EXPECT_NEAR(r.collider->m_hits[1]->m_pos.x(), 125.0f, 0.01f);
    EXPECT_TRUE(r.collider->m_hitsAhead.empty());
}

TEST(CoRaycastCollider, ObjectsEnteredAtTheSameFractionAreListedByAddress) {
    Range r;
    // Walls on one spot: the segment enters them all at once. Enough of them
    // that the broad phase reports them in another order than their addresses.
    Objects walls;
    for (int i = 0; i < 6; ++i) walls.push_back(r.wall(120.0f));
    std::sort(walls.begin(), walls.end(), std::less<GameObject*>());
    r.shell->start();
    r.frames(4);
    EXPECT_EQ(Range::objects(r.collider->m_hits), walls);
    EXPECT_EQ(Range::objects(r.collider->m_prevHitsAhead), walls);
}

TEST(CoRaycastCollider, FollowsTheFilterOfItsBodyAndTheGroupExcludeBits) {
    Range r;
    GameObject* counted = r.wall(120.0f);
    r.wall(122.0f, kGround, kBullet);  // a category the shell does not collide with
    r.wall(124.0f, kShip, kGround);    // a mask without the shell's category
    GameObject* grouped = r.wall(126.0f);
    grouped->co<CoBody>()->setFilterGroup(7);
    r.shell->co<CoBody>()->m_filterGroup = 7;
    r.world()->SetFilterGroupExcludeBits(kShip | kBullet);
    r.shell->start();
    r.frames(4);
    EXPECT_EQ(Range::objects(r.collider->m_hits), Objects{counted});
}

TEST(CoRaycastCollider, AShellAtRestCastsNothingAndKeepsLastThinksPrediction) {
    Range r;
    GameObject* wall = r.wall(120.0f);
    r.shell->start();
    r.frames(2);  // thinks at 0 and 50; the body has moved on to 100
    r.shell->co<CoBody>()->setLinearVelocity(Vec2(0, 0));
    r.frame();  // the think at 100 sees the wall ahead; then the shell stops there
    EXPECT_EQ(Range::objects(r.collider->m_hitsAhead), Objects{wall});
    r.frame();
    EXPECT_TRUE(r.collider->m_hits.empty());
    EXPECT_TRUE(r.collider->m_hitsAhead.empty());
    EXPECT_EQ(Range::objects(r.collider->m_prevHitsAhead), Objects{wall});
}

TEST(CoRaycastCollider, ATeleportMakesTheNextSegmentSpanTheJump) {
    Range r;
    GameObject* wall = r.wall(500.0f);
    r.shell->co<CoBody>()->setLinearVelocity(Vec2(0, 0));
    r.shell->start();
    r.frame();
    r.shell->co<CoPlacement>()->setTransform(Mat3::translation(Vec2(900, 0)));
    r.frame();
    EXPECT_EQ(Range::objects(r.collider->m_hits), Objects{wall});
}

}  // namespace

namespace {

TEST(CoRaycastCollider, AnObjectThatHitItselfIsFreedAfterItDies) {
    WeakPtr<GameObject> gone;
    {
        Range r;
        r.shell->co<CoBody>()->m_collideWith = kShip | kBullet;  // its own fixture passes the filter
        r.shell->start();
        r.frames(3);
        // Entered at its rear face, just behind its present position.
        ASSERT_EQ(Range::objects(r.collider->m_hits), Objects{r.shell});
        gone = r.shell;
    }
    EXPECT_FALSE(gone.get());
}

}  // namespace
