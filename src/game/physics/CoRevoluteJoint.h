#pragma once
/// `CoRevoluteJoint`: pins body1 to body0 at the joint object's position, with
/// optional angle limits, a motor and an angle servo that drives the motor
/// toward `m_targetAngle`. A mirrored joint object mirrors limits and motor
/// speeds for Box2D, so a mirrored construction behaves like the unmirrored one.
/// The joint follows its bodies through weld merges and splits (rebuilt at the
/// same anchor and angle at the next world step) and dies with either body.
///
/// Angles in radians, speeds in radians per second, torques in Box2D units.
/// Main thread only.

#include "core/Matrix.h"
#include "object/ComponentFamily.h"
#include "physics/JointLink.h"

class b2RevoluteJoint;
class CoBody;
class CoPlacement;

class CoRevoluteJoint : public ComponentT<CoRevoluteJoint>, public JointHolder {
public:
    static constexpr const char* className = "CoRevoluteJoint";
    struct MyDef : ComponentDefT<CoRevoluteJoint> {
        MyDef();
    };

    void start(int phase) override;
    /// The angle servo.
    void update(float dt) override;
    void onKill() override;
    void jointDestroyed(b2Joint* joint) override;

    void setBody0(GameObject* object) { m_body0 = object; }
    void setBody1(GameObject* object) { m_body1 = object; }
    /// In the object's unmirrored frame; reaches a running joint at once.
    void setMotorSpeed(float speed);
    void setEnableMotor(bool on);
    void setMaxMotorTorque(float torque);
    /// Only while the joint exists; not carried over to a rebuilt joint.
    void setNoBrake(bool on);
    /// Box2D's motor speed (mirrored) while running with a joint; 0 when dead.
    float getMotorSpeed() const;
    bool isMotorEnabled() const;
    float getMaxMotorTorque() const;
    /// Box2D's joint angle in [-pi, pi]; without a joint the angle it had
    /// when a body move last destroyed it.
    float getJointAngle() const;
    b2RevoluteJoint* getJoint() const;

    // Properties, in the order of the definition's table.
    StrongPtr<GameObject> m_body0;  ///< body A; an object path in XML
    StrongPtr<GameObject> m_body1;  ///< body B
    float m_lowerLimit = 0.0f;      ///< radians, unmirrored frame
    float m_upperLimit = 0.0f;
    bool m_enableLimit = false;
    float m_maxMotorTorque = 0.0f;
    float m_motorSpeed = 0.0f;  ///< radians per second, unmirrored frame
    bool m_enableMotor = false;
    float m_targetAngle = 0.0f;          ///< servo target, in the joint's own (Box2D) angle
    float m_targetAngleGain = 0.0f;      ///< motor speed per radian of error
    float m_maxTargetAngleSpeed = 0.0f;  ///< servo speed limit; 0 is none
    bool m_enableTargetAngle = false;
    bool m_noBrake = false;  ///< the motor never pushes against its speed's sign

    CoPlacement* m_placement = nullptr;  ///< own object's, wired at start
    CoBody* m_body = nullptr;            ///< own object's, wired at start; unused

private:
    bool isRunning() const;
    bool isOwnerDead() const;
    /// -1 when the joint object's placement is mirrored, else 1.
    float mirrorSign() const;
    void createJoint();
    /// Stores the speed (unmirrored frame) and gives the running joint its
    /// mirrored value (`sign` from `mirrorSign`).
    void driveMotor(float speed, b2RevoluteJoint& joint, float sign);
    void cacheBeforeDestroy();

    RelinkableJoint m_link;
    bool m_anchorCached = false;
    Vec2 m_cachedAnchor;  ///< pixels
    float m_cachedAngle = 0.0f;
};
using CoTemplCoRevoluteJoint = CoTemplT<CoRevoluteJoint>;
