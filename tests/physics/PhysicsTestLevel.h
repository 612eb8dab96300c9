#pragma once
// What the physics test fixtures share: one environment with its physics
// world, the objects a test made (each killed at teardown, as an environment's
// own teardown does), and box shapes.

#include "object/Env.h"
#include "object/EnvDir.h"
#include "object/GameObject.h"
#include "physics/WoPhysical.h"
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
