#pragma once
// Shared by the force and motion component tests: one environment whose world
// makes bullet, ship and ground contacts solid; objects with a placement, a
// box shape and a body, plus the components under test; and frames run the
// way the frame loop runs them.

#include "object/CoPlacement.h"
#include "object/Env.h"
#include "object/EnvDir.h"
#include "object/GameObject.h"
#include "object/WoThinker.h"
#include "physics/BitCollection.h"
#include "physics/CoBody.h"
#include "physics/PhysicsTestLevel.h"
#include "physics/PhysicsUnits.h"
#include "physics/WoPhysical.h"
#include "shape/CoShapeSource.h"
#include "shape/ShapeConvexPoly.h"

#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <functional>
#include <vector>
#include "TestClock.h"

namespace motion {

const unsigned kBullet = CollisionBits::bitOf("bulletPhysical");
const unsigned kShip = CollisionBits::bitOf("shipPhysical");
const unsigned kGround = CollisionBits::bitOf("groundPhysical");

inline StrongPtr<Shape> box(float halfWidth, float halfHeight) { return testBox(halfWidth, halfHeight); }

struct MotionWorld : PhysicsTestLevel {
    MotionWorld() { world()->SetPhysicalBits(kBullet | kShip | kGround); }
    b2World* world() { return physical().getWorld(); }

    struct Spec {
        Vec2 position{0.0f, 0.0f};
        StrongPtr<Shape> shape = box(10.0f, 10.0f);
        float density = 1.0f;  // 0 makes the body static
        unsigned belong = kShip;
        unsigned with = kShip | kGround;
        bool gravity = true;
        Vec2 velocity{0.0f, 0.0f};
        bool shapeSource = true;
        bool body = true;
    };

    // An object of the environment with placement, shape source and body (the
    // last two unless asked not to); not started, so components can be added first.
    GameObject* make(const Spec& spec) {
        StrongPtr<GameObject> o(new GameObject);
        o->m_envDir = env->m_rootDir.get();
        auto* placement = new CoPlacement;
        placement->setTransform(Mat3::translation(spec.position));
        o->setComponent(CoPlacement::typeName(), placement);
        if (spec.shapeSource) {
            auto* source = new CoShapeSource;
            source->setShape(spec.shape);
            source->setDensity(spec.density);
            o->setComponent(CoShapeSource::typeName(), source);
        }
        if (spec.body) {
            auto* body = new CoBody;
            body->m_collideBelong = spec.belong;
            body->m_collideWith = spec.with;
            body->m_gravityEffected = spec.gravity;
            body->setLinearVelocity(spec.velocity);
            o->setComponent(CoBody::typeName(), body);
        }
        objects.push_back(o);
        return o.get();
    }
    // The same, started at once.
    GameObject* add(const Spec& spec) {
        GameObject* o = make(spec);
        o->start();
        return o;
    }
    // A static floor whose top is at y = top, 2000 pixels wide.
    GameObject* addFloor(float top = 100.0f) {
        Spec floor;
        floor.position = Vec2(0.0f, top + 50.0f);
        floor.shape = box(1000.0f, 50.0f);
        floor.density = 0.0f;
        floor.belong = kGround;
        floor.with = kShip | kBullet;
        return add(floor);
    }

    // Puts a new component of class C on the object and returns it.
    template <class C>
    static C* attach(GameObject* o) {
        C* c = new C;
        o->setComponent(C::typeName(), c);
        return c;
    }

    // One sub-step as the frame loop runs it: the think (bodies first, bringing
    // their placements up to the last world step), the world step, the clock.
    void frame(float dt = kDt) {
        think(dt);
        step(dt);
    }
    void think(float dt = kDt) { env->think(dt); }
    void step(float dt = kDt) {
        env->stepWorlds(dt);
        env->m_time += dt;
    }
    void frames(int n, float dt = kDt) {
        for (int i = 0; i < n; ++i) frame(dt);
    }
};

inline Vec2 velocityOf(GameObject* o) { return o->co<CoBody>()->getLinearVelocity(); }

}  // namespace motion
