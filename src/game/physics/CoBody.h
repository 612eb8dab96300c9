#pragma once
/// `CoBody` puts its object into the physics world of its environment. At
/// start it makes a Box2D body at the object's placement with fixtures from the
/// sibling `shapeSource`, takes its filter groups from the filter-group family
/// nearest the root, and from then on keeps placement and body in step: every
/// update an awake, non-static body that moved since its placement was last
/// stored moves the placement (one at rest stores nothing), and whoever moves the
/// placement teleports the body (a piece sharing its body with others moves
/// alone on it: the others stay where their placements are). Its update also scans the body's contacts and
/// delivers the collision callbacks subscribed to it (`collisions()`), outside
/// the world step. While Box2D keeps the body asleep and its callbacks track no
/// touch, the update has nothing to do and rests (thinks idle) until Box2D
/// wakes the body, a contact of its own fixtures starts touching or a callback
/// comes. A static body without callbacks rests the same way: Box2D wakes it
/// when it becomes dynamic or kinematic.
///
/// Pixels at this interface (x 0.025 into the engine, x 40 back). Setters only
/// store their value until the body exists. A massless body becomes static at
/// start (kinematic when `m_kinematic`); `setMass(0)` makes it static, any other
/// mass dynamic; `setLinearVelocity` on a static body makes it kinematic.
///
/// A body is not made, and the error is reported, when its object is outside an
/// environment, its shape source has no shape, or its placement is not a
/// finite transform. A shape that gives no fixture (a line, a clockwise or
/// degenerate polygon) gets a body without fixtures, which is massless.
/// Massless dynamic bodies have mass 1, also after a rebuild. Main thread only.

#include "core/Matrix.h"
#include "object/ComponentFamily.h"
#include "object/GoEvent.h"
#include "physics/BitCollection.h"
#include "physics/BodyMembers.h"
#include "physics/CollisionCallback.h"
#include "physics/FixtureShapeCache.h"

#include <vector>

class b2Body;
class b2Fixture;
class CoPlacement;
class CoShapeSource;

class alignas(64) CoBody : public ComponentT<CoBody> {
public:
    static constexpr const char* className = "CoBody";
    struct MyDef : ComponentDefT<CoBody> {
        MyDef();
    };

    void start(int phase) override;
    void update(float dt) override;
    void onKill() override;

    /// The Box2D body; null before start, after kill, or when it could not be
    /// made. While an open weld-merge batch holds this body's merge back, the
    /// body it will be moved onto ("physics/WeldMergeBatch.h"); the accessors
    /// below read and set that one too.
    b2Body* getBody() const {
        const BodyMembers* members = m_membership.m_members.get();
        return members && members->inMergeBatch() ? members->mergeTop()->body() : m_body;
    }
    /// The collision callbacks of this body and the events of its last scan.
    CollisionCallbackList& collisions() { return m_collisions; }

    float getMass() const;
    /// Stores m; with a body: static for 0, dynamic otherwise, with mass m about
    /// the body's current centre and its current rotational inertia about the
    /// origin, unless that would leave a negative inertia about the centre:
    /// then the body's inertia about the centre scaled to the new mass.
    void setMass(float mass);
    /// Rotational inertia about the body origin; 0 without a body.
    float getInertia() const;
    /// Inertia about the origin (0: the body does not turn). One below mass x
    /// squared centre offset keeps the current inertia about the centre.
    void setInertia(float inertia);
    float getLinearDamping() const;
    void setLinearDamping(float damping);
    /// Pixels per second: the body's while the object runs, else the stored value.
    Vec2 getLinearVelocity() const;
    void setLinearVelocity(const Vec2& velocity);
    float getAngularVelocity() const;
    void setAngularVelocity(float velocity);
    /// Velocity of the body at a world point, pixels per second; (0, 0) without a body.
    Vec2 getVelocityAtPoint(const Vec2& point) const;
    /// World position of the centre of mass seen through the placement, pixels.
    Vec2 getWorldCenter() const;
    /// Impulse (pixel units) at a world point; dynamic bodies only.
    void applyImpulse(const Vec2& point, const Vec2& impulse);
    void setGravityEffected(bool on);
    /// First filter group of every fixture (re-filters their contacts).
    void setFilterGroup(int group);
    /// Mask bits of every fixture once the object has started.
    void setCollideWith(unsigned bits);
    /// The distinct other objects touching one of this object's fixtures, by address.
    std::vector<GameObject*> touchingObjects() const;
    /// Appends, by address, the other objects in a non-zero first filter group
    /// whose fixtures overlap this object's exactly (not only their boxes).
    /// `out` is not cleared. Used by the builder's overlap test.
    void overlappingObjects(std::vector<GameObject*>& out) const;

    // --- Builder-only areas: bodies that only the ship builder asks about.
    /// Marks the body as a builder-only area (its object follows its piece
    /// through a transform attachment and nothing in the battle collides with
    /// it). While the world steps outside a build phase such a body is parked:
    /// it keeps no broad-phase proxy and its object stops following, so it
    /// costs nothing per step; `WoPhysical::wakeBuilderAreas` brings it back
    /// where its piece is.
    void markBuilderArea();
    /// Parks a builder-only area (see `markBuilderArea`). A body that is not
    /// static, shares its Box2D body, carries joints or follows nothing stays.
    void parkBuilderArea();
    /// Brings a parked area back: its object takes its place at its piece
    /// and the body is back in the broad phase there.
    void wakeBuilderArea();
    bool isBuilderArea() const { return m_builderArea; }
    bool isParked() const { return m_parked; }

    // --- Rest: a body Box2D has put to sleep neither moves nor starts a touch
    // until something wakes it. While its callbacks track no touch, its
    // update has nothing to do then, and the member rests (thinks idle). So
    // does a member of a static body without callbacks, until its body
    // stops being static (which wakes it in Box2D).
    /// Every member of `body` that rests thinks again. The world calls it when
    /// Box2D wakes the body.
    static void wakeRestingMembersOf(b2Body* body);
    /// The member that made `fixture` thinks again if it rests. The world calls
    /// it when one of the fixture's contacts starts touching.
    static void wakeRestingMemberOf(b2Fixture* fixture);
    /// Thinks again, when resting: for any change its update must see (a
    /// callback that comes, leaving its body).
    void stopResting();
    bool isResting() const { return m_resting; }

    // --- Shared bodies: welds merge pieces onto one Box2D body ("physics/BodyMembers.h").
    /// Makes the merges an open weld-merge batch holds back, when this body
    /// takes part in one, so that its placement on its body and its member list
    /// are the final ones. Whatever needs those calls it first.
    void settleMerges() const {
        const BodyMembers* members = m_membership.m_members.get();
        if (members && members->inMergeBatch()) settleMergeBatch();
    }
    /// Moves this body onto `target`, keeping the object's world transform. The
    /// fixtures move at the next world step, when both bodies are rebuilt.
    void attachToBody(b2Body* target);
    /// Leaves the current body (destroyed when it has no member left). collect
    /// is true for a move: the relinkable joints are destroyed and rebuilt at
    /// the next world step. False for a kill: they die with their objects.
    void detach(bool collect);
    /// Has the body rebuilt at the start of the next world step (once, however
    /// often it is asked before then).
    void requestRebuild();
    /// Called by the world at the start of a step for a requested rebuild: the
    /// body's last member remakes all members' fixtures and the lost joints. A
    /// dead object keeps its request.
    void processPending();
    /// Destroys the fixtures of the whole Box2D body and makes every member's
    /// again; position, type and velocities stay.
    void rebuildFixtures();
    JointLinkList& jointLinks() { return m_membership.m_jointLinks; }
    MergeLinkList& mergeLinks() { return m_membership.m_mergeLinks; }
    BodyMembership& membership() { return m_membership; }

private:
    // What the update reads every step comes first, right after the
    // component's own fields, and within the component's first four cache
    // lines, which the alignment makes whole lines: the pieces of a ship
    // update one after another, each from lines of its own, and at that pace
    // every line touched is a miss. The properties and what only the set-up,
    // the setters and the rebuilds read follow.
    /// When the placement last held the body's transform times `m_local`:
    /// the body's transform (position, then the rotation's sine and cosine)
    /// and the placement's store count then, while `m_inSync` notes it.
    struct SyncedPlacement {
        float xf[4] = {0, 0, 0, 1};
        uint64_t stores = 0;
    };
    b2Body* m_body = nullptr;

public:
    CoPlacement* m_placement = nullptr;  ///< sibling, wired at start

private:
    SyncedPlacement m_synced;
    Mat3 m_local = Mat3::identity();  ///< placement = body transform x this
    bool m_resting = false;           ///< idle while its sleeping body stays asleep
    bool m_parked = false;            ///< out of the broad phase, not following its piece
    bool m_syncing = false;           ///< set while the body writes the placement
    /// `m_synced` holds for the present body and `m_local`: cleared when
    /// either changes (the body changes only with `m_local`).
    bool m_inSync = false;
    /// Its own handler on the placement's event, passed over when it writes there.
    StrongPtr<GoEventHandlerBase> m_placementHandler;
    CollisionCallbackList m_collisions{this};
    BodyMembership m_membership{this};  ///< member, joint-link and merge-link lists
    bool m_rebuildPending = false;      ///< in the world's pending-body list
    bool m_builderArea = false;         ///< marked by `markBuilderArea`

public:
    // Properties, in the order of the definition's table.
    float m_mass = 0.0f;         ///< applied by setMass only, never at start
    float m_friction = 0.5f;     ///< of the fixtures made afterwards
    float m_restitution = 0.0f;  ///< of the fixtures made afterwards
    int m_filterGroup = 0;       ///< first group id (16-bit in the fixture)
    int m_filterGroup2 = 0;      ///< second group id of the fixtures made afterwards
    bool m_sensor = false;       ///< fixtures' sensor flag; no collision rule reads it
    Vec2 m_linearVel;            ///< pixels per second, applied at start
    float m_angularVel = 0.0f;   ///< radians per second, applied at start
    float m_linearDamping = 0.0f;
    float m_angularDamping = 0.0f;  ///< given to the body at start only
    unsigned m_collideBelong = 0;   ///< category bits of the fixtures made afterwards
    unsigned m_collideWith = 0;     ///< mask bits of the fixtures
    bool m_gravityEffected = true;  ///< the body's gravity switch
    bool m_kinematic = false;       ///< a massless body becomes kinematic instead of static
    bool m_noRotation = false;      ///< no rotational inertia: the body never turns
    bool m_mergeable = false;       ///< weld joints may merge this body with another

    CoShapeSource* m_shapeSource = nullptr;  ///< sibling, wired at start; may be missing

private:
    void applyCollideBelong(const CollisionBits::TemplValue& v) { m_collideBelong = v.apply(m_collideBelong); }
    void applyCollideWith(const CollisionBits::TemplValue& v) { setCollideWith(v.apply(m_collideWith)); }
    bool isRunning() const;
    /// `settleMerges` of a body that takes part in an open batch.
    void settleMergeBatch() const;
    bool createBody();
    /// This member's fixtures from its shape source's shape, on the (possibly
    /// shared) body; how many were made. A rebuild makes them through the
    /// member's kept engine shapes (`m_keptShapes`).
    int createFixtures(bool rebuilding);
    bool onPlacementChanged(const Mat3& transform);
    /// A member of a shared body whose placement moved: it takes its new place
    /// on the body, whose fixtures are remade at the next step; the body, its
    /// joints and its other members stay where they are.
    void moveAloneOnSharedBody(const Mat3& transform);

    /// Whether a wake of its body reaches it (`wakeRestingMembersOf`).
    bool restsWithItsBody() const;
    /// Sets `m_local` and its inverse.
    void setLocal(const Mat3& local);
    /// Whether the placement still holds what the body put there when
    /// `m_synced` was noted: the same body at the same transform, the same
    /// local transform, and no store since.
    bool placementInSync() const;
    void noteInSync();

    Mat3 m_inverseLocal = Mat3::identity();
    /// The engine shapes of this member's last rebuild: a shared body is
    /// rebuilt whenever one of its members changes, the others as they were.
    FixtureShapeCache m_keptShapes;
};
using CoTemplCoBody = CoTemplT<CoBody>;
