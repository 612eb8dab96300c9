#include "physics/WoPhysical.h"

#include "core/Log.h"
#include "core/Strings.h"
#include "engine/Config.h"
#include "object/CoPlacement.h"
#include "object/Component.h"
#include "object/Env.h"
#include "object/GameObject.h"
#include "physics/BodyMembers.h"
#include "physics/CoBody.h"
#include "physics/PhysicsStepListener.h"
#include "physics/PhysicsUnits.h"
#include "shape/CoShapeSource.h"

#include <box2d/box2d.h>

#include <cassert>
#include <map>
#include <set>

namespace {

// Solver iterations, from the settings the first time any world steps; a
// changed setting applies from the next run of the program.
int solverIterations() {
    static const int iterations =
        g_config ? checkedPhysicsSteps(g_config->getInt("physicsSteps", kDefaultPhysicsSteps)) : kDefaultPhysicsSteps;
    return iterations;
}

// Collects every fixture along a ray by fraction; returning 1 keeps the ray whole.
class RayCastCb : public b2RayCastCallback {
public:
    std::map<float, GameObject*> m_hits;

    float ReportFixture(b2Fixture* fixture, const b2Vec2&, const b2Vec2&, float fraction) override {
        m_hits[fraction] = fixtureObject(fixture);
        return 1.0f;
    }
};

// Collects the distinct objects of the fixtures the broad phase reports.
class ObjectQueryCb : public b2QueryCallback {
public:
    explicit ObjectQueryCb(int skipGroup) : m_skipGroup(skipGroup) {}

    bool ReportFixture(b2Fixture* fixture) override {
        int group = fixture->GetFilterData().groupIndex;
        if (!(m_skipGroup <= 0 && m_skipGroup == group)) m_objects.insert(fixtureObject(fixture));
        return true;
    }

    int m_skipGroup;
    std::set<GameObject*> m_objects;
};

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

void WoPhysical::clear() {
    // Both lists hold components: they would keep the killed objects alive.
    m_stepListeners.clear();
    m_pendingBodies.clear();
    if (!m_world) return;
    for (b2Body* body = m_world->GetBodyList(); body;) {
        b2Body* next = body->GetNext();
        BodyMembers* members = BodyMembers::of(body);
        if (!members || members->empty()) m_world->DestroyBody(body);
        body = next;
    }
}

void WoPhysical::destroyWorld() {
    delete m_world;
    m_world = nullptr;
}

void WoPhysical::step(float dt) {
    // Rebuilding may queue nothing new, but take the list first all the same.
    std::vector<StrongPtr<CoBody>> pending;
    pending.swap(m_pendingBodies);
    for (const StrongPtr<CoBody>& body : pending) {
        if (body) body->processPending();
    }
    if (!m_enabled || !m_world) return;
    int iterations = solverIterations();
    m_world->Step(dt, iterations, iterations);
}

void WoPhysical::addPendingBody(CoBody* body) { m_pendingBodies.push_back(StrongPtr<CoBody>(body)); }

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
    RayCastCb cb;
    b2Vec2 a = toMetres(from);
    b2Vec2 b = toMetres(to);
    // Box2D asserts on a ray of zero length; such a ray crosses nothing.
    if ((b - a).LengthSquared() > 0.0f) m_world->RayCast(&cb, a, b);
    float length = (to - from).length();
    for (const auto& hit : cb.m_hits) out.push_back({hit.first * length, hit.second});
}

void WoPhysical::queryBox(const Vec2& min, const Vec2& max, int skipGroup, std::vector<GameObject*>& out) const {
    ObjectQueryCb cb(skipGroup);
    b2AABB box;
    box.lowerBound = toMetres(min);
    box.upperBound = toMetres(max);
    m_world->QueryAABB(&cb, box);
    for (GameObject* o : cb.m_objects) {
        if (o) out.push_back(o);
    }
}

void WoPhysical::queryCircle(const Vec2& centre, float radius, int skipGroup, std::vector<CircleHit>& out) const {
    std::vector<GameObject*> found;
    queryBox(centre - Vec2(radius, radius), centre + Vec2(radius, radius), skipGroup, found);
    for (GameObject* object : found) {
        CoShapeSource* source = object->co<CoShapeSource>();
        if (!source || !source->getShape() || !object->co<CoPlacement>()) continue;
        Vec2 q = source->closestPoint(centre, 0.0f);
        if ((q - centre).length() <= radius) out.push_back({q, object});
    }
}
