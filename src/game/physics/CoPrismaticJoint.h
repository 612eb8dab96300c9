#pragma once
/// `CoPrismaticJoint`: lets body1 slide against body0 along the joint object's
/// local y axis, with optional translation limits, a motor and a translation
/// servo toward `m_targetTranslation`. With `m_rotationOnly` it locks only the
/// relative rotation and leaves the bodies free to move apart. By default the
/// translation is measured between the two bodies' centres of mass. The joint
/// is rebuilt from the joint object's current placement after a weld merge or
/// split moves a body, and dies with either body.
///
/// Translations, limits and anchors in pixels; `m_motorSpeed` and
/// `m_maxMotorForce` in Box2D units. Properties reach the joint only when it
/// is made. Main thread only.

#include "core/Matrix.h"
#include "object/ComponentFamily.h"
#include "physics/JointLink.h"

class b2PrismaticJoint;
class CoBody;
class CoPlacement;

class CoPrismaticJoint : public ComponentT<CoPrismaticJoint>, public JointHolder {
public:
    static constexpr const char* className = "CoPrismaticJoint";
    struct MyDef : ComponentDefT<CoPrismaticJoint> {
        MyDef();
    };

    void start(int phase) override;
    /// The translation servo (registered only when enabled at start).
    void update(float dt) override;
    void onKill() override;
    void jointDestroyed(b2Joint* joint) override;

    void setBody0(GameObject* object) { m_body0 = object; }
    void setBody1(GameObject* object) { m_body1 = object; }
    void setLocalAnchor0(const Vec2& anchor);
    void setLocalAnchor1(const Vec2& anchor);
    b2PrismaticJoint* getJoint() const;

    // Properties, in the order of the definition's table.
    StrongPtr<GameObject> m_body0;  ///< body A; an object path in XML
    StrongPtr<GameObject> m_body1;  ///< body B
    bool m_rotationOnly = false;    ///< lock only the relative rotation
    float m_lowerLimit = 0.0f;      ///< pixels
    float m_upperLimit = 0.0f;      ///< pixels
    bool m_enableLimit = false;
    float m_maxMotorForce = 0.0f;  ///< Box2D units
    float m_motorSpeed = 0.0f;     ///< metres per second, at creation
    bool m_enableMotor = false;
    float m_targetTranslation = 0.0f;          ///< servo target, pixels
    float m_targetTranslationGain = 0.0f;      ///< kept for the data; the servo uses the raw error
    float m_maxTargetTranslationSpeed = 0.0f;  ///< servo speed limit, pixels per second
    bool m_enableTargetTranslation = false;    ///< read once, at start
    Vec2 m_localAnchor0;                       ///< pixels, in body A's frame
    Vec2 m_localAnchor1;                       ///< pixels, in body B's frame
    bool m_collideConnected = false;

    CoPlacement* m_placement = nullptr;  ///< own object's, wired at start
    CoBody* m_body = nullptr;            ///< own object's, wired at start; unused

private:
    void createJoint();

    RelinkableJoint m_link;
    bool m_anchorsGiven = false;
};
using CoTemplCoPrismaticJoint = CoTemplT<CoPrismaticJoint>;
