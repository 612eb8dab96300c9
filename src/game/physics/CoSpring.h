#pragma once
/// `CoSpring`: a damped linear spring between a point on body0 and a point on
/// body1, applied as forces inside every world step (after the contact update,
/// before the solver). It can resist stretching, compression or both, and can
/// act along one axis of the two objects' mean frame only.
///
/// Positions come from the objects' placements, velocities from their bodies.
/// A step in which either object is dead or has no Box2D body is skipped, so
/// the spring never touches a body that is gone. Main thread only.

#include "core/Matrix.h"
#include "object/ComponentFamily.h"
#include "physics/PhysicsStepListener.h"

class CoSpring : public ComponentT<CoSpring>, public PhysicsStepListener {
public:
    static constexpr const char* className = "CoSpring";
    struct MyDef : ComponentDefT<CoSpring> {
        MyDef();
    };

    void start(int phase) override;
    /// Lets go of both objects: a spring is often the child of one of them,
    /// and the pair would otherwise keep each other alive.
    void onKill() override;
    void physicsStep() override;

    void setBody0(GameObject* object) { m_body0 = object; }
    void setBody1(GameObject* object) { m_body1 = object; }

    // Properties, in the order of the definition's table.
    StrongPtr<GameObject> m_body0;  ///< an object path in XML
    StrongPtr<GameObject> m_body1;
    float m_scale = 1.0f;           ///< force per pixel of length error (x 0.025 into Box2D)
    Vec2 m_localAttach0;            ///< pixels, in body0's object frame
    Vec2 m_localAttach1;            ///< pixels, in body1's object frame
    bool m_resistCompress = false;  ///< act when shorter than the target length
    bool m_resistStretch = true;    ///< act when longer than the target length
    float m_targetLength = 0.0f;    ///< rest length, pixels
    float m_damping = 100.0f;       ///< force per pixel per second of relative velocity
    int m_axis = -1;                ///< negative: along the line; 0: x of the mean frame only; positive: y only
};
using CoTemplCoSpring = CoTemplT<CoSpring>;
