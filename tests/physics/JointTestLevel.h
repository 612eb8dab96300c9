#pragma once
// A small environment for the joint tests: boxes with bodies, joint objects
// started after them, and frames run as the frame loop runs them (thinkers,
// the bodies' updates, then one world step).

#include "object/CoPlacement.h"
#include "object/Env.h"
#include "object/EnvDir.h"
#include "physics/CoBody.h"
#include "physics/PhysicsTestLevel.h"
#include "physics/PhysicsUnits.h"
#include "physics/WoPhysical.h"
#include "shape/CoShapeSource.h"
#include "shape/ShapeConvexPoly.h"

#include <box2d/box2d.h>

#include <functional>
#include <vector>
#include "TestClock.h"

namespace jointtest {

inline StrongPtr<Shape> square(float half) { return testBox(half, half); }

struct Level : PhysicsTestLevel {
    WoPhysical& world() { return physical(); }

    GameObject* object(const Mat3& transform) {
        StrongPtr<GameObject> o(new GameObject);
        o->m_envDir = dir.get();
        auto* placement = new CoPlacement;
        o->setComponent(CoPlacement::typeName(), placement);
        placement->setTransform(transform);
        objects.push_back(o);
        return o.get();
    }

    // A started box of half size `half` (density 1) at the position.
    GameObject* box(const Vec2& position, const std::function<void(CoBody&)>& setup = nullptr, float half = 10.0f,
                    float density = 1.0f) {
        GameObject* o = object(Mat3::translation(position));
        auto* source = new CoShapeSource;
        source->setShape(square(half));
        source->setDensity(density);
        o->setComponent(CoShapeSource::typeName(), source);
        auto* body = new CoBody;
        body->m_gravityEffected = false;
        if (setup) setup(*body);
        o->setComponent(CoBody::typeName(), body);
        o->start();
        return o;
    }

    // A joint object of component class J at the transform; `setup` fills its
    // properties before it starts.
    template <class J>
    GameObject* joint(const Mat3& transform, const std::function<void(J&)>& setup) {
        GameObject* o = object(transform);
        auto* j = new J;
        setup(*j);
        o->setComponent(J::typeName(), j);
        o->start();
        return o;
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            env->think(kDt);
            for (auto& o : objects) {
                if (o->isDead()) continue;
                if (auto* b = static_cast<CoBody*>(o->findComponent(CoBody::typeName()))) b->update(kDt);
            }
            world().step(kDt);
        }
    }
};

inline CoBody* bodyOf(GameObject* o) { return o->co<CoBody>(); }
inline b2Body* b2BodyOf(GameObject* o) { return o->co<CoBody>()->getBody(); }
inline Vec2 placed(GameObject* o) { return o->co<CoPlacement>()->getTransform().getPosition(); }
inline void mergeable(CoBody& b) { b.m_mergeable = true; }

}  // namespace jointtest
