#pragma once
/// `CoWeldJoint`: holds two pieces rigidly together. When both bodies are
/// `m_mergeable` the pieces are merged: body0's whole Box2D body moves onto
/// body1's, and the weld exists only as the shared body and two merge links.
/// While the world's weld-merge batch is open (a ship starting) the move waits
/// for the batch to settle ("physics/WeldMergeBatch.h").
/// Killing the weld splits the shared body along the welds that remain, so
/// each connected group gets a body of its own. Otherwise a Box2D weld joint
/// holds them at the weld object's position; it is rebuilt at the same anchor
/// whenever either body moves to another Box2D body, and dies (with the weld's
/// object) when either piece does.
///
/// The form is fixed at start. Both ends must be live, distinct objects with
/// bodies; anything else is reported and no weld is made. Main thread only.

#include "core/Matrix.h"
#include "object/ComponentFamily.h"
#include "physics/JointLink.h"

class CoBody;
class CoPlacement;

class CoWeldJoint : public ComponentT<CoWeldJoint>, public JointHolder {
public:
    static constexpr const char* className = "CoWeldJoint";
    struct MyDef : ComponentDefT<CoWeldJoint> {
        MyDef();
    };

    void start(int phase) override;
    void onKill() override;
    void jointDestroyed(b2Joint* joint) override;

    void setBody0(GameObject* object) { m_body0 = object; }
    void setBody1(GameObject* object) { m_body1 = object; }
    /// True when the pieces are held by a Box2D joint instead of being merged.
    bool isJointed() const { return m_jointed; }
    /// The Box2D weld joint of the jointed form while it exists.
    b2Joint* getJoint() const { return m_link.joint(); }

    StrongPtr<GameObject> m_body0;       ///< first piece; an object path in XML
    StrongPtr<GameObject> m_body1;       ///< second piece; its body keeps the merged group
    CoPlacement* m_placement = nullptr;  ///< own object's, wired at start
    CoBody* m_body = nullptr;            ///< own object's, wired at start; unused

private:
    void merge(CoBody& body0, CoBody& body1);
    void createJoint();
    void cacheAnchor();

    bool m_started = false;  ///< start made a weld (merged or jointed)
    bool m_jointed = false;
    bool m_anchorCached = false;
    Vec2 m_cachedAnchor;  ///< pixels: where the joint was when a body move destroyed it
    RelinkableJoint m_link;
    MergeLink m_mergeLinks[2];  ///< in body0's list naming body1, in body1's naming body0
};
using CoTemplCoWeldJoint = CoTemplT<CoWeldJoint>;
