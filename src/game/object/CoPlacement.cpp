#include "CoPlacement.h"

#include "core/Log.h"
#include "core/Strings.h"
#include "object/CoTransformAttach.h"
#include "object/Env.h"
#include "object/GoTempl.h"
#include "object/PropertyCodec.h"
#include "object/contracts/EnvWorld.h"

// Table order is the order a template applies them in: a parallaxed transform
// is converted with the parallax the component had before this template's own
// space and parallax values arrive.
CoPlacement::MyDef::MyDef() {
    property("transform", &CoPlacement::setTransform);
    property("parallaxedTransform", &CoPlacement::setParallaxedTransform);
    property("unparallaxedTransform", &CoPlacement::setTransform);
    property("spaceName", &CoPlacement::m_spaceName);
    property("childOffset", &CoPlacement::m_childOffset);
    property("parallaxScale", &CoPlacement::m_parallaxScale);
    property("parallaxAxis", &CoPlacement::m_parallaxAxis);
}

CoPlacement::CoPlacement() = default;

const Mat3& CoPlacement::getTransform() {
    if (m_follow) catchUp();
    if (m_parallaxScale == 0) return m_transform;
    m_parallaxed = Mat3::translation(parallaxOffset()) * m_transform;
    return m_parallaxed;
}

void CoPlacement::setTransform(const Mat3& transform) { setTransformFrom(transform, nullptr); }

void CoPlacement::setTransformFrom(const Mat3& transform, const GoEventHandlerBase* writer) {
    m_transform = transform;
    m_inverseStale = true;
    ++m_stores;
    if (m_storeMark && !m_storeMark->heard) {
        m_storeMark->heard = true;
        if (m_storeMark->heardCount) ++*m_storeMark->heardCount;
    }
    if (m_follow) {
        // Holds until the source stores again (a source that follows on demand itself catches up first).
        m_follow->source->getStoredTransform();
        m_follow->seen = m_follow->source->storeCount();
    }
    // Most stores reach no one (a weld or an area following its piece, a
    // body whose object nobody else follows): no handler can then drop the
    // object, nor anything else happen.
    if (m_transformChangedEvent.reachesNoneBut(writer)) return;
    // A copy: a handler that moves the object again must not change what later handlers see.
    const Mat3 stored = m_transform;
    ObjectKeepAlive keep(getOwner());  // the event lives in this component, owned by the object
    m_transformChangedEvent.fireSkipping(writer, stored);
}

void CoPlacement::setParallaxedTransform(const Mat3& transform) {
    if (m_parallaxScale != 0) {
        setTransform(Mat3::translation(-parallaxOffset()) * transform);
    } else {
        setTransform(transform);
    }
}

Vec2 CoPlacement::parallaxOffset() const {
    GameObject* owner = getOwner();
    Env* env = owner ? owner->getEnv() : nullptr;
    if (!env) return Vec2(0, 0);  // no environment, no view to follow
    const EnvWorld* space = env->getSpace(m_spaceName);
    return space ? parallaxShift(m_parallaxScale, m_parallaxAxis, space->viewCentre()) : Vec2(0, 0);
}

Vec2 parallaxShift(float scale, int axis, const Vec2& viewCentre) {
    Vec2 shift(viewCentre.x() * scale, viewCentre.y() * scale);
    if (axis == 0) shift.y() = 0;
    if (axis > 0) shift.x() = 0;
    return shift;
}

const Mat3& CoPlacement::getInverseTransform() {
    if (m_follow) catchUp();
    if (m_inverseStale) {
        m_inverse = m_transform.inverse();
        m_inverseStale = false;
    }
    return m_inverse;
}

bool CoPlacement::setStoreMark(StoreMark* mark) {
    // A placement that follows on demand moves without a store to set it.
    if (!mark || m_storeMark || m_follow) return false;
    m_storeMark = mark;
    return true;
}

void CoPlacement::followOnDemand(CoPlacement* source, const Mat3& offset, CoTransformAttach* follower) {
    if (!source) return;
    m_follow = std::make_unique<Follow>();
    m_follow->source = source;
    m_follow->offset = offset;
    m_follow->seen = source->storeCount();
    m_follow->follower = follower;
}

void CoPlacement::setFollowOffset(const Mat3& offset) {
    if (!m_follow) return;
    catchUp();  // the old offset placed it at the source's last store
    m_follow->offset = offset;
}

void CoPlacement::stopFollowing() {
    if (!m_follow) return;
    catchUp();
    m_follow.reset();
}

void CoPlacement::catchUp() const {
    Follow& follow = *m_follow;
    // The source may follow on demand itself: it catches up first.
    const Mat3& source = follow.source->getStoredTransform();
    if (follow.seen == follow.source->storeCount()) return;
    follow.seen = follow.source->storeCount();
    // The same product as the follower's handler makes at each store.
    m_transform = source * follow.offset;
    m_inverseStale = true;
    ++m_stores;
}

void CoPlacement::onSubscribe() {
    if (!m_follow) return;
    StrongPtr<CoTransformAttach> follower(m_follow->follower.get());
    stopFollowing();
    if (follower) follower->followByEvents();
}

Vec2 positionOf(GameObject* object) {
    if (!object) return Vec2(0, 0);
    CoPlacement* placement = object->co<CoPlacement>();
    if (!placement) return Vec2(0, 0);
    return placement->getTransform().getPosition();
}

void placeUnderParent(GameObject* child) {
    CoPlacement* placement = child ? child->find<CoPlacement>() : nullptr;
    GameObject* parent = child ? child->getParent() : nullptr;
    const CoPlacement* at = parent ? parent->find<CoPlacement>() : nullptr;
    if (placement && at) placeChildUnder(*placement, *at);
}

void placeChildUnder(CoPlacement& child, const CoPlacement& parent) {
    // The space first, so handlers of the move see the child where it now lives.
    child.m_spaceName = parent.m_spaceName;
    const Mat3& at = parent.getStoredTransform();
    Mat3 placed = at * child.m_childOffset;
    // Each offset read from data is usable, but offsets nested deep enough
    // multiply past float's range, and bodies made from that would have no
    // meaning. A parent that code put somewhere unusable (shrunk to nothing)
    // is that code's choice, and its children follow it.
    if (!isUsableTransform(placed) && isUsableTransform(at)) {
        GameObject* owner = child.getOwner();
        const GoTempl* templ = owner ? owner->templIfSet() : nullptr;
        logLine("error", formatMessage("%s: the offsets of the objects this one is nested in scale or move it "
                                       "out of bounds; it takes its parent's place",
                                       templ ? templ->sourceLocation().c_str() : "an object made by code")
                             .c_str());
        placed = at;
    }
    child.setTransform(placed);
}
