#pragma once
/// `CoRevoluteJoint`: pins body1 to body0 at the joint object's position, with
/// optional angle limits, a motor and an angle servo that drives the motor
/// toward `m_targetAngle`. A mirrored joint object mirrors limits and motor
/// speeds for Box2D, so a mirrored construction behaves like the unmirrored one.
/// The joint follows its bodies through weld merges and splits (rebuilt at the
/// same anchor and angle at the next world step) and dies with either body.
///
/// A servo whose bodies both sleep rests (thinks idle): its joint angle, and
/// so the speed it gives, stand until a body wakes (`wakeServosOn`) or is put
/// elsewhere (a store to either body's placement), its own placement stores
/// (its mirroring), an input of the servo is set through its setter to
/// another value, the motor speed is set, or the joint is made again. Write
/// the servo's inputs through the setters once the joint runs.
///
/// Angles in radians, speeds in radians per second, torques in Box2D units.
/// Main thread only.

#include "core/Matrix.h"
#include "object/ComponentFamily.h"
#include "physics/JointLink.h"

class b2Body;
class b2RevoluteJoint;
class CoBody;
class CoPlacement;

class CoRevoluteJoint : public ComponentT<CoRevoluteJoint>, public JointHolder {
public:
    static constexpr const char* className = "CoRevoluteJoint";
    struct MyDef : ComponentDefT<CoRevoluteJoint> {
        MyDef();
    };

    ~CoRevoluteJoint() override;

    void start(int phase) override;
    /// The angle servo.
    void update(float dt) override;
    void onKill() override;
    void jointDestroyed(b2Joint* joint) override;

    void setBody0(GameObject* object) { m_body0 = object; }
    void setBody1(GameObject* object) { m_body1 = object; }
    /// In the object's unmirrored frame; reaches a running joint at once.
    void setMotorSpeed(float speed);
    /// The servo's inputs (the properties of the same names).
    void setTargetAngle(float angle);
    void setTargetAngleGain(float gain);
    void setMaxTargetAngleSpeed(float speed);
    void setEnableTargetAngle(bool on);
    /// Every resting servo of a joint on the body thinks again. The world
    /// calls it when Box2D wakes the body.
    static void wakeServosOn(b2Body* body);
    bool isResting() const { return m_resting; }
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
    float m_targetAngle = 0.0f;          ///< servo target, in the joint's own (Box2D) angle; see setTargetAngle
    float m_targetAngleGain = 0.0f;      ///< motor speed per radian of error; see setTargetAngleGain
    float m_maxTargetAngleSpeed = 0.0f;  ///< servo speed limit; 0 is none; see setMaxTargetAngleSpeed
    bool m_enableTargetAngle = false;    ///< see setEnableTargetAngle
    bool m_noBrake = false;              ///< the motor never pushes against its speed's sign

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
    /// Thinks again, when resting.
    void stopResting();
    /// Handler of the stores to the placements it rests on.
    bool onWatchedStore(const Mat3& transform);
    /// Listens to the stores to the placements of the bodies at its ends,
    /// which put those bodies elsewhere, in place of those it listened to.
    void watchEnds(CoBody& body0, CoBody& body1);

    bool m_resting = false;  // idle while both bodies sleep
    StrongPtr<GoEventHandlerBase> m_endWatches[2];

    RelinkableJoint m_link;
    bool m_anchorCached = false;
    Vec2 m_cachedAnchor;  ///< pixels
    float m_cachedAngle = 0.0f;
};
using CoTemplCoRevoluteJoint = CoTemplT<CoRevoluteJoint>;
