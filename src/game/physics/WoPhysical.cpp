#include "physics/WoPhysical.h"

#include "core/Log.h"
#include "core/Strings.h"
#include "engine/Config.h"
#include "object/CoPlacement.h"
#include "object/CoTransformAttach.h"
#include "object/Component.h"
#include "object/Env.h"
#include "object/GameObject.h"
#include "physics/BodyMembers.h"
#include "physics/CoBody.h"
#include "physics/CoRevoluteJoint.h"
#include "physics/PhysicsStepListener.h"
#include "physics/PhysicsUnits.h"
#include "shape/CoShapeSource.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <functional>
#include <limits>
#include <unordered_map>

namespace {

// Solver iterations, from the settings the first time any world steps; a
// changed setting applies from the next run of the program.
int solverIterations() {
    static const int iterations =
        g_config ? checkedPhysicsSteps(g_config->getInt("physicsSteps", kDefaultPhysicsSteps)) : kDefaultPhysicsSteps;
    return iterations;
}

// Collects every fixture a ray crosses, in the order reported, for
// `WoPhysical::rayCastParkedAreas` and the live world's cast below.
struct RayReportCollector {
    std::vector<WoPhysical::RayReport>& reports;

    bool passesOver(GameObject*) const { return false; }
    float report(float fraction, GameObject* object) {
        reports.push_back({fraction, uint32_t(reports.size()), object});
        return 1.0f;
    }
};

// Collects every fixture along a ray with its fraction, in the order reported;
// returning 1 keeps the ray whole.
class RayCastCb : public b2RayCastCallback {
public:
    explicit RayCastCb(RayReportCollector& collector) : m_collector(collector) {}

    float ReportFixture(b2Fixture* fixture, const b2Vec2&, const b2Vec2&, float fraction) override {
        return m_collector.report(fraction, fixtureObject(fixture));
    }

private:
    RayReportCollector& m_collector;
};

// Finds the first counted hit of a ray from its hits in the order a whole
// cast reports them: the nearest fraction whose last report is counted. Hits
// beyond the nearest counted one are passed over, so it may cut the ray there.
class FirstRayHitFinder {
public:
    explicit FirstRayHitFinder(const WoPhysical::ObjectFilter& filter) : m_filter(filter) {}

    /// Whether a fixture of this object can be left uncast: until a counted
    /// hit is found, one not counted changes nothing (a later counted hit at
    /// its fraction would stand over it).
    bool passesOver(GameObject* object) { return !m_found && !counts(object); }

    /// Takes the next report; gives the fraction the ray may be cut to.
    float report(float fraction, GameObject* object) {
        if (m_tied || fraction > m_fraction) return m_fraction;
        if (counts(object)) {
            m_found = true;
            m_fraction = fraction;
            m_object = object;
        } else if (m_found && fraction == m_fraction) {
            // It hides the counted hit, and the answer lies beyond, where the ray was cut.
            m_tied = true;
        }
        return m_fraction;
    }

    bool found() const { return m_found; }
    /// A hit not counted came last at the fraction of the nearest counted one.
    bool tied() const { return m_tied; }
    float fraction() const { return m_fraction; }
    GameObject* object() const { return m_object; }

private:
    // The filter's word on an object, asked once for its pass-over test and its report.
    bool counts(GameObject* object) {
        if (object != m_asked || !m_askedAny) {
            m_asked = object;
            m_askedAny = true;
            m_askedCounts = m_filter.accepts(m_filter.context, object);
        }
        return m_askedCounts;
    }

    const WoPhysical::ObjectFilter& m_filter;
    bool m_found = false;
    bool m_tied = false;
    float m_fraction = 1.0f;
    GameObject* m_object = nullptr;
    GameObject* m_asked = nullptr;
    bool m_askedAny = false;
    bool m_askedCounts = false;
};

// Feeds the broad phase's fixtures along a ray to a `FirstRayHitFinder` and
// cuts the ray where it says, so that the tree passes over what lies beyond.
class FirstRayHitCb {
public:
    FirstRayHitCb(const b2BroadPhase& broadPhase, FirstRayHitFinder& finder, const b2RayCastInput& whole)
        : m_broadPhase(broadPhase), m_finder(finder), m_whole(whole) {}

    float RayCastCallback(const b2RayCastInput& input, int32 proxyId) {
        const auto* proxy = static_cast<const b2FixtureProxy*>(m_broadPhase.GetUserData(proxyId));
        GameObject* object = fixtureObject(proxy->fixture);
        if (m_finder.passesOver(object)) return input.maxFraction;
        b2RayCastOutput output;
        // The shape is cast over the whole ray, as a whole cast does, so that
        // its fraction is the same to the last bit.
        if (!proxy->fixture->RayCast(&output, m_whole, proxy->childIndex)) return input.maxFraction;
        const float cut = m_finder.report(output.fraction, object);
        if (m_finder.tied()) return 0.0f;
        // Box2D takes 0 for "stop"; a hit at the very start cuts nothing.
        return cut > 0.0f ? cut : input.maxFraction;
    }

private:
    const b2BroadPhase& m_broadPhase;
    FirstRayHitFinder& m_finder;
    b2RayCastInput m_whole;
};

// Collects the objects of the fixtures the broad phase reports, once per
// fixture; the caller sorts out the distinct ones.
class ObjectQueryCb : public b2QueryCallback {
public:
    ObjectQueryCb(int skipGroup, std::vector<GameObject*>& objects) : m_skipGroup(skipGroup), m_objects(objects) {}

    bool ReportFixture(b2Fixture* fixture) override {
        int group = fixture->GetFilterData().groupIndex;
        if (!(m_skipGroup <= 0 && m_skipGroup == group)) m_objects.push_back(fixtureObject(fixture));
        return true;
    }

    int m_skipGroup;
    std::vector<GameObject*>& m_objects;
};

// How far, in metres, a body's fixtures reach from its origin; unbounded for
// shapes without a cheap bound (they are always tested).
float fixtureExtent(const b2Body& body) {
    float extent = 0.0f;
    for (const b2Fixture* f = body.GetFixtureList(); f; f = f->GetNext()) {
        const b2Shape* shape = f->GetShape();
        if (shape->GetType() == b2Shape::e_polygon) {
            const auto* poly = static_cast<const b2PolygonShape*>(shape);
            for (int32 i = 0; i < poly->m_count; ++i)
                extent = std::max(extent, poly->m_vertices[i].Length() + shape->m_radius);
        } else if (shape->GetType() == b2Shape::e_circle) {
            extent = std::max(extent, static_cast<const b2CircleShape*>(shape)->m_p.Length() + shape->m_radius);
        } else {
            extent = std::numeric_limits<float>::max();
        }
    }
    return extent;
}

// Whether a point lies within `margin` of the segment from a to b.
bool nearSegment(const b2Vec2& p, const b2Vec2& a, const b2Vec2& b, float margin) {
    const b2Vec2 d = b - a;
    const float length2 = d.LengthSquared();
    float t = length2 > 0.0f ? b2Dot(p - a, d) / length2 : 0.0f;
    t = std::min(1.0f, std::max(0.0f, t));
    return (a + t * d - p).LengthSquared() <= margin * margin;
}

// Whether a point lies within `margin` of a box.
bool nearBox(const b2Vec2& p, const b2AABB& box, float margin) {
    return p.x >= box.lowerBound.x - margin && p.x <= box.upperBound.x + margin && p.y >= box.lowerBound.y - margin &&
           p.y <= box.upperBound.y + margin;
}

// A small allowance for the rounding between the cheap origin and the body's.
const float kParkedReachSlack = 0.05f;

// The most a transform's 2x2 block stretches a vector (its largest singular
// value), so that an offset of length d lands within this times d of the origin.
float largestStretch(const Mat3& m) {
    const float a = m(0, 0) * m(0, 0) + m(1, 0) * m(1, 0);
    const float c = m(0, 1) * m(0, 1) + m(1, 1) * m(1, 1);
    const float b = m(0, 0) * m(0, 1) + m(1, 0) * m(1, 1);
    const float half = (a - c) * 0.5f;
    return std::sqrt((a + c) * 0.5f + std::sqrt(half * half + b * b));
}

// Metres a group's test gives beyond its areas' own, for the rounding of
// their points against the group's origin: the group test must never pass
// over an area that its own test would find.
const float kParkedGroupSlack = 0.01f;

// A contact that starts touching may have a resting member on either side:
// one that is not solid does not wake its bodies in Box2D, yet the member's
// callbacks must see it. A member's callbacks see only its own fixtures'
// contacts: the other members of its body rest on. A touch that ends, or a
// touching contact destroyed (a body killed in a frame), leaves the members'
// lists of their touching contacts behind.
class TouchWakesRestingMembers : public b2ContactListener {
public:
    void BeginContact(b2Contact* contact) override {
        CoBody::wakeRestingMemberOf(contact->GetFixtureA());
        CoBody::wakeRestingMemberOf(contact->GetFixtureB());
    }
    void EndContact(b2Contact*) override { BodyMembers::noteTouchEnded(); }
};

void wakeRestingBody(b2Body* body, void*) {
    CoBody::wakeRestingMembersOf(body);
    CoRevoluteJoint::wakeServosOn(body);
}

}  // namespace

int checkedPhysicsSteps(int setting) {
    if (setting >= 1 && setting <= kMaxPhysicsSteps) return setting;
    // Each iteration costs solver time in every step, five steps a frame in fast mode.
    const int steps = setting < 1 ? kDefaultPhysicsSteps : kMaxPhysicsSteps;
    logLine("physics",
            formatMessage("physicsSteps %d is outside 1 to %d; using %d", setting, kMaxPhysicsSteps, steps).c_str());
    return steps;
}

WoPhysical::WoPhysical() {
    m_world = new b2World(toMetres(Vec2(0.0f, 200.0f)));
    m_world->SetAllowSleeping(true);
    m_world->SetContinuousPhysics(false);
    m_world->SetStepHook(&WoPhysical::runStepListeners, this);
    m_touchListener.reset(new TouchWakesRestingMembers);
    m_world->SetContactListener(m_touchListener.get());
    m_world->SetWakeHook(&wakeRestingBody, nullptr);
}

WoPhysical::~WoPhysical() { destroyWorld(); }

void WoPhysical::registerWorldKind() {
    Env::registerWorldKind("physics", [](Env&) { return StrongPtr<EnvWorld>(new WoPhysical); });
}

WoPhysical* WoPhysical::of(Env& env) {
    EnvWorld* world = env.getWorld("physics");
    assert(world && "WoPhysical::registerWorldKind runs at start-up");
    return static_cast<WoPhysical*>(world);
}

void WoPhysical::tearDown() { destroyWorld(); }

void WoPhysical::settleMerges() const { m_mergeBatch.settle(); }

void WoPhysical::clear() {
    // Both lists hold components: they would keep the killed objects alive.
    m_stepListeners.clear();
    m_pendingBodies.clear();
    m_mergeBatch.drop();
    m_builderAreas.clear();
    m_builderAreasParked = false;
    if (!m_world) return;
    for (b2Body* body = m_world->GetBodyList(); body;) {
        b2Body* next = body->GetNext();
        BodyMembers* members = BodyMembers::of(body);
        if (!members || members->empty()) m_world->DestroyBody(body);
        body = next;
    }
}

void WoPhysical::destroyWorld() {
    m_mergeBatch.drop();
    m_parkedReach.clear();
    m_parkedGroups.clear();
    m_parkedGroupStamps.clear();
    m_parkedGroupPlaces.clear();
    m_parkedRuns.clear();
    m_parkedGroupReach.clear();
    m_parkedReachStale = true;
    // Bodies destroyed with the world wake their neighbours: the components
    // they would reach may be gone already.
    if (m_world) {
        m_world->SetWakeHook(nullptr, nullptr);
        m_world->SetContactListener(nullptr);
    }
    // Its contacts go without ending their touches.
    BodyMembers::noteTouchEnded();
    delete m_world;
    m_world = nullptr;
}

void WoPhysical::step(float dt) {
    // The fixtures of merged pieces are made below, on their final bodies.
    m_mergeBatch.settle();
    // Rebuilding may queue nothing new, but take the list first all the same.
    std::vector<StrongPtr<CoBody>> pending;
    pending.swap(m_pendingBodies);
    for (const StrongPtr<CoBody>& body : pending) {
        if (body) body->processPending();
    }
    if (!m_enabled) wakeBuilderAreas();
    if (!m_enabled || !m_world) return;
    // Builder-only areas would follow every piece that moves, a broad-phase
    // move each, for nothing the battle asks about.
    parkBuilderAreas();
    int iterations = solverIterations();
    m_world->Step(dt, iterations, iterations);
    ++s_stepsTaken;
}

uint64_t WoPhysical::s_stepsTaken = 0;

void WoPhysical::addPendingBody(CoBody* body) { m_pendingBodies.push_back(StrongPtr<CoBody>(body)); }

void WoPhysical::addBuilderArea(CoBody* body) {
    m_parkedReachStale = true;
    m_builderAreas.push_back(BuilderArea{StrongPtr<CoBody>(body)});
    if (m_builderAreasParked) park(m_builderAreas.back());
}

void WoPhysical::park(BuilderArea& area) {
    area.body->parkBuilderArea();
    if (!area.body->isParked()) return;
    GameObject* owner = area.body->getOwner();
    area.attach = owner->find<CoTransformAttach>();
    area.extent = fixtureExtent(*area.body->getBody());
    area.ownFixtures = true;
    for (b2Fixture* f = area.body->getBody()->GetFixtureList(); f; f = f->GetNext())
        area.ownFixtures = area.ownFixtures && fixtureObject(f) == owner;
}

namespace {

// Drops the areas whose objects are gone: they never take part again.
template <class Area>
void dropDeadAreas(std::vector<Area>& areas) {
    areas.erase(std::remove_if(areas.begin(), areas.end(),
                               [](const Area& area) {
                                   GameObject* owner = area.body->getOwner();
                                   return !owner || owner->isDead() || !area.body->getBody();
                               }),
                areas.end());
}

}  // namespace

void WoPhysical::parkBuilderAreas() {
    if (m_builderAreasParked || !m_world) return;
    m_builderAreasParked = true;
    m_parkedReachStale = true;
    dropDeadAreas(m_builderAreas);
    for (BuilderArea& area : m_builderAreas) park(area);
}

void WoPhysical::wakeBuilderAreas() {
    if (!m_builderAreasParked || !m_world) return;
    m_builderAreasParked = false;
    m_parkedReachStale = true;
    dropDeadAreas(m_builderAreas);
    for (BuilderArea& area : m_builderAreas) area.body->wakeBuilderArea();
}

void WoPhysical::addStepListener(Component* component, PhysicsStepListener* listener) {
    m_stepListeners.push_back(StepListener{StrongPtr<Component>(component), listener});
}

void WoPhysical::runStepListeners(void* self) {
    // Listeners may register others while running; index, don't iterate.
    std::vector<StepListener>& listeners = static_cast<WoPhysical*>(self)->m_stepListeners;
    for (size_t i = 0; i < listeners.size();) {
        GameObject* owner = listeners[i].component->getOwner();
        // An object freed without a kill is as gone as a dead one.
        if ((owner && owner->isDead()) || listeners[i].component->isOwnerGone()) {
            listeners.erase(listeners.begin() + long(i));
            continue;
        }
        const StepListener listener = listeners[i];
        listener.listener->physicsStep();
        ++i;
    }
}

Vec2 WoPhysical::getGravity() const { return toPixels(m_world->GetGravity()); }

void WoPhysical::setGravity(const Vec2& gravity) { m_world->SetGravity(toMetres(gravity)); }

void WoPhysical::rayCast(const Vec2& from, const Vec2& to, std::vector<RayHit>& out) const {
    settleMerges();
    std::vector<RayReport>& reports = m_rayReports;
    reports.clear();
    RayReportCollector collector{reports};
    RayCastCb cb(collector);
    b2Vec2 a = toMetres(from);
    b2Vec2 b = toMetres(to);
    // Box2D asserts on a ray of zero length; such a ray crosses nothing.
    if ((b - a).LengthSquared() > 0.0f) {
        m_world->RayCast(&cb, a, b);
        if (m_builderAreasParked) rayCastParkedAreas(a, b, 1.0f, collector);
    }
    // Nearest first; of the fixtures at exactly the same fraction, the one
    // reported last stands.
    std::sort(reports.begin(), reports.end(), [](const RayReport& x, const RayReport& y) {
        return x.fraction < y.fraction || (!(y.fraction < x.fraction) && x.order < y.order);
    });
    float length = (to - from).length();
    for (size_t i = 0; i < reports.size(); ++i) {
        if (i + 1 < reports.size() && !(reports[i].fraction < reports[i + 1].fraction)) continue;
        out.push_back({reports[i].fraction * length, reports[i].object});
    }
}

bool WoPhysical::firstFilteredRayHit(const Vec2& from, const Vec2& to, const ObjectFilter& filter, RayHit& hit) const {
    settleMerges();
    const b2Vec2 a = toMetres(from);
    const b2Vec2 b = toMetres(to);
    // Box2D asserts on a ray of zero length; such a ray crosses nothing.
    if (!((b - a).LengthSquared() > 0.0f)) return false;
    b2RayCastInput whole;
    whole.p1 = a;
    whole.p2 = b;
    whole.maxFraction = 1.0f;
    FirstRayHitFinder finder(filter);
    const b2BroadPhase& broadPhase = m_world->GetContactManager().m_broadPhase;
    FirstRayHitCb cb(broadPhase, finder, whole);
    broadPhase.RayCast(&cb, whole);
    // The parked areas come after the live fixtures, as in a whole cast.
    if (m_builderAreasParked && !finder.tied()) rayCastParkedAreas(a, b, finder.fraction(), finder);
    if (finder.tied()) {
        // What lay beyond the cut was passed over: only the whole list has the answer.
        std::vector<RayHit> hits;
        rayCast(from, to, hits);
        for (const RayHit& h : hits) {
            if (filter.accepts(filter.context, h.object)) {
                hit = h;
                return true;
            }
        }
        return false;
    }
    if (!finder.found()) return false;
    const float length = (to - from).length();
    hit = {finder.fraction() * length, finder.object()};
    return true;
}

void WoPhysical::queryBox(const Vec2& min, const Vec2& max, int skipGroup, std::vector<GameObject*>& out) const {
    settleMerges();
    std::vector<GameObject*>& objects = m_queryObjects;
    objects.clear();
    ObjectQueryCb cb(skipGroup, objects);
    b2AABB box;
    box.lowerBound = toMetres(min);
    box.upperBound = toMetres(max);
    m_world->QueryAABB(&cb, box);
    if (m_builderAreasParked) queryParkedAreas(box, cb);
    // A few objects, most reported once: sorting them beats a tree node each.
    std::sort(objects.begin(), objects.end(), std::less<GameObject*>());
    for (size_t i = 0; i < objects.size(); ++i) {
        if (objects[i] && (i == 0 || objects[i] != objects[i - 1])) out.push_back(objects[i]);
    }
}

void WoPhysical::queryCircle(const Vec2& centre, float radius, int skipGroup, std::vector<CircleHit>& out) const {
    queryFilteredCircle(centre, radius, skipGroup, nullptr, out);
}

void WoPhysical::queryFilteredCircle(const Vec2& centre, float radius, int skipGroup, const ObjectFilter* filter,
                                     std::vector<CircleHit>& out) const {
    // Nothing below calls back into the world: the list can be kept, as the box query keeps its own.
    std::vector<GameObject*>& found = m_circleObjects;
    found.clear();
    queryBox(centre - Vec2(radius, radius), centre + Vec2(radius, radius), skipGroup, found);
    out.reserve(out.size() + found.size());
    for (GameObject* object : found) {
        CoShapeSource* source = object->co<CoShapeSource>();
        if (!source || !source->getShape() || !object->co<CoPlacement>()) continue;
        if (filter && !filter->accepts(filter->context, object)) continue;
        Vec2 q = source->closestPoint(centre, 0.0f);
        if ((q - centre).length() <= radius) out.push_back({q, object});
    }
}

void WoPhysical::refreshParkedReach() const {
    const uint64_t attachments = CoTransformAttach::suspendedChanges();
    if (!m_parkedReachStale && m_parkedReachAttachments == attachments) return;
    // A hit that kills pieces kills their areas, which changes their
    // attachments; the entries of the others still hold, and checking them
    // costs a fraction of making the table again. While the changes since
    // are all still known, only the areas they were made to are checked.
    bool holds = !m_parkedReachStale;
    if (holds && attachments - m_parkedReachAttachments <= CoTransformAttach::kChangesKept) {
        for (uint64_t n = m_parkedReachAttachments + 1; holds && n <= attachments; ++n) {
            const CoTransformAttach* changed = CoTransformAttach::changedAt(n);
            auto at =
                std::lower_bound(m_areaOfAttach.begin(), m_areaOfAttach.end(), std::make_pair(changed, size_t(0)));
            for (; holds && at != m_areaOfAttach.end() && at->first == changed; ++at)
                holds = parkedAreaHolds(at->second);
        }
    } else if (holds) {
        holds = parkedReachHolds();
    }
    if (!holds) rebuildParkedReach();
    m_parkedReachStale = false;
    m_parkedReachAttachments = attachments;
}

namespace {

// An area whose object died, or was freed, never takes part again.
template <class Area>
bool builderAreaDied(const Area& area) {
    const GameObject* owner = area.body->getOwner();
    return !owner || owner->isDead();
}

}  // namespace

bool WoPhysical::parkedReachHolds() const {
    for (size_t i = 0; i < m_builderAreas.size(); ++i)
        if (!parkedAreaHolds(i)) return false;
    return true;
}

bool WoPhysical::parkedAreaHolds(size_t i) const {
    BuilderArea& area = m_builderAreas[i];
    const auto at = std::lower_bound(m_parkedReach.begin(), m_parkedReach.end(), i,
                                     [](const ParkedReach& r, size_t index) { return r.area < index; });
    ParkedReach* reach = at != m_parkedReach.end() && at->area == i ? &*at : nullptr;
    if (reach && reach->gone) return true;
    if (!parkedTargetTransform(area)) {
        // A rebuild would leave it out. A listed area that died is passed
        // over by every query as if it were, for good; one that lives may
        // take part again (parked anew) where a rebuild would have dropped it.
        if (!reach) return true;
        if (!builderAreaDied(area)) return false;
        reach->gone = true;
        return true;
    }
    return reach && reach->target == area.targetPlacement && reach->offset == area.attach->m_offset.getPosition() &&
           reach->reach == area.extent + kParkedReachSlack;
}

void WoPhysical::rebuildParkedReach() const {
    m_parkedReach.clear();
    m_parkedGroups.clear();
    m_areaOfAttach.clear();
    m_parkedReach.reserve(m_builderAreas.size());
    m_areaOfAttach.reserve(m_builderAreas.size());
    // Only the areas that live: a dead one's attachment may be freed, and its
    // address taken by another's.
    for (size_t i = 0; i < m_builderAreas.size(); ++i) {
        const BuilderArea& area = m_builderAreas[i];
        if (area.attach && !builderAreaDied(area)) m_areaOfAttach.emplace_back(area.attach, i);
    }
    std::sort(m_areaOfAttach.begin(), m_areaOfAttach.end());
    // A hash table, not a tree: the areas number in the hundreds.
    std::unordered_map<const CoPlacement*, size_t> groupOf;
    groupOf.reserve(m_builderAreas.size());
    // An area left out here stays out until the areas or their attachments
    // change: it is not parked, its object is dead or it follows nothing.
    for (size_t i = 0; i < m_builderAreas.size(); ++i) {
        BuilderArea& area = m_builderAreas[i];
        if (!parkedTargetTransform(area)) continue;
        // A piece's areas mostly come one after another: the last group is
        // looked at first, and a placement seen before makes no new entry.
        size_t groupIndex = m_parkedGroups.size();
        if (!m_parkedGroups.empty() && m_parkedGroups.back().target == area.targetPlacement) {
            groupIndex = m_parkedGroups.size() - 1;
        } else {
            const auto found = groupOf.try_emplace(area.targetPlacement, groupIndex);
            groupIndex = found.first->second;
            if (found.second) m_parkedGroups.push_back(ParkedGroup{area.targetPlacement});
        }
        ParkedGroup& group = m_parkedGroups[groupIndex];
        const Vec2 offset = area.attach->m_offset.getPosition();
        const float reach = area.extent + kParkedReachSlack;
        group.offsetLength = std::max(group.offsetLength, offset.length());
        group.reach = std::max(group.reach, reach);
        m_parkedReach.push_back(ParkedReach{area.targetPlacement, offset, reach, uint32_t(i), uint32_t(groupIndex),
                                            false, area.ownFixtures, area.body.get()});
    }
    // Each group's entries, counted out group by group; within a group in
    // the table's order.
    for (const ParkedReach& reach : m_parkedReach) ++m_parkedGroups[reach.group].end;
    uint32_t next = 0;
    for (ParkedGroup& group : m_parkedGroups) {
        group.begin = next;
        next += group.end;
        group.end = group.begin;
    }
    m_parkedGroupReach.resize(m_parkedReach.size());
    for (size_t r = 0; r < m_parkedReach.size(); ++r)
        m_parkedGroupReach[m_parkedGroups[m_parkedReach[r].group].end++] = uint32_t(r);
    m_parkedGroupStamps.clear();
    m_parkedGroupStamps.resize(m_parkedGroups.size());
    for (size_t i = 0; i < m_parkedGroups.size(); ++i) m_parkedGroupStamps[i].target = m_parkedGroups[i].target.get();
    m_parkedGroupPlaces.assign(m_parkedGroups.size(), ParkedGroupPlace{});
    // Their bounds grow with their groups' first tests, which every group lacks yet.
    m_parkedRuns.assign((m_parkedGroups.size() + kParkedRunLength - 1) / kParkedRunLength, ParkedRun{});
}

inline bool WoPhysical::placeParkedGroup(ParkedGroupStamp& stamp, size_t i) const {
    // A placement following on demand catches up here, as it would when
    // read: its stored transform then changes only with a store, as any other's.
    const Mat3& t = stamp.target->getStoredTransform();
    if (stamp.target->storeCount() == stamp.stores) return false;
    replaceParkedGroup(stamp, i, t);
    return true;
}

void WoPhysical::replaceParkedGroup(ParkedGroupStamp& stamp, size_t i, const Mat3& target) const {
    const ParkedGroup& group = m_parkedGroups[i];
    ParkedGroupPlace& place = m_parkedGroupPlaces[i];
    const b2Vec2 origin = toMetres(target.getPosition());
    place.x = origin.x;
    place.y = origin.y;
    place.margin = largestStretch(target) * group.offsetLength * kMetresPerPixel + group.reach + kParkedGroupSlack;
    stamp.stores = stamp.target->storeCount();
}

template <class Visit>
void WoPhysical::visitParkedGroupsNear(const b2Vec2& lower, const b2Vec2& upper, Visit visit) const {
    // Every group's stamp is read, and the replacements write only the
    // groups' own stamps and tests: the lists stand as they are for the whole pass.
    ParkedGroupStamp* const stamps = m_parkedGroupStamps.data();
    const ParkedGroupPlace* const places = m_parkedGroupPlaces.data();
    const size_t count = m_parkedGroupStamps.size();
    for (size_t r = 0; r < m_parkedRuns.size(); ++r) {
        ParkedRun& run = m_parkedRuns[r];
        const size_t begin = r * kParkedRunLength;
        const size_t end = std::min(begin + kParkedRunLength, count);
        // A group's new test widens the run's bounds: they still hold every
        // group's, if more loosely, until the run is next read through.
        for (size_t i = begin; i < end; ++i)
            if (placeParkedGroup(stamps[i], i)) run.widen(places[i]);
        // A group's test below fails whenever the run's does, for the run's
        // margin is no smaller than the group's and the rounded sums grow
        // with it: the run's bounds pass over no group that its own test keeps.
        const float rm = run.margin;
        if (!(run.maxX >= lower.x - rm && run.minX <= upper.x + rm && run.maxY >= lower.y - rm &&
              run.minY <= upper.y + rm))
            continue;
        ParkedRun tight;
        for (size_t i = begin; i < end; ++i) {
            const ParkedGroupPlace& place = places[i];
            tight.widen(place);
            const float m = place.margin;
            if (place.x >= lower.x - m && place.x <= upper.x + m && place.y >= lower.y - m && place.y <= upper.y + m)
                visit(i, place);
        }
        run = tight;
    }
}

template <class Near>
void WoPhysical::listParkedReachNear(const b2Vec2& lower, const b2Vec2& upper, Near near) const {
    m_parkedNearReach.clear();
    // The query's bounds first: a point within the margin of the query lies
    // within the margin of its bounds.
    visitParkedGroupsNear(lower, upper, [&](size_t i, const ParkedGroupPlace& place) {
        if (!near(b2Vec2(place.x, place.y), place.margin)) return;
        const ParkedGroup& group = m_parkedGroups[i];
        m_parkedNearReach.insert(m_parkedNearReach.end(), m_parkedGroupReach.begin() + group.begin,
                                 m_parkedGroupReach.begin() + group.end);
    });
    // A few groups' areas, each group's in order: back into the table's.
    // Groups are numbered as their first areas come in the table, and a
    // piece's areas mostly come one after another, so the list is mostly in
    // order already.
    if (!std::is_sorted(m_parkedNearReach.begin(), m_parkedNearReach.end()))
        std::sort(m_parkedNearReach.begin(), m_parkedNearReach.end());
}

const Mat3* WoPhysical::parkedTargetTransform(BuilderArea& area) const {
    if (!area.body->isParked() || !area.attach) return nullptr;
    GameObject* owner = area.body->getOwner();
    if (!owner || owner->isDead() || !area.body->getBody()) return nullptr;
    GameObject* target = area.attach->m_targetGo.get();
    if (!target) return nullptr;
    if (target != area.target) {
        area.target = target;
        area.targetPlacement = target->find<CoPlacement>();
        area.xfPlacement = nullptr;
    }
    return area.targetPlacement ? &area.targetPlacement->getStoredTransform() : nullptr;
}

// Where a parked area's body would stand now had it followed its piece: the
// attachment's rule, then the body's (never mirrored), then the angle round
// trip of b2Body::SetTransform, so that the queries see what they saw.
b2Transform WoPhysical::parkedBodyTransform(const BuilderArea& area, const Mat3& target) {
    Mat3 b = Mat3::multiply(target, area.attach->m_offset);
    if (b.isMirrored())
        for (int r = 0; r < 3; ++r) b(r, 0) = -b(r, 0);
    const b2Transform m = matrixToBody(b);
    b2Transform xf;
    xf.Set(m.p, m.q.GetAngle());
    return xf;
}

b2Transform WoPhysical::cachedParkedBodyTransform(BuilderArea& area, const Mat3& target) {
    // `target` is the stored transform of `area.targetPlacement`, which
    // changes only with a store, and the rule reads nothing else but the offset.
    const uint64_t stores = area.targetPlacement->storeCount();
    const Mat3& offset = area.attach->m_offset;
    if (area.xfPlacement != area.targetPlacement || area.xfStores != stores || area.xfOffset != offset) {
        const b2Transform xf = parkedBodyTransform(area, target);
        area.xf[0] = xf.p.x;
        area.xf[1] = xf.p.y;
        area.xf[2] = xf.q.s;
        area.xf[3] = xf.q.c;
        area.xfPlacement = area.targetPlacement;
        area.xfStores = stores;
        area.xfOffset = offset;
    }
    b2Transform xf;
    xf.p.Set(area.xf[0], area.xf[1]);
    xf.q.s = area.xf[2];
    xf.q.c = area.xf[3];
    return xf;
}

// Parked builder areas are out of the broad phase, but the queries that
// report every fixture still see them, where their pieces have them now.
template <class Sink>
void WoPhysical::rayCastParkedAreas(const b2Vec2& a, const b2Vec2& b, float maxFraction, Sink& sink) const {
    // The shapes are cast over the whole ray all the same, so that a fraction
    // comes out as a whole cast gives it; only the near tests take the cut.
    b2RayCastInput input;
    input.p1 = a;
    input.p2 = b;
    input.maxFraction = 1.0f;
    b2Vec2 end = maxFraction < 1.0f ? a + maxFraction * (b - a) : b;
    refreshParkedReach();
    // Most pieces are far from the ray with all their areas; the areas near
    // it are then tested in their own order, which decides equal fractions.
    // Nothing below calls back into the world (the sink's filter may not), so
    // the list stands for the whole cast.
    listParkedReachNear(b2Min(a, end), b2Max(a, end),
                        [&a, &end](const b2Vec2& p, float margin) { return nearSegment(p, a, end, margin); });
    for (const uint32_t r : m_parkedNearReach) {
        const ParkedReach& reach = m_parkedReach[r];
        if (reach.gone) continue;
        // Most areas are far from the ray, which their target's place tells alone.
        if (!nearSegment(toMetres(reach.target->getStoredTransform().transformPoint(reach.offset)), a, end,
                         reach.reach))
            continue;
        // An area whose fixtures are all its owner's, when the sink passes over
        // the owner, reports nothing: it is passed over before its place is
        // worked out. One whose owner died is passed over below as well.
        if (reach.ownFixtures) {
            GameObject* owner = reach.body->getOwner();
            if (!owner || owner->isDead() || sink.passesOver(owner)) continue;
        }
        BuilderArea& area = m_builderAreas[reach.area];
        const Mat3* target = parkedTargetTransform(area);
        if (!target) continue;
        const b2Vec2 origin = toMetres(target->transformPoint(area.attach->m_offset.getPosition()));
        if (!nearSegment(origin, a, end, area.extent + kParkedReachSlack)) continue;
        bool placed = false;
        b2Transform xf;
        for (b2Fixture* f = area.body->getBody()->GetFixtureList(); f; f = f->GetNext()) {
            GameObject* object = fixtureObject(f);
            if (sink.passesOver(object)) continue;
            if (!placed) {
                xf = cachedParkedBodyTransform(area, *target);
                placed = true;
            }
            for (int32 child = 0; child < f->GetShape()->GetChildCount(); ++child) {
                b2RayCastOutput output;
                if (!f->GetShape()->RayCast(&output, input, xf, child)) continue;
                const float cut = sink.report(output.fraction, object);
                if (cut < maxFraction) {
                    maxFraction = cut;
                    end = a + maxFraction * (b - a);
                }
            }
        }
    }
}

void WoPhysical::queryParkedAreas(const b2AABB& box, b2QueryCallback& query) const {
    refreshParkedReach();
    const b2Vec2& lower = box.lowerBound;
    const b2Vec2& upper = box.upperBound;
    // The order of the reports makes no difference to a box query: only the
    // areas of the groups near the box are read, group by group.
    visitParkedGroupsNear(lower, upper, [&](size_t i, const ParkedGroupPlace&) {
        const ParkedGroup& group = m_parkedGroups[i];
        for (uint32_t k = group.begin; k < group.end; ++k) {
            const ParkedReach& reach = m_parkedReach[m_parkedGroupReach[k]];
            if (reach.gone) continue;
            if (!nearBox(toMetres(reach.target->getStoredTransform().transformPoint(reach.offset)), box, reach.reach))
                continue;
            BuilderArea& area = m_builderAreas[reach.area];
            const Mat3* target = parkedTargetTransform(area);
            if (!target) continue;
            const b2Vec2 origin = toMetres(target->transformPoint(area.attach->m_offset.getPosition()));
            if (!nearBox(origin, box, area.extent + kParkedReachSlack)) continue;
            const b2Transform xf = cachedParkedBodyTransform(area, *target);
            for (b2Fixture* f = area.body->getBody()->GetFixtureList(); f; f = f->GetNext()) {
                for (int32 child = 0; child < f->GetShape()->GetChildCount(); ++child) {
                    b2AABB aabb;
                    f->GetShape()->ComputeAABB(&aabb, xf, child);
                    if (b2TestOverlap(aabb, box)) query.ReportFixture(f);
                }
            }
        }
    });
}
