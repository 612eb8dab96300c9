#include "builder/BuilderOverlaps.h"
#include "builder/CoBuildZone.h"
#include "builder/CoBuilderNonoverlap.h"
#include "builder/CoBuilderRivetable.h"
#include "flow/director/CoDirector.h"
#include "object/CoPlacement.h"
#include "object/Env.h"
#include "object/EnvDir.h"
#include "physics/CoBody.h"
#include "shape/CoShapeSource.h"
#include "shape/ShapeConvexPoly.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

namespace {

StrongPtr<Shape> rectShape(float x0, float y0, float x1, float y1) {
    StrongPtr<ShapeConvexPoly> c(new ShapeConvexPoly);
    c->setVertices({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
    c->rebuild();
    return c;
}

/// Objects started in one environment, each with a placement, a shape source,
/// a body in filter group 1 (the builder's overlap query passes over group 0)
/// and the components named.
struct Scene {
    StrongPtr<Env> env{new Env};
    StrongPtr<EnvDir> dir{new EnvDir};
    std::vector<StrongPtr<GameObject>> objects;

    Scene() { dir->m_env = env.get(); }
    ~Scene() {
        for (auto& o : objects) o->kill();
    }

    GameObject* add(const StrongPtr<Shape>& shape, Vec2 at, std::vector<const char*> tags, bool body = true) {
        StrongPtr<GameObject> o(new GameObject);
        o->m_envDir = dir.get();
        auto* placement = new CoPlacement;
        placement->setTransform(Mat3::translation(at));
        o->setComponent(CoPlacement::typeName(), placement);
        auto* source = new CoShapeSource;
        source->setShape(shape);
        o->setComponent(CoShapeSource::typeName(), source);
        if (body) {
            auto* b = new CoBody;
            b->m_filterGroup = 1;
            o->setComponent(CoBody::typeName(), b);
        }
        for (const char* tag : tags) o->setComponent(tag, findDef(tag)->createComponent().get());
        o->start();
        objects.push_back(o);
        return o.get();
    }
};

}  // namespace

TEST(BuilderOverlapsInAnEnvironment, BodiesFindTheOverlapsAndTheEnvironmentTheZones) {
    Scene scene;
    GameObject* zone = scene.add(rectShape(0, 0, 500, 500), {0, 0}, {"buildZone"}, false);
    GameObject* standing = scene.add(rectShape(0, 0, 100, 100), {0, 0}, {"builderRivetable"});
    scene.add(rectShape(0, 0, 100, 100), {300, 300}, {"builderNonoverlap"});  // far away
    GameObject* moved = scene.add(rectShape(0, 0, 100, 100), {-40, 90}, {"builderNonoverlap"});
    GameObject* movedToo = scene.add(rectShape(0, 0, 100, 100), {-40, 250}, {"builderNonoverlap"});

    std::vector<BuilderOverlap> out;
    computeBuilderOverlaps({moved, movedToo}, out);
    // moved overlaps the standing piece and leaves the zone; movedToo only leaves it.
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].objects, (std::vector<GameObject*>{moved, standing}));
    const auto& region = static_cast<const ShapeMulti&>(*out[0].shape);
    ASSERT_EQ(region.shapes().size(), 1u);
    const ShapeBox box = region.shapes()[0]->bounds(Mat3::identity());
    EXPECT_FLOAT_EQ(box.minX, 0);
    EXPECT_FLOAT_EQ(box.maxX, 60);
    EXPECT_FLOAT_EQ(box.minY, 90);
    EXPECT_FLOAT_EQ(box.maxY, 100);
    EXPECT_EQ(out[1].objects, (std::vector<GameObject*>{moved, zone}));
    EXPECT_EQ(out[2].objects, (std::vector<GameObject*>{movedToo, zone}));
}

TEST(BuilderOverlapsInAnEnvironment, AreaWithoutABodyIsReported) {
    Scene scene;
    GameObject* moved = scene.add(rectShape(0, 0, 10, 10), {0, 0}, {"builderNonoverlap"}, false);
    LogCapture errors("engError");
    std::vector<BuilderOverlap> out;
    computeBuilderOverlaps({moved}, out);
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(errors.saw("Requested missing component body"));
}

TEST(BuilderOverlapsInAnEnvironment, TheEnemyShipEditorHasNoBuildZones) {
    Scene scene;
    scene.add(rectShape(0, 0, 500, 500), {0, 0}, {"buildZone"}, false);
    GameObject* moved = scene.add(rectShape(0, 0, 100, 100), {-40, 250}, {"builderNonoverlap"});
    StrongPtr<GameObject> directorObject(new GameObject);
    directorObject->m_envDir = scene.dir.get();
    StrongPtr<Component> director = CoDirector::MyDef::instance()->createComponent();
    directorObject->setComponent(CoDirector::typeName(), director.get());
    directorObject->start();
    directorObject->setActive(false);  // held: it never picks a state

    for (bool enemyEdit : {false, true}) {
        directorObject->co<CoDirector>()->m_enemyEditMode = enemyEdit;
        std::vector<BuilderOverlap> out;
        computeBuilderOverlaps({moved}, out);
        EXPECT_EQ(out.size(), enemyEdit ? 0u : 1u) << enemyEdit;
    }
    directorObject->kill();
}
