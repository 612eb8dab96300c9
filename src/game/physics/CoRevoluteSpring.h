#pragma once
/// `CoRevoluteSpring`: a damped angular spring that holds the angle between
/// two objects at the angle they had at start, applied as torques inside every
/// world step. A step in which either object is dead or has no Box2D body is
/// skipped. Torques in Box2D units. Main thread only.

#include "object/ComponentFamily.h"
#include "physics/PhysicsStepListener.h"

class CoRevoluteSpring : public ComponentT<CoRevoluteSpring>, public PhysicsStepListener {
public:
    static constexpr const char* className = "CoRevoluteSpring";
    struct MyDef : ComponentDefT<CoRevoluteSpring> {
        MyDef();
    };

    void start(int phase) override;
    void physicsStep() override;

    void setBody0(GameObject* object) { m_body0 = object; }
    void setBody1(GameObject* object) { m_body1 = object; }
    /// Angle of body1 minus angle of body0 at start, radians, not wrapped.
    float getRestAngle() const { return m_restAngle; }

    // Properties, in the order of the definition's table.
    float m_springScale = 0.0f;     ///< torque per radian of angle error
    float m_dampScale = 0.0f;       ///< torque per radian per second of relative angular velocity
    StrongPtr<GameObject> m_body0;  ///< an object path in XML
    StrongPtr<GameObject> m_body1;

private:
    float m_restAngle = 0.0f;
};
using CoTemplCoRevoluteSpring = CoTemplT<CoRevoluteSpring>;
