#pragma once
/// `CoDistanceJoint`: pins a point of body0 to a point of body1 where the
/// joint object stands (rest length 0) with a Box2D distance joint; with a
/// `m_frequency` above 0 the pin is a spring of that frequency and damping
/// ratio, otherwise a hard constraint.
///
/// The joint is made once, at start, and does not follow its bodies through
/// weld merges and splits. When Box2D destroys it together with one of its
/// bodies the component forgets it: the joint has ended. Main thread only.

#include "object/ComponentFamily.h"
#include "physics/JointLink.h"

class b2DistanceJoint;
class CoBody;
class CoPlacement;

class CoDistanceJoint : public ComponentT<CoDistanceJoint>, public JointHolder {
public:
    static constexpr const char* className = "CoDistanceJoint";
    struct MyDef : ComponentDefT<CoDistanceJoint> {
        MyDef();
    };

    void start(int phase) override;
    void onKill() override;
    void jointDestroyed(b2Joint* joint) override;

    void setBody0(GameObject* object) { m_body0 = object; }
    void setBody1(GameObject* object) { m_body1 = object; }
    /// The live Box2D joint, or null.
    b2DistanceJoint* getJoint() const { return m_joint; }

    StrongPtr<GameObject> m_body0;  ///< body A; an object path in XML
    StrongPtr<GameObject> m_body1;  ///< body B
    float m_frequency = 0.0f;       ///< hertz; 0 is a hard constraint
    float m_damping = 0.0f;         ///< damping ratio of the spring

    CoPlacement* m_placement = nullptr;  ///< own object's, wired at start
    CoBody* m_body = nullptr;            ///< own object's, wired at start; unused

private:
    b2DistanceJoint* m_joint = nullptr;
};
using CoTemplCoDistanceJoint = CoTemplT<CoDistanceJoint>;
