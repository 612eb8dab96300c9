#pragma once
/// `CoSurfaceWalker` (tag "surfaceWalker"): makes a body walk along whatever
/// it stands on, through the friction of its ground contacts rather than
/// forces. Inside every world step, after the contact update and before the
/// solver, it marks the touching contacts whose other body lies below (the
/// normal into the walker within about 45.6 degrees of straight up) as
/// ground, gives them `m_groundFriction` and a tangent speed of the target
/// walking speed, and makes every other contact frictionless, so the walker
/// slides along walls and ceilings. Without ground it steers its horizontal
/// velocity towards the target by at most `m_airAccel` per step. Contacts are
/// shared: a dynamic ground body is pushed back as the walker walks.
///
/// A touching contact that is not solid has no manifold points and so no
/// normal: it is neither ground nor wall, and it is left as the engine set it.
///
/// At start it takes away the body's rotational inertia so that contacts
/// cannot turn it. Needs a `body` sibling; without one it is reported and
/// stays idle. Pixel units at this interface.

#include "object/ComponentFamily.h"
#include "physics/PhysicsStepListener.h"

class CoBody;

class CoSurfaceWalker : public ComponentT<CoSurfaceWalker>, public PhysicsStepListener {
public:
    static constexpr const char* className = "CoSurfaceWalker";
    struct MyDef : ComponentDefT<CoSurfaceWalker> {
        MyDef();
    };

    /// Joins the world's step, clears `m_onGround`, removes the rotational inertia.
    void start(int phase) override;
    /// Once inside every world step (see above).
    void physicsStep() override;

    /// Sets the vertical velocity so that the body rises about `height` pixels
    /// against the world's gravity; the horizontal velocity stays. A height
    /// or gravity that gives no upward speed leaves the vertical velocity at 0.
    void jump(float height);

    // Properties, in the order of the definition's table.
    float m_targetWalkVel = 0.0f;  ///< pixels per second, positive to the right on level ground
    bool m_enabled = true;         ///< while false the walker leaves its contacts alone
    float m_airAccel = 100.0f;  ///< largest horizontal speed change per airborne step, pixels per second; not below 0
    float m_groundFriction = 0.75f;  ///< friction coefficient of each ground contact; not below 0
    bool m_onGround = false;         ///< output: the last step found a ground contact

    CoBody* m_body = nullptr;  ///< sibling, wired at start: the walking body
};
using CoTemplCoSurfaceWalker = CoTemplT<CoSurfaceWalker>;
