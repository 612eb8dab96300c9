#include "physics/CoBody.h"

#include "object/CoPlacement.h"
#include "object/CoTransformAttach.h"
#include "object/Env.h"
#include "physics/CoFilterGroupFamily.h"
#include "physics/PhysicsUnits.h"
#include "physics/ShapeFixtures.h"
#include "physics/WoPhysical.h"
#include "shape/CoShapeSource.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

CoBody::MyDef::MyDef() {
    addPhase(1);  // every body exists before the default-phase components of its object start
    componentRef(&CoBody::m_placement);
    componentRef(&CoBody::m_shapeSource);
    property("mass", &CoBody::setMass);
    property("friction", &CoBody::m_friction);
    property("restitution", &CoBody::m_restitution);
    property("filterGroup", &CoBody::setFilterGroup);
    property("filterGroup2", &CoBody::m_filterGroup2);
    property("sensor", &CoBody::m_sensor);
    property("linearVel", &CoBody::setLinearVelocity);
    property("angularVel", &CoBody::setAngularVelocity);
    property("linearDamping", &CoBody::setLinearDamping);
    property("angularDamping", &CoBody::m_angularDamping);
    property("collideBelong", &CoBody::applyCollideBelong);
    property("collideWith", &CoBody::applyCollideWith);
    property("gravityEffected", &CoBody::setGravityEffected);
    property("kinematic", &CoBody::m_kinematic);
    property("noRotation", &CoBody::m_noRotation);
    property("mergeable", &CoBody::m_mergeable);
}

namespace {

// Set while a shared body's fixtures are rebuilt: `createFixtures` then makes
// them without density, and the rebuild gives each its density afterwards.
bool g_fixturesWithoutDensity = false;

bool isFinite(const Mat3& m) {
    for (int i = 0; i < Mat3::kSize; ++i)
        if (!std::isfinite(m[i])) return false;
    return true;
}

void negateFirstColumn(Mat3& m) {
    for (int r = 0; r < 3; ++r) m(r, 0) = -m(r, 0);
}

// A density as the engine takes it: none below 0, which a caller may still
// set; a negative one gives no mass, as at the body's making.
float fixtureDensity(const CoShapeSource& source) { return std::max(source.getDensity(), 0.0f); }

// This Box2D leaves a dynamic body whose fixtures have no mass at mass 0 and
// inverse mass 0: it neither falls nor can be pushed. The 2.1 series, which
// the game's data is tuned to, gave such a body mass 1 (no rotational
// inertia), and every place that recomputes a body's mass from its fixtures
// restores that.
void giveMasslessBodyUnitMass(b2Body& body) {
    if (body.GetType() != b2_dynamicBody || body.GetMass() > 0.0f) return;
    b2MassData md;
    md.mass = 1.0f;
    md.center.SetZero();
    md.I = 0.0f;
    body.SetMassData(&md);
}

// Box2D takes a rotational inertia about the body origin and subtracts mass x
// (distance of the centre of mass)^2 to get the one about the centre. An
// inertia about the origin that came with a smaller mass makes that negative,
// and a body with negative inertia turns against every torque and spins up
// without bound. So when the result would not be positive, the inertia about
// the centre becomes `fallbackCentral` (0: the body does not turn). An inertia
// of 0 or less about the origin already means "does not turn" to Box2D.
void setMassData(b2Body& body, float mass, const b2Vec2& center, float inertiaAboutOrigin, float fallbackCentral) {
    b2MassData md;
    md.mass = mass;
    md.center = center;
    md.I = inertiaAboutOrigin;
    // Box2D makes a mass of 0 or less into 1 before it subtracts.
    const float offset = (mass > 0.0f ? mass : 1.0f) * b2Dot(center, center);
    if (inertiaAboutOrigin > 0.0f && !(inertiaAboutOrigin - offset > 0.0f)) {
        md.I = fallbackCentral + offset;
        // One too small to survive the rounding leaves the body unable to turn.
        if (!(md.I - offset > 0.0f)) md.I = 0.0f;
    }
    body.SetMassData(&md);
}

// The body's rotational inertia about its centre of mass.
float centralInertia(const b2Body& body) {
    const b2Vec2 c = body.GetLocalCenter();
    return body.GetInertia() - body.GetMass() * b2Dot(c, c);
}

}  // namespace

bool CoBody::isRunning() const {
    GameObject* owner = getOwner();
    return owner && owner->getState() == GameObject::Started;
}

void CoBody::start(int) {
    if (!createBody()) return;
    // Before the other thinkers, so they see this frame's placement.
    addThinker(-1.0f);
    m_placementHandler = m_placement->m_transformChangedEvent.subscribe(getOwner(), this, &CoBody::onPlacementChanged);
}

bool CoBody::createBody() {
    GameObject* owner = getOwner();
    Env* env = owner->getEnv();
    if (!env || !WoPhysical::of(*env)->getWorld()) {
        engError("body on an object outside an environment: no world to put it in");
        return false;
    }
    if (!m_placement) {
        engError("body on an object without a placement");
        return false;
    }
    const StrongPtr<Shape> shape = m_shapeSource ? m_shapeSource->getShape() : StrongPtr<Shape>();
    if (m_shapeSource && !shape) {
        engError("body's shape source has no shape: no body made");
        return false;
    }

    const Mat3 t = m_placement->getTransform();
    if (!isFinite(t)) {
        engError("body's placement is not a finite transform: no body made");
        return false;
    }
    // The body never mirrors; a mirrored placement keeps its mirror in the local transform.
    Mat3 b = t;
    if (b.isMirrored()) negateFirstColumn(b);
    setLocal(Mat3::multiply(b.inverse(), t));

    int group = 0;
    if (CoFilterGroupFamily::rootGroup(owner, group)) {
        setFilterGroup(group);
        m_filterGroup2 = group;
    }

    b2BodyDef bd;
    bd.type = b2_dynamicBody;
    bd.linearDamping = m_linearDamping;
    bd.angularDamping = m_angularDamping;
    bd.allowSleep = true;
    bd.awake = true;
    b2World* world = WoPhysical::of(*env)->getWorld();
    m_body = world->CreateBody(&bd);
    // A body of its own: its member list holds only this component.
    StrongPtr<BodyMembers> members(new BodyMembers);
    members->attachTo(m_body);
    members->add(m_membership);

    // A shape that gives no fixture (a line, a clockwise or degenerate
    // polygon) still gets its body: joints, welds, placement sync and
    // callbacks need one. It is massless, so it becomes static below.
    if (shape) createFixtures(false);

    // Massless means mass exactly 1 here, as the 2.1 series gave it; the
    // game's data is tuned to treating a body whose densities give exactly 1
    // as massless too.
    giveMasslessBodyUnitMass(*m_body);
    if (m_body->GetMass() == 1.0f) m_body->SetType(m_kinematic ? b2_kinematicBody : b2_staticBody);
    b2Transform xf = matrixToBody(b);
    m_body->SetTransform(xf.p, xf.q.GetAngle());

    if (m_body->GetType() != b2_staticBody) {
        b2Vec2 v = toMetres(getLinearVelocity());
        if (v.LengthSquared() > 0.0f) m_body->SetAwake(true);
        m_body->SetLinearVelocity(v);
        if (m_angularVel * m_angularVel > 0.0f) m_body->SetAwake(true);
        m_body->SetAngularVelocity(m_angularVel);
    }
    m_body->SetGravityEnabled(m_gravityEffected);
    if (m_noRotation) {
        b2MassData md;
        m_body->GetMassData(&md);
        md.I = 0.0f;
        m_body->SetMassData(&md);
    }
    return true;
}

int CoBody::createFixtures(bool rebuilding) {
    const StrongPtr<Shape> shape = m_shapeSource ? m_shapeSource->getShape() : StrongPtr<Shape>();
    if (!shape) return 0;
    b2FixtureDef fd;
    fd.friction = m_friction;
    fd.restitution = m_restitution;
    fd.density = g_fixturesWithoutDensity ? 0.0f : fixtureDensity(*m_shapeSource);
    fd.isSensor = m_sensor;
    fd.filter.categoryBits = m_collideBelong;
    fd.filter.maskBits = m_collideWith;
    fd.filter.groupIndex = int16(m_filterGroup);
    fd.filter.groupIndex2 = int16(m_filterGroup2);
    setFixtureObject(fd, getOwner());
    // A body made once (a shot, a piece of debris) converts its shape once:
    // only a rebuild keeps the engine shapes for the next.
    if (rebuilding) return m_keptShapes.createFixtures(*m_body, shape, m_local, fd);
    return createShapeFixtures(*m_body, *shape, m_local, fd);
}

void CoBody::requestRebuild() {
    if (m_rebuildPending) return;
    Env* env = getOwner() ? getOwner()->getEnv() : nullptr;
    if (!env) return;
    m_rebuildPending = true;
    WoPhysical::of(*env)->addPendingBody(this);
}

void CoBody::processPending() {
    settleMerges();
    if (!m_rebuildPending || !getOwner() || getOwner()->isDead()) return;
    m_rebuildPending = false;
    // The last member rebuilds, once per body.
    if (!m_body || m_membership.m_members->last() != this) return;
    rebuildFixtures();
    std::vector<JointLink*> lost;
    for (BodyMembership& member : m_membership.m_members->list()) {
        for (JointLinkHook& hook : member.m_jointLinks)
            if (!hook.m_link->m_joint) lost.push_back(hook.m_link);
    }
    // A rebuild may fail to make its joint (both ends on one body now); it
    // then stays without one until the next move.
    for (JointLink* link : lost)
        if (!link->m_joint && link->m_rebuild) link->m_rebuild();
}

void CoBody::rebuildFixtures() {
    settleMerges();
    // As DestroyFixture on each in turn, mass resets and all, without
    // walking the fixtures left at each one.
    m_body->DestroyFixtures();
    // Box2D recomputes the mass over all of a body's fixtures at each one it
    // adds with a density, which made rebuilding a large welded group
    // quadratic. The fixtures come without density and take theirs after; the
    // mass is computed once, from the same fixtures in the same order.
    bool withDensity = false;
    g_fixturesWithoutDensity = true;
    for (BodyMembership& member : m_membership.m_members->list()) {
        CoBody& self = *member.m_self;
        const int made = self.createFixtures(true);
        const float density = made > 0 ? fixtureDensity(*self.m_shapeSource) : 0.0f;
        // Box2D puts a new fixture at the head of the body's list.
        b2Fixture* f = m_body->GetFixtureList();
        for (int i = 0; i < made && f; ++i, f = f->GetNext()) f->SetDensity(density);
        withDensity = withDensity || (made > 0 && density > 0.0f);
    }
    g_fixturesWithoutDensity = false;
    if (withDensity) m_body->ResetMassData();
    // A group of massless pieces split off onto a dynamic body must still fall.
    giveMasslessBodyUnitMass(*m_body);
}

// Inline: the update asks it for every member of a moving or resting body.
inline bool CoBody::placementInSync() const {
    const b2Transform& xf = m_body->GetTransform();
    // A placement that follows on demand counts a store only once it is read.
    return m_inSync && m_synced.xf[0] == xf.p.x && m_synced.xf[1] == xf.p.y && m_synced.xf[2] == xf.q.s &&
           m_synced.xf[3] == xf.q.c && !m_placement->followsOnDemand() && m_placement->storeCount() == m_synced.stores;
}

inline void CoBody::noteInSync() {
    const b2Transform& xf = m_body->GetTransform();
    m_inSync = true;
    m_synced.xf[0] = xf.p.x;
    m_synced.xf[1] = xf.p.y;
    m_synced.xf[2] = xf.q.s;
    m_synced.xf[3] = xf.q.c;
    m_synced.stores = m_placement->storeCount();
}

void CoBody::update(float) {
    stopResting();
    settleMerges();
    // Most members of a shared body touch nothing: one look at the body's
    // contacts per step tells them so, instead of a walk of them all each.
    // The same pass lists each member's touching contacts, which its scan
    // then walks instead of all of them.
    const std::vector<TouchingContact>* touching = nullptr;
    bool mayTouch = true;
    if (m_body && !m_collisions.empty()) {
        mayTouch = m_membership.m_members->mayTouch(m_membership, WoPhysical::stepsTaken());
        if (mayTouch) touching = m_membership.m_members->touchingContactsOf(m_membership);
    }
    // An owner the thinker found live at the present activity count still is:
    // a kill since (by a handler of the merges above, say) clears the mark.
    GameObject* const self = getOwner();
    const bool selfKnownLive = self && ownerFoundActiveAt() == GameObject::activityChangeCount();
    m_collisions.scan(m_body, self, mayTouch, touching, selfKnownLive);
    if (!m_collisions.empty()) m_collisions.deliver();
    // A parked area neither touches nor moves: until it wakes, the thinker
    // may pass it by. One that others listen to keeps scanning, so that their
    // touches still end.
    if (m_parked && m_collisions.empty()) setThinkIdle(true);
    // A handler may have killed the object, and the body with it. A static
    // body is never awake and never moves by itself: without callbacks its
    // update has nothing to do. Becoming dynamic or kinematic wakes it in
    // Box2D, and that wake reaches its resting members.
    if (m_body && !m_body->IsAwake() &&
        (m_body->GetType() == b2_staticBody ? m_collisions.empty() : m_collisions.isQuietFor(getOwner())) &&
        restsWithItsBody()) {
        m_resting = true;
        ++m_membership.m_members->m_resting;
        setThinkIdle(true);
        return;
    }
    if (m_body && m_body->IsAwake() && m_body->GetType() != b2_staticBody) {
        // An awake body at rest (not asleep yet, or held awake by its shared
        // body's other members) did not move: its placement has no news.
        // Most of a resting ship's pieces are found so without working out
        // where the body puts them.
        if (placementInSync()) return;
        const Mat3 placed = Mat3::multiply(bodyToMatrix(m_body->GetTransform()), m_local);
        if (placed != m_placement->getStoredTransform()) {
            const uint64_t stores = m_placement->storeCount();
            m_syncing = true;
            m_placement->setTransformFrom(placed, m_placementHandler.get());
            m_syncing = false;
            // A handler of the store may have written the placement again, or
            // killed the body. Only a store or a placement that follows
            // another changes what is stored: with neither, it holds `placed`.
            if (!m_body) return;
            if ((m_placement->storeCount() != stores + 1 || m_placement->followsOnDemand()) &&
                placed != m_placement->getStoredTransform())
                return;
        }
        noteInSync();
    }
}

bool CoBody::restsWithItsBody() const {
    // Woken through its body's member list: it must be on that list, and no
    // held-back merge may be about to move it to another body.
    const BodyMembers* members = m_membership.m_members.get();
    return members && !members->inMergeBatch() && BodyMembers::of(m_body) == members;
}

void CoBody::wakeRestingMembersOf(b2Body* body) {
    BodyMembers* members = BodyMembers::of(body);
    // Most wakes and touches find no member resting.
    if (!members || members->m_resting == 0) return;
    for (auto it = members->list().begin(); it != members->list().end() && members->m_resting > 0; ++it)
        it->m_self->stopResting();
}

void CoBody::wakeRestingMemberOf(b2Fixture* fixture) {
    const BodyMembers* members = BodyMembers::of(fixture->GetBody());
    if (!members || members->m_resting == 0) return;
    GameObject* object = fixtureObject(fixture);
    if (CoBody* body = object ? object->find<CoBody>() : nullptr) body->stopResting();
}

void CoBody::stopResting() {
    if (!m_resting) return;
    m_resting = false;
    // It rests only while on its body's list (`restsWithItsBody`), and leaves
    // the list only after it stops.
    --m_membership.m_members->m_resting;
    setThinkIdle(false);
}

void CoBody::setLocal(const Mat3& local) {
    m_local = local;
    m_inverseLocal = local.inverse();
    m_inSync = false;
}

bool CoBody::onPlacementChanged(const Mat3& transform) {
    settleMerges();
    if (m_syncing || !m_body) return false;
    if (!isFinite(transform)) {
        engError("body's placement was set to a transform that is not finite; the body stays");
        return false;
    }
    const BodyMembers* members = m_membership.m_members.get();
    if (members && members->first() != members->last()) {
        moveAloneOnSharedBody(transform);
        return false;
    }
    Mat3 b = Mat3::multiply(transform, m_inverseLocal);
    if (b.isMirrored()) {
        negateFirstColumn(b);
        setLocal(Mat3::multiply(b.inverse(), transform));
    }
    b2Transform xf = matrixToBody(b);
    m_body->SetTransform(xf.p, xf.q.GetAngle());
    return false;
}

void CoBody::moveAloneOnSharedBody(const Mat3& transform) {
    // Teleporting the shared body would carry the other members' bodies away
    // from their placements, and which of the two they then kept would depend
    // on the order they had joined it in (a split leaves the first member on
    // the old body and puts the others where their placements are).
    setLocal(Mat3::multiply(bodyToMatrix(m_body->GetTransform()).inverse(), transform));
    m_membership.m_members->last()->requestRebuild();
}

void CoBody::onKill() {
    // A dead body never scans again, so its callbacks would never be dropped
    // and the objects they keep alive never freed.
    m_collisions.clear();
    // The joints attached to this body die with it; a shared body stays with its other members.
    detach(false);
}

float CoBody::getMass() const {
    b2Body* body = getBody();
    return body ? body->GetMass() : m_mass;
}

void CoBody::setMass(float mass) {
    b2Body* body = getBody();
    m_mass = mass;
    if (!body) return;
    body->SetType(mass == 0.0f ? b2_staticBody : b2_dynamicBody);
    const float oldMass = body->GetMass();
    const float oldCentral = centralInertia(*body);
    // The inertia about the origin was the old mass's: a larger mass can turn
    // it negative about the centre. The body's own inertia about its centre,
    // scaled to the new mass, is what its shape would give it then.
    const float scaled = oldMass > 0.0f ? oldCentral * mass / oldMass : 0.0f;
    setMassData(*body, mass, body->GetLocalCenter(), body->GetInertia(), scaled);
}

float CoBody::getInertia() const {
    b2Body* body = getBody();
    return body ? body->GetInertia() : 0.0f;
}

void CoBody::setInertia(float inertia) {
    b2Body* body = getBody();
    if (!body) return;
    // An inertia about the origin below mass x offset^2 keeps the current one about the centre.
    setMassData(*body, body->GetMass(), body->GetLocalCenter(), inertia, centralInertia(*body));
}

float CoBody::getLinearDamping() const {
    b2Body* body = getBody();
    return body ? body->GetLinearDamping() : m_linearDamping;
}

void CoBody::setLinearDamping(float damping) {
    b2Body* body = getBody();
    m_linearDamping = damping;
    if (body) body->SetLinearDamping(damping);
}

Vec2 CoBody::getLinearVelocity() const {
    b2Body* body = getBody();
    if (body && isRunning()) return toPixels(body->GetLinearVelocity());
    return m_linearVel;
}

void CoBody::setLinearVelocity(const Vec2& velocity) {
    b2Body* body = getBody();
    m_linearVel = velocity;
    if (!body) return;
    // The engine ignores a static body's velocity; it moves from the next call on.
    body->SetLinearVelocity(toMetres(velocity));
    if (body->GetType() == b2_staticBody) body->SetType(b2_kinematicBody);
}

float CoBody::getAngularVelocity() const {
    b2Body* body = getBody();
    return body ? body->GetAngularVelocity() : 0.0f;
}

void CoBody::setAngularVelocity(float velocity) {
    b2Body* body = getBody();
    m_angularVel = velocity;
    if (!body || body->GetType() == b2_staticBody) return;
    if (velocity * velocity > 0.0f) body->SetAwake(true);
    body->SetAngularVelocity(velocity);
}

Vec2 CoBody::getVelocityAtPoint(const Vec2& point) const {
    b2Body* body = getBody();
    if (!body) return Vec2(0.0f, 0.0f);  // nothing moves without a body
    b2Vec2 v = body->GetLinearVelocity();
    float w = body->GetAngularVelocity();
    b2Vec2 p = toMetres(point);
    b2Vec2 c = body->GetWorldCenter();
    return toPixels(b2Vec2(v.x - w * (p.y - c.y), v.y + w * (p.x - c.x)));
}

Vec2 CoBody::getWorldCenter() const {
    settleMerges();
    if (!m_body) return m_placement ? m_placement->getTransform().getPosition() : Vec2();
    Mat3 bodyFrame = Mat3::multiply(m_placement->getTransform(), m_inverseLocal);
    return bodyFrame.transformPoint(toPixels(m_body->GetLocalCenter()));
}

void CoBody::applyImpulse(const Vec2& point, const Vec2& impulse) {
    b2Body* body = getBody();
    if (!body || body->GetType() != b2_dynamicBody) return;
    body->ApplyLinearImpulse(toMetres(impulse), toMetres(point), true);
}

void CoBody::setGravityEffected(bool on) {
    b2Body* body = getBody();
    m_gravityEffected = on;
    if (body) body->SetGravityEnabled(on);
}

void CoBody::setFilterGroup(int group) {
    b2Body* body = getBody();
    m_filterGroup = group;
    if (!body) return;
    for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
        b2Filter filter = f->GetFilterData();
        filter.groupIndex = int16(group);
        f->SetFilterData(filter);
    }
}

void CoBody::setCollideWith(unsigned bits) {
    b2Body* body = getBody();
    m_collideWith = bits;
    if (!body || !getOwner() || getOwner()->getState() == GameObject::Created) return;
    for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
        b2Filter filter = f->GetFilterData();
        filter.maskBits = bits;
        f->SetFilterData(filter);
    }
}

std::vector<GameObject*> CoBody::touchingObjects() const {
    b2Body* body = getBody();
    std::set<GameObject*> found;
    GameObject* self = getOwner();
    for (b2ContactEdge* e = body ? body->GetContactList() : nullptr; e; e = e->next) {
        if (!e->contact->IsTouching()) continue;
        GameObject* a = fixtureObject(e->contact->GetFixtureA());
        GameObject* b = fixtureObject(e->contact->GetFixtureB());
        if (a == self && b)
            found.insert(b);
        else if (b == self && a)
            found.insert(a);
    }
    return std::vector<GameObject*>(found.begin(), found.end());
}

namespace {

// Whether any fixture of `a` owned by `objectA` overlaps any of `b` owned by `objectB`.
bool fixturesOverlap(b2Body* a, GameObject* objectA, b2Body* b, GameObject* objectB) {
    for (b2Fixture* fa = a->GetFixtureList(); fa; fa = fa->GetNext()) {
        if (fixtureObject(fa) != objectA) continue;
        for (b2Fixture* fb = b->GetFixtureList(); fb; fb = fb->GetNext()) {
            if (fixtureObject(fb) != objectB) continue;
            for (int32 ca = 0; ca < fa->GetShape()->GetChildCount(); ++ca)
                for (int32 cb = 0; cb < fb->GetShape()->GetChildCount(); ++cb)
                    if (b2TestOverlap(fa->GetShape(), ca, fb->GetShape(), cb, a->GetTransform(), b->GetTransform()))
                        return true;
        }
    }
    return false;
}

}  // namespace

void CoBody::overlappingObjects(std::vector<GameObject*>& out) const {
    settleMerges();
    if (!m_body || !m_body->GetFixtureList()) return;
    b2AABB box;
    box.lowerBound.Set(0.0f, 0.0f);
    box.upperBound.Set(0.0f, 0.0f);
    bool first = true;
    for (b2Fixture* f = m_body->GetFixtureList(); f; f = f->GetNext()) {
        for (int32 child = 0; child < f->GetShape()->GetChildCount(); ++child) {
            b2AABB one;
            f->GetShape()->ComputeAABB(&one, m_body->GetTransform(), child);
            if (first)
                box = one;
            else
                box.Combine(one);
            first = false;
        }
    }
    std::vector<GameObject*> candidates;
    WoPhysical::of(*getOwner()->getEnv())->queryBox(toPixels(box.lowerBound), toPixels(box.upperBound), 0, candidates);
    GameObject* self = getOwner();
    for (GameObject* other : candidates) {
        if (other == self) continue;
        CoBody* body = other->co<CoBody>();
        if (body && body->m_body && fixturesOverlap(m_body, self, body->m_body, other)) out.push_back(other);
    }
}

// --- Builder-only areas -------------------------------------------------------

void CoBody::markBuilderArea() {
    if (m_builderArea || !m_body) return;
    m_builderArea = true;
    WoPhysical::of(*getOwner()->getEnv())->addBuilderArea(this);
}

void CoBody::parkBuilderArea() {
    settleMerges();
    GameObject* owner = getOwner();
    if (m_parked || !m_body || !owner || owner->isDead()) return;
    // A body that moves by itself, carries a piece's joints or holds other
    // members is part of the battle, whatever its tags say.
    if (m_body->GetType() != b2_staticBody || m_body->GetJointList() || m_membership.m_members->first() != this ||
        m_membership.m_members->last() != this)
        return;
    auto* attach = owner->find<CoTransformAttach>();
    if (!attach || !attach->m_targetGo) return;  // it never moves: nothing to save
    attach->suspend();
    m_body->SetEnabled(false);
    m_parked = true;
}

void CoBody::wakeBuilderArea() {
    settleMerges();
    if (!m_parked) return;
    m_parked = false;
    setThinkIdle(false);
    GameObject* owner = getOwner();
    // Placed first, while out of the broad phase, so the proxies are made once, where they belong.
    if (auto* attach = owner ? owner->find<CoTransformAttach>() : nullptr) attach->resume();
    if (m_body) m_body->SetEnabled(true);
}

// --- Shared bodies ------------------------------------------------------------

void CoBody::settleMergeBatch() const {
    Env* env = getOwner() ? getOwner()->getEnv() : nullptr;
    if (env) WoPhysical::of(*env)->mergeBatch().settle();
}

void CoBody::attachToBody(b2Body* target) {
    settleMerges();
    if (!target || target == m_body) return;
    // The object keeps its world transform on the new body.
    setLocal(Mat3::multiply(bodyToMatrix(target->GetTransform()).inverse(), m_placement->getTransform()));
    detach(true);
    BodyMembers::of(target)->add(m_membership);
    m_body = target;
    // Now the target's last member: it rebuilds the target at the next step.
    requestRebuild();
}

void CoBody::detach(bool collect) {
    settleMerges();
    if (!m_body) return;
    // Off its body's member list, a wake of that body would no longer reach it.
    stopResting();
    b2Body* body = m_body;
    StrongPtr<BodyMembers> members = m_membership.m_members;
    BodyMembers::remove(m_membership);
    m_body = nullptr;

    // After the environment's teardown the world, and the body and joints with it, are gone.
    Env* env = getOwner() ? getOwner()->getEnv() : nullptr;
    b2World* world = env ? WoPhysical::of(*env)->getWorld() : nullptr;

    // Killing a joint's object runs its teardown, which unlinks hooks from this
    // list: walk a copy.
    std::vector<JointLink*> links;
    for (JointLinkHook& hook : jointLinks()) links.push_back(hook.m_link);
    for (JointLink* link : links) {
        if (link->m_joint) {
            if (collect && link->m_beforeDestroy) link->m_beforeDestroy();
            if (world) world->DestroyJoint(link->m_joint);
            link->m_joint = nullptr;
        }
        if (!collect && link->m_owner) link->m_owner->kill();  // a freed owner reads as null
    }

    if (!world) return;
    if (members->empty()) {
        world->DestroyBody(body);
        return;
    }
    members->last()->requestRebuild();
}
