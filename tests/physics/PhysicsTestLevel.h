#pragma once
// What the physics test fixtures share: one environment with its physics
// world, the objects a test made (each killed at teardown, as an environment's
// own teardown does), and box shapes.

#include "object/CoPlacement.h"
#include "object/Env.h"
#include "object/EnvDir.h"
#include "object/GameObject.h"
#include "physics/WoPhysical.h"
#include "shape/CoShapeSource.h"
#include "shape/ShapeConvexPoly.h"

#include <vector>

// A counter-clockwise box of the half sizes, centred on the origin.
inline StrongPtr<Shape> testBox(float halfWidth, float halfHeight) {
    StrongPtr<ShapeConvexPoly> s(new ShapeConvexPoly);
    s->setVertices(
        {{-halfWidth, -halfHeight}, {halfWidth, -halfHeight}, {halfWidth, halfHeight}, {-halfWidth, halfHeight}});
    s->rebuild();
    return StrongPtr<Shape>(s.get());
}

// An object of the directory placed at `at` with a shape source of the shape;
// not started, so that its body and other components can be added first.
inline StrongPtr<GameObject> makeShapedObject(EnvDir* dir, const Vec2& at, const StrongPtr<Shape>& shape) {
    StrongPtr<GameObject> o(new GameObject);
    o->m_envDir = dir;
    auto* placement = new CoPlacement;
    placement->setTransform(Mat3::translation(at));
    o->setComponent(CoPlacement::typeName(), placement);
    auto* source = new CoShapeSource;
    source->setShape(shape);
    o->setComponent(CoShapeSource::typeName(), source);
    return o;
}

struct PhysicsTestLevel {
    StrongPtr<Env> env{new Env};
    StrongPtr<EnvDir> dir{new EnvDir};
    std::vector<StrongPtr<GameObject>> objects;

    PhysicsTestLevel() { dir->m_env = env.get(); }
    ~PhysicsTestLevel() {
        for (auto& o : objects)
            if (!o->isDead()) o->kill();
    }
    WoPhysical& physical() { return *WoPhysical::of(*env); }
};
