/*
 * Keeps an object's placement at an offset from a target object's placement. `start` or a later
 * `setTarget` leads to `attach`, which refuses loops, listens for the target's death and lets
 * `follow` choose between two ways of moving: a handler on the target's transform event, or the
 * placement working out its own position on demand. `suspend` and `resume` stop and restart only
 * the moving, while `detach` also drops the death handler. Before `start`, setters merely store
 * their values.
 */
#include "object/CoTransformAttach.h"

#include "core/FormatString.h"
#include "core/Log.h"
#include "object/CoPlacement.h"
#include "object/GoTempl.h"

#include <set>

CoTransformAttach::MyDef::MyDef() {
    property("targetGo", &CoTransformAttach::setTarget);
    property("offset", &CoTransformAttach::setOffset);
    property("layerOffset", &CoTransformAttach::setLayerOffset);
    property("noAngle", &CoTransformAttach::m_noAngle);
    property("detachOnDestroy", &CoTransformAttach::m_detachOnDestroy);
    property("layerOnly", &CoTransformAttach::m_layerOnly);
    componentRef(&CoTransformAttach::m_placement);
}

uint64_t CoTransformAttach::s_suspendedChanges = 0;
const CoTransformAttach* CoTransformAttach::s_changed[kChangesKept] = {};

// Changes are numbered from 1 and only the last `kChangesKept` can be looked up; others give null.
// Number `kChangesKept` + 1 shares slot 0 with number 1, which by then is out of range. Testing
// `n` against the total first keeps the unsigned subtraction from wrapping.
const CoTransformAttach* CoTransformAttach::changedAt(uint64_t n) {
    if (n == 0 || n > s_suspendedChanges || s_suspendedChanges - n >= kChangesKept) return nullptr;
    return s_changed[(n - 1) % kChangesKept];
}

void CoTransformAttach::start(int) {
    m_started = true;
    // Reported when missing: an attachment has nothing to move without one.
    if (!m_placement) m_placement = getOwner()->co<CoPlacement>();
    if (!m_targetGo) return;
    // An attached child keeps the offset that placed it under its parent.
    if (getOwner()->getParent() && !m_offsetSet && m_placement) m_offset = m_placement->m_childOffset;
    attach();
}

void CoTransformAttach::onKill() {
    noteChangeWhileSuspended();
    detach();
    // With no target left, a later `resume` does not start following again.
    m_targetGo = nullptr;
}

// Walks from target to target, reading attachments whether or not they have started. If A targets
// B and B is now given A, the walk from A reaches B, the owner, and returns true.
bool CoTransformAttach::closesLoop() const {
    const GameObject* owner = getOwner();
    std::set<const GameObject*> seen;
    for (const GameObject* go = m_targetGo.get(); go;) {
        if (go == owner) return true;
        if (!seen.insert(go).second) return false;  // a loop further on, not through this object
        const auto* next = go->find<CoTransformAttach>();
        go = next ? next->m_targetGo.get() : nullptr;
    }
    return false;
}

void CoTransformAttach::attach() {
    GameObject* owner = getOwner();
    // Following oneself, or a target that follows this object (directly or
    // through others), would move each in turn without end.
    if (closesLoop()) {
        logLine("error",
                formatString("%s: transformAttach %s; it follows nothing", sourceLocationOf(owner),
                             m_targetGo.get() == owner ? "targets its own object" : "would close a loop of attachments")
                    .c_str());
        m_targetGo = nullptr;
        return;
    }
    // Subscribed even when suspended or when the target has no placement, so the target's death
    // still reaches this object.
    m_killedHandler = m_targetGo->m_killedEvent.subscribe(owner, this, &CoTransformAttach::onTargetKilled);
    auto* target = m_targetGo->co<CoPlacement>();
    if (!target) return;  // reported by co; the object stays where it is
    if (!m_suspended) follow();
}

// On demand the placement can only be the target's transform times the offset, which rules out
// `m_noAngle` and `m_layerOnly`. A placement with listeners must store each move for them to hear
// it.
bool CoTransformAttach::mayFollowOnDemand() const {
    return m_onDemand && !m_noAngle && !m_layerOnly && m_placement && !m_placement->isListenedTo();
}

void CoTransformAttach::follow() {
    auto* target = m_targetGo->find<CoPlacement>();
    if (!target) return;
    const bool onDemand = mayFollowOnDemand();
    // Subscribing also ends any on-demand following by the target's own placement, so a chain of
    // attachments passes each move along by events.
    if (!onDemand)
        m_transformHandler =
            target->m_transformChangedEvent.subscribe(getOwner(), this, &CoTransformAttach::onTargetTransformChanged);
    // The handler hears only later stores, so the object is put in place now instead of waiting
    // for the target to move.
    onTargetTransformChanged(target->getTransform());
    if (onDemand) m_placement->followOnDemand(target, m_offset, this);
}

// Unlike `follow`, moves nothing: it takes over from on-demand following, with the placement
// already where it belongs. The handler test prevents a second subscription.
void CoTransformAttach::followByEvents() {
    auto* target = m_targetGo ? m_targetGo->find<CoPlacement>() : nullptr;
    if (!target || m_transformHandler || m_suspended) return;
    m_transformHandler =
        target->m_transformChangedEvent.subscribe(getOwner(), this, &CoTransformAttach::onTargetTransformChanged);
}

void CoTransformAttach::stopFollowing() {
    if (m_transformHandler) m_transformHandler->cancel();
    m_transformHandler = nullptr;
    if (m_placement) m_placement->stopFollowing();
}

void CoTransformAttach::setFollowOnDemand(bool onDemand) {
    // Must be stored before the test below, since `mayFollowOnDemand` reads it.
    m_onDemand = onDemand;
    // A switch while following stores nothing: the placement is where the
    // target's last store (or a store of its own since) put it.
    if (m_transformHandler && mayFollowOnDemand()) {
        auto* target = m_targetGo ? m_targetGo->find<CoPlacement>() : nullptr;
        if (!target) return;
        m_transformHandler->cancel();
        m_transformHandler = nullptr;
        m_placement->followOnDemand(target, m_offset, this);
    } else if (!onDemand && m_placement && m_placement->followsOnDemand()) {
        m_placement->stopFollowing();
        followByEvents();
    }
}

// Calls do not nest: one `resume` ends any number of them. The death handler stays.
void CoTransformAttach::suspend() {
    if (m_suspended) return;
    m_suspended = true;
    noteChange();
    stopFollowing();
}

void CoTransformAttach::resume() {
    if (!m_suspended) return;
    noteChange();
    m_suspended = false;
    GameObject* owner = getOwner();
    if (!m_started || !m_targetGo || !owner || owner->isDead()) return;
    // `follow` is enough here, since `attach` has already checked for loops and subscribed to the
    // target's death; it also makes up for moves missed meanwhile.
    follow();
}

void CoTransformAttach::detach() {
    // The target's events drop cancelled handlers at their next firing.
    stopFollowing();
    if (m_killedHandler) m_killedHandler->cancel();
    m_killedHandler = nullptr;
}

void CoTransformAttach::setTarget(GameObject* target) {
    noteChangeWhileSuspended();
    // Drops the old target's handlers first, or its death could still kill this object.
    if (m_started && m_targetGo) detach();
    m_targetGo = target;
    if (m_started && m_targetGo) attach();
}

void CoTransformAttach::setOffset(const Mat3& offset) {
    noteChangeWhileSuspended();
    // Keeps `start` from replacing this offset with the placement's child offset.
    m_offsetSet = true;
    m_offset = offset;
    // On-demand following holds its own copy of the offset, which has to be changed as well.
    if (m_placement) m_placement->setFollowOffset(offset);
    GameObject* owner = getOwner();
    if (!m_targetGo || !owner || owner->getState() == GameObject::Created || m_noAngle || !m_placement) return;
    auto* target = m_targetGo->find<CoPlacement>();
    if (target) m_placement->setTransform(target->getTransform() * m_offset);
}

void CoTransformAttach::setLayerOffset(float layerOffset) {
    m_layerOffset = layerOffset;
    m_layerOffsetSet = true;
}

bool CoTransformAttach::onTargetTransformChanged(const Mat3& targetTransform) {
    if (m_layerOnly || !m_placement) return false;
    if (m_noAngle) {
        Mat3 own = m_placement->getTransform();
        // The offset's position is still turned and scaled by the target; only the object's own
        // rotation and scale are kept. With a target at (10, 5) turned 90 degrees from x towards
        // y, an offset of (2, 0) gives (10, 7).
        const Vec2 position = targetTransform.transformPoint(m_offset.getPosition());
        own(0, 2) = position[0];
        own(1, 2) = position[1];
        m_placement->setTransform(own);
    } else {
        // Storing fires this placement's own event, which moves its followers within the same
        // call; a loop of attachments would therefore never end.
        m_placement->setTransform(targetTransform * m_offset);
    }
    return false;
}

bool CoTransformAttach::onTargetKilled() {
    // With `m_detachOnDestroy` set the object lives on where it was last put; nothing is cancelled
    // or cleared here.
    if (!m_detachOnDestroy) getOwner()->kill();
    return false;
}
