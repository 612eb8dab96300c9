#pragma once
/// `WoPhysical`: the physics world of one environment. It owns a Box2D world
/// (metres, see "physics/PhysicsUnits.h"), advances it once per fixed step,
/// runs the components that act inside each world step (their `physicsStep`
/// hook, through the engine's step hook: after the contact update, before the
/// solver) and answers ray queries in pixels.
///
/// The world's collision masks start at 0, which makes every contact non-solid
/// until a `CoWoPhysicalSettings` writes them. Each environment makes its own
/// on first use (`of`) and destroys the Box2D world when it tears down.
/// Main thread only.

#include "core/Matrix.h"
#include "core/RefCounted.h"
#include "object/contracts/EnvWorld.h"
#include "physics/WeldMergeBatch.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

/// Solver iterations when the settings name none or too few.
constexpr int kDefaultPhysicsSteps = 100;
/// The most solver iterations a step runs, whatever the settings say.
constexpr int kMaxPhysicsSteps = 1000;

/// The solver iterations to run for a "physicsSteps" setting: the setting
/// when it is within 1 to kMaxPhysicsSteps; below 1 the default, above it
/// the bound (either logged on "physics").
int checkedPhysicsSteps(int setting);

class b2World;
class b2QueryCallback;
class b2ContactListener;
struct b2AABB;
struct b2Transform;
struct b2Vec2;
class CoBody;
class CoPlacement;
class CoTransformAttach;
class Component;
class Env;
class GameObject;
class PhysicsStepListener;

class WoPhysical : public EnvWorld {
public:
    /// Registers the "physics" world kind with the environments; once per run,
    /// before the first environment is made.
    static void registerWorldKind();
    /// The environment's physics world, made on first use.
    static WoPhysical* of(Env& env);
    /// Box2D steps taken by every world so far: it changes whenever a world
    /// steps, the only time contacts are made or start touching.
    static uint64_t stepsTaken() { return s_stepsTaken; }
    /// One object a ray crosses.
    struct RayHit {
        float distance;      ///< pixels from the ray's start
        GameObject* object;  ///< the crossed fixture's object
    };

    /// One object that reaches into a circle.
    struct CircleHit {
        Vec2 point;  ///< the object's shape point nearest the centre, world pixels
        GameObject* object;
    };

    /// A world with gravity (0, 200) pixels per second squared, sleeping
    /// allowed, continuous collision off, every collision mask 0.
    WoPhysical();
    /// Deletes the Box2D world if `destroyWorld` has not.
    ~WoPhysical() override;

    /// One fixed step: first settles the held-back weld merges and rebuilds
    /// the pending bodies (also while disabled), then advances the engine once
    /// by dt seconds while enabled, with the "physicsSteps" setting (default
    /// 100, read once per process) as velocity and position iterations.
    void step(float dt) override;
    /// Destroys the Box2D world (`destroyWorld`).
    void tearDown() override;
    /// After every object is dead: drops the step listeners and the pending
    /// bodies, and destroys the bodies no live body component still uses
    /// (their joints go with them).
    void clear() override;

    /// The body's fixtures are rebuilt at the start of the next step, so a body
    /// shared by several pieces is rebuilt once however many of them changed.
    void addPendingBody(CoBody* body);

    /// The weld merges of this world, held back while a batch is open (a ship
    /// loading); steps and queries settle them first.
    WeldMergeBatch& mergeBatch() { return m_mergeBatch; }

    /// Takes part in the parking of builder-only areas (`CoBody::markBuilderArea`):
    /// parked at once when the areas are parked now.
    void addBuilderArea(CoBody* body);
    /// Brings every parked builder-only area back where its piece is; the
    /// builder calls it before it asks about areas, and a step in a build
    /// phase (the world disabled) does too. The next step of a running
    /// world parks them again.
    void wakeBuilderAreas();
    /// Parks every builder-only area (see `CoBody::parkBuilderArea`).
    void parkBuilderAreas();
    /// Whether the builder-only areas are parked now.
    bool builderAreasParked() const { return m_builderAreasParked; }

    /// The listener's `physicsStep` runs inside every world step from now on,
    /// in order of registration, until the component's owner object dies. The
    /// listener is the component or lives as long as it.
    void addStepListener(Component* component, PhysicsStepListener* listener);

    /// One fixture a ray crossed, as reported: its fraction of the ray, the
    /// place of the report among the ray's, and its object.
    struct RayReport {
        float fraction;
        uint32_t order;
        GameObject* object;
    };

    /// World gravity in pixels per second squared.
    Vec2 getGravity() const;
    void setGravity(const Vec2& gravity);

    /// Appends one hit per fixture the segment crosses, nearest first. `out`
    /// is not cleared. Two fixtures at exactly the same fraction give one hit,
    /// for the one reported last.
    void rayCast(const Vec2& from, const Vec2& to, std::vector<RayHit>& out) const;

    /// Whether a query counts an object: for a ray, the crossed fixture's
    /// (null for a fixture without one). It may be asked about the same object
    /// more than once and in any order, so it must change nothing; nor may it
    /// query this world, whose lists the query under way is reading.
    struct ObjectFilter {
        bool (*accepts)(const void* context, GameObject* object);
        const void* context;
    };
    /// The first hit of `rayCast`'s list that `accept` (any callable taking a
    /// `GameObject*` and giving a bool) counts, into `hit`; false when there is
    /// none. Exactly what walking that list finds, ties included (of fixtures at
    /// the same fraction only the one reported last stands, counted or not),
    /// but it stops looking past a counted hit instead of collecting the whole ray.
    template <class Accept>
    bool firstRayHit(const Vec2& from, const Vec2& to, const Accept& accept, RayHit& hit) const {
        const ObjectFilter filter{
            [](const void* context, GameObject* object) { return (*static_cast<const Accept*>(context))(object); },
            &accept};
        return firstFilteredRayHit(from, to, filter, hit);
    }
    /// `firstRayHit` with its filter spelled out.
    bool firstFilteredRayHit(const Vec2& from, const Vec2& to, const ObjectFilter& filter, RayHit& hit) const;

    /// Appends, in ascending object address order, each object passing the
    /// group skip (see `queryBox`) whose shape comes within `radius` of
    /// `centre`, with its nearest shape point (the centre itself when the shape
    /// contains it). `out` is not cleared. Every object found needs a placement
    /// and a shape source (a missing one is reported); one without a shape is
    /// passed over.
    void queryCircle(const Vec2& centre, float radius, int skipGroup, std::vector<CircleHit>& out) const;
    /// `queryCircle`'s hits of the objects `accept` (any callable taking a
    /// `GameObject*` and giving a bool) counts, in the same order: the others
    /// are passed over before their shapes are measured, the most of the
    /// query's work (their missing components are reported all the same).
    template <class Accept>
    void queryCircleOf(const Vec2& centre, float radius, int skipGroup, const Accept& accept,
                       std::vector<CircleHit>& out) const {
        const ObjectFilter filter{
            [](const void* context, GameObject* object) { return (*static_cast<const Accept*>(context))(object); },
            &accept};
        queryFilteredCircle(centre, radius, skipGroup, &filter, out);
    }
    /// `queryCircleOf` with its filter spelled out; a null one counts every object.
    void queryFilteredCircle(const Vec2& centre, float radius, int skipGroup, const ObjectFilter* filter,
                             std::vector<CircleHit>& out) const;

    /// The distinct objects, in ascending address order, of the fixtures whose
    /// bounding boxes overlap the box (pixels) and that pass the group skip: a
    /// fixture is left out when skipGroup <= 0 and equals its first group, so a
    /// positive skipGroup keeps everything and 0 leaves out ungrouped fixtures.
    /// `out` is not cleared. The broad phase of the circle and overlap queries.
    void queryBox(const Vec2& min, const Vec2& max, int skipGroup, std::vector<GameObject*>& out) const;

    /// Deletes the Box2D world with all its bodies, fixtures and joints.
    void destroyWorld();

    /// The engine's world, for the components that call Box2D directly; null
    /// after `destroyWorld`.
    b2World* getWorld() const { return m_world; }

    /// While false, steps do not advance the world (build phases).
    bool m_enabled = true;
    static uint64_t s_stepsTaken;

private:
    struct BuilderArea;
    void settleMerges() const;
    static void runStepListeners(void* self);
    void park(BuilderArea& area);
    /// The stored transform of a parked area's target; null when it is not
    /// parked or follows nothing.
    const Mat3* parkedTargetTransform(BuilderArea& area) const;
    static b2Transform parkedBodyTransform(const BuilderArea& area, const Mat3& target);
    /// The same, worked out again only when the target has stored since or
    /// the attachments changed: queries in one step (a beam per gun) pass the
    /// same areas of a ship that has not moved in between.
    static b2Transform cachedParkedBodyTransform(BuilderArea& area, const Mat3& target);
    /// Reports each parked area's fixture the ray from a to b crosses, in the
    /// areas' order, to the sink: `sink.passesOver(object)` first, which may
    /// leave the fixture of that object uncast, then `sink.report(fraction,
    /// object)`, which gives the fraction the ray may be cut to from then on (1,
    /// or what it gave before, to keep it): areas that cannot be crossed before
    /// the cut are passed over.
    template <class Sink>
    void rayCastParkedAreas(const b2Vec2& a, const b2Vec2& b, float maxFraction, Sink& sink) const;
    void queryParkedAreas(const b2AABB& box, b2QueryCallback& query) const;
    /// Brings `m_parkedReach` up to date when the areas or their attachments
    /// changed: it stands as it is when the only change is areas that died.
    void refreshParkedReach() const;
    /// Whether `m_parkedReach` lists exactly what `rebuildParkedReach` would,
    /// but for areas that died since, which it marks `gone`.
    bool parkedReachHolds() const;
    /// The same for the area at index `i` of `m_builderAreas` alone.
    bool parkedAreaHolds(size_t i) const;
    void rebuildParkedReach() const;

    b2World* m_world;
    /// Wakes the resting bodies of a contact that starts touching (`CoBody::stopResting`).
    std::unique_ptr<b2ContactListener> m_touchListener;
    struct StepListener {
        StrongPtr<Component> component;
        PhysicsStepListener* listener;
    };
    std::vector<StepListener> m_stepListeners;
    std::vector<StrongPtr<CoBody>> m_pendingBodies;
    /// Queries settle it, for they look at the fixtures where the pieces are.
    mutable WeldMergeBatch m_mergeBatch;
    /// A builder-only area with what the queries need to find it while parked.
    struct BuilderArea {
        StrongPtr<CoBody> body;
        CoTransformAttach* attach = nullptr;  ///< its object's, set when parked
        GameObject* target = nullptr;         ///< the attachment's target when `targetPlacement` was found
        CoPlacement* targetPlacement = nullptr;
        float extent = 0.0f;  ///< metres: how far its fixtures reach from the body's origin
        /// Every fixture's object is the body's owner (as a body of one member
        /// makes them), so that a ray may ask about the owner for them all.
        bool ownFixtures = false;
        /// `parkedBodyTransform` as last worked out (position, then the
        /// rotation's sine and cosine), from the target placement at that
        /// store count and that offset; none while `xfPlacement` is null.
        const CoPlacement* xfPlacement = nullptr;
        uint64_t xfStores = 0;
        Mat3 xfOffset = Mat3::identity();
        float xf[4] = {0, 0, 0, 1};
    };
    mutable std::vector<BuilderArea> m_builderAreas;  ///< live ones; the dead dropped at each park or wake
    /// What a query needs to pass over a parked area that is far away, read
    /// from its target's placement alone, for each area parked and following
    /// a target when it was made (those that died since stay, `gone`); in the
    /// order of `m_builderAreas`.
    struct ParkedReach {
        const CoPlacement* target = nullptr;  ///< the placement the area's attachment follows, held by its group
        Vec2 offset;                          ///< pixels: the area's origin in its target's frame
        float reach = 0.0f;                   ///< metres: the area's extent and the slack
        uint32_t area = 0;                    ///< its index in `m_builderAreas`
        uint32_t group = 0;                   ///< its target's index in `m_parkedGroups`
        /// Its area died after the table was made: every query passes over it.
        bool gone = false;
        /// The area's `ownFixtures`, beside `body`: a ray that passes over the
        /// owner passes over the area without reading the rest of it.
        bool ownFixtures = false;
        CoBody* body = nullptr;  ///< the area's, held by it
    };
    mutable std::vector<ParkedReach> m_parkedReach;
    /// The areas of `m_parkedReach` by the placement they follow (a piece has
    /// several), so that a query passes over a far piece with one test.
    struct ParkedGroup {
        StrongPtr<CoPlacement> target;  ///< held while its areas are listed, the dead ones included
        float offsetLength = 0.0f;      ///< pixels: the longest of its areas' offsets
        float reach = 0.0f;             ///< metres: the largest of its areas' reaches
        /// Its areas' entries in `m_parkedGroupReach`: from `begin` to before `end`.
        uint32_t begin = 0;
        uint32_t end = 0;
    };
    /// What every query reads of every group to learn whether its reach test
    /// still holds: its target and the target's store count as of the test.
    /// They lie apart from the rest of the groups, four to a cache line. No
    /// store count reaches `kParkedGroupUnplaced`, which stands for no test
    /// worked out yet.
    struct ParkedGroupStamp {
        const CoPlacement* target = nullptr;  ///< the group's, held by the group
        uint64_t stores = kParkedGroupUnplaced;
    };
    static constexpr uint64_t kParkedGroupUnplaced = UINT64_MAX;
    /// A group's reach test: its target's origin and the margin round it, in
    /// metres, as of its stamp; read only for a query whose bounds may meet it.
    struct alignas(16) ParkedGroupPlace {
        float x = 0.0f;
        float y = 0.0f;
        float margin = 0.0f;
    };
    /// Brings the reach test of group `i` up to date with its target's
    /// stored transform; whether it had to be worked out again.
    bool placeParkedGroup(ParkedGroupStamp& stamp, size_t i) const;
    /// Works the reach test of group `i` out again from `target`, its target's stored transform.
    void replaceParkedGroup(ParkedGroupStamp& stamp, size_t i, const Mat3& target) const;
    /// The groups in runs of `kParkedRunLength`, in their order (a ship's
    /// pieces come one after another, so a run's lie close together):
    /// the bounds of its groups' origins and its largest margin, as of their
    /// tests. A query passes over a run that cannot meet it after bringing its
    /// groups' tests up to date, without testing them one by one.
    struct ParkedRun {
        float minX = std::numeric_limits<float>::infinity();
        float maxX = -std::numeric_limits<float>::infinity();
        float minY = std::numeric_limits<float>::infinity();
        float maxY = -std::numeric_limits<float>::infinity();
        float margin = 0.0f;
        /// Takes in a group's test. One that is not a number fails for its
        /// group whatever the run's bounds say: the comparisons leave it out.
        void widen(const ParkedGroupPlace& place) {
            if (place.x < minX) minX = place.x;
            if (place.x > maxX) maxX = place.x;
            if (place.y < minY) minY = place.y;
            if (place.y > maxY) maxY = place.y;
            if (place.margin > margin) margin = place.margin;
        }
    };
    static constexpr size_t kParkedRunLength = 16;
    /// Calls `visit(i, place)` for each group `i` whose box test passes for a
    /// query whose bounds, in metres, are `lower` to `upper`, in the groups'
    /// order, after bringing every group's test up to date.
    template <class Visit>
    void visitParkedGroupsNear(const b2Vec2& lower, const b2Vec2& upper, Visit visit) const;
    /// Lists in `m_parkedNearReach`, in the table's order, every entry of
    /// `m_parkedReach` whose group a query may find: one whose bounds, in
    /// metres, are `lower` to `upper` and whose own test is `near(point, margin)`.
    template <class Near>
    void listParkedReachNear(const b2Vec2& lower, const b2Vec2& upper, Near near) const;
    mutable std::vector<ParkedGroup> m_parkedGroups;
    /// Each group's stamp and reach test, in the order of `m_parkedGroups`.
    mutable std::vector<ParkedGroupStamp> m_parkedGroupStamps;
    mutable std::vector<ParkedGroupPlace> m_parkedGroupPlaces;
    /// The runs of `m_parkedGroups`, in order.
    mutable std::vector<ParkedRun> m_parkedRuns;
    /// The indices in `m_parkedReach` of each group's areas, group by group
    /// and in their order within a group, so that a box query reads only the
    /// areas of the groups near it.
    mutable std::vector<uint32_t> m_parkedGroupReach;
    /// The entries of `m_parkedReach` the ray cast under way may find (see
    /// `listParkedReachNear`), kept to spare an allocation per ray.
    mutable std::vector<uint32_t> m_parkedNearReach;
    /// The reports of the ray cast under way, kept to spare an allocation per ray.
    mutable std::vector<RayReport> m_rayReports;
    /// The objects the box query under way found, once per fixture, kept for the same reason.
    mutable std::vector<GameObject*> m_queryObjects;
    /// The objects the circle query under way found in its box, kept for the same reason.
    mutable std::vector<GameObject*> m_circleObjects;
    mutable bool m_parkedReachStale = true;  ///< the areas changed since it was made
    /// The living areas' attachments with their indices in `m_builderAreas`,
    /// as at the last rebuild, sorted by attachment.
    mutable std::vector<std::pair<const CoTransformAttach*, size_t>> m_areaOfAttach;
    mutable uint64_t m_parkedReachAttachments = 0;  ///< `CoTransformAttach::suspendedChanges` then
    bool m_builderAreasParked = false;
};
