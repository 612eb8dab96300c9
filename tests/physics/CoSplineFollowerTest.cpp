/*
 * Checks that an object is carried along another object's chain of vertices at even speed, from
 * the first vertex to the last within its travel time. The helper world builds a path object and a
 * follower; the tests then run frames or set the progress directly and compare the follower's
 * placement with positions worked out by hand. They also cover a path that moves, paths that
 * cannot be followed, loading from a template, and a follower that is the child of its own path.
 */
#include "physics/CoSplineFollower.h"

#include "fs/FsTestSupport.h"
#include "fs/MountImplFopen.h"
#include "object/ErrorCapture.h"
#include "object/TemplDir.h"
#include "physics/MotionWorld.h"
#include "shape/ShapeCircle.h"
#include "shape/ShapePolyLine.h"
#include "shape/ShapeSpline.h"

#include <cmath>

using namespace motion;

namespace {

// The shape is rebuilt after its vertices are set and before any object uses it; an empty list is
// allowed, which one of the malformed cases relies on.
StrongPtr<Shape> chain(const VertexList& vertices) {
    StrongPtr<ShapePolyLine> s(new ShapePolyLine);
    s->setVertices(vertices);
    s->rebuild();
    return StrongPtr<Shape>(s.get());
}

struct FollowWorld : MotionWorld {
    // A path object (no body) with the shape, at the position.
    GameObject* path(const StrongPtr<Shape>& shape, const Vec2& at = Vec2(0, 0)) {
        Spec spec;
        spec.position = at;
        spec.shape = shape;
        spec.body = false;
        return add(spec);
    }
    // A follower of the path taking that many seconds, with a static body.
    GameObject* follower(GameObject* pathGo, float travelTime, const Mat3& transform = Mat3::identity()) {
        Spec spec;
        spec.density = 0.0f;
        spec.with = 0;
        GameObject* o = make(spec);
        o->co<CoPlacement>()->setTransform(transform);
        auto* f = attach<CoSplineFollower>(o);
        f->m_pathGo = pathGo;
        f->m_travelTime = travelTime;
        // The path and travel time must be set before this, because starting already puts the
        // object at the path's first vertex: the tests find it there before any frame has run.
        o->start();
        return o;
    }
    static CoSplineFollower* followerOf(GameObject* o) { return o->co<CoSplineFollower>(); }
};

void expectAt(GameObject* o, float x, float y) {
    EXPECT_NEAR(positionOf(o).x(), x, 1e-3f);
    EXPECT_NEAR(positionOf(o).y(), y, 1e-3f);
}

TEST(CoSplineFollower, TraversesThePathAtTheGivenSpeedAndStaysAtTheEnd) {
    FollowWorld w;
    GameObject* path = w.path(chain({{0, 0}, {100, 0}}), Vec2(10, 20));
    GameObject* o = w.follower(path, 2.0f);
    expectAt(o, 10, 20);
    // Sixty frames are one second, half of the travel time of 2, so the object is 50 of the 100
    // pixels along: 10 + 50 = 60.
    w.frames(60);
    expectAt(o, 60, 20);
    // The body rides along: the placement teleports it.
    EXPECT_NEAR(toPixels(o->co<CoBody>()->getBody()->GetPosition()).x(), 60.0f, 1e-3f);
    w.frames(60);
    expectAt(o, 110, 20);
    // A third second runs past the travel time; the progress stops at exactly 1 and the object
    // neither loops nor overshoots.
    w.frames(60);
    expectAt(o, 110, 20);
    EXPECT_EQ(FollowWorld::followerOf(o)->getProgress(), 1.0f);
}

TEST(CoSplineFollower, CoversUnevenSegmentsAtEvenSpeed) {
    FollowWorld w;
    // The segments are 10 and 90 long, 100 in all, so progress measures distance and not vertices:
    // 0.55 is 55 pixels, the whole first segment and 45 of the second, which gives (10, 45).
    GameObject* path = w.path(chain({{0, 0}, {10, 0}, {10, 90}}));
    GameObject* o = w.follower(path, 1.0f);
    struct Case {
        float progress, x, y;
    } cases[] = {
        {0.1f, 10, 0},                                                          // the second vertex
        {0.05f, 5, 0},         {0.55f, 10, 45}, {1.0f, 10, 90}, {-0.5f, 0, 0},  // clamped
        {7.0f, 10, 90},                                                         // clamped
        {std::nanf(""), 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.progress);
        // Setting the progress moves the object at once, so no frame is run before the check.
        // Values outside 0 to 1 go to the nearer end, and one that is not a number goes to the
        // start.
        FollowWorld::followerOf(o)->setProgress(c.progress);
        expectAt(o, c.x, c.y);
    }
}

TEST(CoSplineFollower, ZeroTravelTimeGoesToTheEndAtTheFirstThink) {
    FollowWorld w;
    GameObject* path = w.path(chain({{0, 0}, {100, 0}}));
    GameObject* o = w.follower(path, 0.0f);
    // Starting still puts the object at the first vertex; it takes a think to bring it to the end,
    // even with no time to travel.
    expectAt(o, 0, 0);
    w.frame();
    expectAt(o, 100, 0);
}

TEST(CoSplineFollower, ReplacesRotationAndScaleAndFollowsAMovingPath) {
    FollowWorld w;
    GameObject* path = w.path(chain({{0, 0}, {100, 0}}));
    GameObject* o = w.follower(path, 1.0f, Mat3::multiply(Mat3::rotation(0.7f), Mat3::scale(Vec2(2, 3))));
    // The path begins at the origin, so once the object has started nothing is left of the
    // rotation by 0.7 or the scale of 2 by 3.
    EXPECT_EQ(o->co<CoPlacement>()->getTransform(), Mat3::identity());
    w.frames(30);
    expectAt(o, 50, 0);
    // Turned a quarter and moved: the follower rides along at the next think.
    path->co<CoPlacement>()->setTransform(Mat3::multiply(Mat3::translation(Vec2(0, 200)), Mat3::rotation(1.5707963f)));
    w.frame();
    // This is the 31st frame of a travel of 60, so the object is 51.67 pixels along. The quarter
    // turn maps the path's x axis onto y, which puts it at 200 + 51.67.
    expectAt(o, 0, 200 + 100.0f * 31 / 60);
    // The path's turn changes where the follower is, not how it is turned.
    EXPECT_EQ(o->co<CoPlacement>()->getTransform().getAngle(), 0.0f);
}

TEST(CoSplineFollower, ASplineIsFollowedAlongItsControlPointsAsTheyStand) {
    FollowWorld w;
    StrongPtr<ShapeSpline> spline(new ShapeSpline);
    // In-handle, anchor, out-handle per knot: the chain runs through the handles too.
    spline->setVertices({{0, 0}, {30, 0}, {30, 40}, {60, 40}, {60, 0}, {100, 0}});
    spline->rebuild();
    GameObject* path = w.path(StrongPtr<Shape>(spline.get()));
    GameObject* o = w.follower(path, 1.0f);
    // The legs between the listed points are 30, 40, 30, 40 and 40 long, 180 in total. Progress
    // 70/180 therefore ends at the third point, (30, 40), which a smooth curve through the anchors
    // would not pass at that distance.
    FollowWorld::followerOf(o)->setProgress(70.0f / 180.0f);  // 30 along, then 40 down
    expectAt(o, 30, 40);
}

TEST(CoSplineFollower, APathOfOneVertexHoldsTheObjectThere) {
    FollowWorld w;
    GameObject* path = w.path(chain({{5, 7}}), Vec2(100, 0));
    GameObject* o = w.follower(path, 1.0f);
    w.frames(10);
    // The path has no length to travel along, so the object stays on the single vertex: (100, 0) +
    // (5, 7).
    expectAt(o, 105, 7);
}

TEST(CoSplineFollower, AMalformedPathIsReportedOnceAndTheObjectStays) {
    StrongPtr<ShapeCircle> circle(new ShapeCircle);
    circle->setRadius(10);
    circle->rebuild();
    struct Case {
        const char* name;
        StrongPtr<Shape> shape;  // null: no path object
        bool shapeSource;
        const char* error;
    } cases[] = {
        {"no path object", StrongPtr<Shape>(), true, "has no path object"},
        {"no shape source", chain({{0, 0}, {10, 0}}), false, "without a shapeSource"},
        {"a circle", StrongPtr<Shape>(circle.get()), true, "no chain of vertices"},
        {"no vertices", chain({}), true, "has no vertices"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FollowWorld w;
        GameObject* path = nullptr;
        // Without a shape the path stays null, which is the case of a follower that has no path
        // object.
        if (c.shape) {
            MotionWorld::Spec spec;
            spec.shape = c.shape;
            spec.shapeSource = c.shapeSource;
            spec.body = false;
            path = w.add(spec);
        }
        // The capture has to exist before the follower is made, since making it also starts it and
        // an error may come as early as that.
        ErrorCapture errors;
        GameObject* o = w.follower(path, 1.0f, Mat3::translation(Vec2(40, 40)));
        w.frames(30);
        // One error after 30 frames shows that the report is not repeated at each think. It is an
        // ASSERT because the next line reads the first entry.
        ASSERT_EQ(errors.errors().size(), 1u);
        EXPECT_NE(errors.errors()[0].find(c.error), std::string::npos) << errors.errors()[0];
        expectAt(o, 40, 40);
    }
}

TEST(CoSplineFollower, FromATemplateThePathIsAnObjectPath) {
    // Mounts are shared by the whole process, so they are cleared here and again at the end;
    // otherwise this mount would meet those of other tests.
    fs::resetForTests();
    fs::mount("/objects", new fs::MountImplFopen(TARNWING_TEST_DATA "/motion"));
    StrongPtr<TemplDir> dir(new TemplDir);
    dir->open("/objects/");
    {
        LogCapture errors("error");
        StrongPtr<Env> env(new Env(dir.get()));
        GameObject* rider = env->findGo("follow/rider");
        ASSERT_TRUE(rider);
        EXPECT_EQ(FollowWorld::followerOf(rider)->m_pathGo.get(), env->findGo("follow/path"));
        EXPECT_EQ(FollowWorld::followerOf(rider)->m_travelTime, 2.0f);
        EXPECT_EQ(positionOf(rider), Vec2(100, 50));
        // One second is half of the rider's travel time of 2 and moves it 50 pixels on.
        env->think(1.0f);
        EXPECT_EQ(positionOf(rider), Vec2(150, 50));

        GameObject* backwards = env->findGo("follow/backwards");
        ASSERT_TRUE(backwards);
        // The negative time in the template is reported and not taken over; the follower has a
        // travel time of 1 instead.
        EXPECT_EQ(FollowWorld::followerOf(backwards)->m_travelTime, 1.0f);
        EXPECT_TRUE(errors.saw("travelTime -3 is negative"));
        env->destroyAllObjects();
    }
    fs::resetForTests();
}

}  // namespace

namespace {

TEST(CoSplineFollower, AChildFollowingItsParentsPathIsFreedWithIt) {
    // The parent has the child, and the child's follower refers back to the parent as its path. If
    // both links owned their targets, neither object would ever be freed; the weak pointer shows
    // whether the parent outlives its world.
    WeakPtr<GameObject> gone;
    {
        FollowWorld w;
        GameObject* parent = w.path(chain({{0, 0}, {100, 0}}));
        StrongPtr<GameObject> child(new GameObject);
        child->m_envDir = w.env->m_rootDir.get();
        child->setComponent(CoPlacement::typeName(), new CoPlacement);
        child->setParent(parent);
        parent->addChild(child.get());
        MotionWorld::attach<CoSplineFollower>(child.get())->m_pathGo = parent;
        child->start();
        w.frames(30);
        // The travel time was left at its default. Halfway after 30 frames means that the default
        // is one second.
        EXPECT_NEAR(positionOf(child.get()).x(), 50.0f, 1e-3f);
        gone = parent;
    }
    EXPECT_FALSE(gone.get());
}

}  // namespace
