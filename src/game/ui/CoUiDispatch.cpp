#include "ui/CoUiDispatch.h"

#include "core/Log.h"
#include "core/Strings.h"
#include "engine/Input.h"
#include "engine/InputButtonHandler.h"
#include "engine/InputFocusGroup.h"
#include "object/CoPlacement.h"
#include "object/Env.h"
#include "object/GoTempl.h"
#include "render/CoRenderLayer.h"
#include "render/CoSpriteRender.h"
#include "render/WoGraphical.h"
#include "shape/CoShapeSource.h"
#include "swf/CoSwfRender.h"
#include "ui/CoFocusGroup.h"
#include "ui/CoUiTarget.h"

CoUiDispatch::MyDef::MyDef() {
    componentRef(&CoUiDispatch::m_focusGroup);
    m_trackInEnv = true;
}

CoUiDispatch::CoUiDispatch() : m_altEvent(new GoEventT<void()>) {}

CoUiDispatch::~CoUiDispatch() = default;

void CoUiDispatch::onKill() {
    m_hoveredTarget.reset();
    m_pressedTarget.reset();
}

void CoUiDispatch::start(int /*phase*/) {
    GameObject* owner = getOwner();
    InputFocusGroup* group = m_focusGroup ? m_focusGroup->getGroup() : nullptr;
    if (!group) {
        // Without a group of its own it could only listen globally and would
        // never know whether it has the focus: it stays still instead.
        logLine("error", formatMessage("uiDispatch on %s needs a focusGroup beside it; the pointer is not tracked",
                                       templPathOf(owner).c_str())
                             .c_str());
        return;
    }
    // The group keeps the handlers; they die with the object.
    StrongPtr<InputButtonHandler> select(new InputButtonHandler(
        "buildSelect", group, owner, [this](bool pressed) { onSelect(pressed); }, false));
    StrongPtr<InputButtonHandler> alt(new InputButtonHandler(
        "buildAlt", group, owner, [this](bool pressed) { onAlt(pressed); }, false));
    addThinker(2.0f);
}

void CoUiDispatch::dropDeadTargets() {
    if (!m_hoveredTarget || !m_hoveredTarget->isDead()) return;
    // The target is gone, but whoever else listens to it still learns that
    // the pointer left it; handlers owned by dead objects are dropped by the event.
    StrongPtr<GameObject> dead = m_hoveredTarget;
    m_hoveredTarget.reset();
    if (CoUiTarget* target = dead->find<CoUiTarget>()) {
        target->m_hovered = false;
        target->m_hoverEvent->fire(false);
        if (isLiveObject(target->m_cursor.get())) target->m_cursor->setActive(false);
    }
}

void CoUiDispatch::update(float /*dt*/) { updateHover(); }

void CoUiDispatch::updateHover() {
    dropDeadTargets();
    if (!hasFocus() || !getOwner()->getEnv()) return;
    setHovered(targetUnderPointer());
}

bool CoUiDispatch::hasFocus() const {
    InputFocusGroup* group = m_focusGroup ? m_focusGroup->getGroup() : nullptr;
    return group && isTopFocusGroup(group);
}

GameObject* CoUiDispatch::targetUnderPointer() {
    Env* env = getOwner()->getEnv();
    if (!env || !hasFocus()) return nullptr;
    const Vec2 uiPoint = mousePos();
    const Vec2 worldPoint = WoGraphical::of(*env, "ui")->pointToSpace("default", uiPoint);
    return pick(uiPoint, worldPoint);
}

GameObject* CoUiDispatch::pick(const Vec2& uiPoint, const Vec2& worldPoint) {
    GameObject* owner = getOwner();
    m_candidates.clear();
    owner->collectDescendantsWithComponent(CoUiTarget::typeKey(), m_candidates);
    if (owner->find<CoUiTarget>()) m_candidates.push_back(owner);

    GameObject* best = nullptr;
    CoRenderLayer* bestLayer = nullptr;
    bool bestInWorld = false;
    for (GameObject* candidate : m_candidates) {
        if (!candidate->isActive()) continue;
        bool inWorld = false;
        if (!hitTest(*candidate, *candidate->find<CoUiTarget>(), uiPoint, worldPoint, inWorld)) continue;
        CoRenderLayer* layer = candidate->find<CoRenderLayer>();
        // Drawn below the best: the best stays on top.
        if (best && layer && bestLayer && layer->drawsBefore(*bestLayer)) continue;
        // A target in the world is never displaced by one of another space.
        if (bestInWorld && !inWorld) continue;
        best = candidate;
        bestLayer = layer;
        bestInWorld = inWorld;
    }
    return best;
}

bool CoUiDispatch::hitTest(GameObject& candidate, CoUiTarget& target, const Vec2& uiPoint, const Vec2& worldPoint,
                           bool& inWorld) {
    if (target.m_reportedUnfit) return false;
    // Each art is looked up only while the ones before it leave the answer
    // open (swf, then sprite, then shape): the typed look-ups an object keeps
    // are few, and a target asked for every kind at every pass would find
    // none of them kept.
    CoPlacement* placement = candidate.find<CoPlacement>();
    CoSwfRender* swf = placement ? candidate.find<CoSwfRender>() : nullptr;
    CoSpriteRender* sprite = placement && !swf ? candidate.find<CoSpriteRender>() : nullptr;
    CoShapeSource* shape = placement && !swf && !sprite ? candidate.find<CoShapeSource>() : nullptr;
    if (!placement || (!swf && !sprite && !shape)) {
        logLine("error", formatMessage("uiTarget on %s needs a placement and a swfRender, spriteRender or "
                                       "shapeSource to be hit; it is passed over",
                                       templPathOf(&candidate).c_str())
                             .c_str());
        target.m_reportedUnfit = true;
        return false;
    }
    inWorld = placement->m_spaceName == "default";
    const Vec2& point = inWorld ? worldPoint : uiPoint;
    if (swf) {
        if (swf->hitTest(point)) return true;
        // Swf art that misses leaves the answer to a sprite beside it, never to a shape.
        CoSpriteRender* under = candidate.find<CoSpriteRender>();
        return under && under->hitTest(point);
    }
    if (sprite) return sprite->hitTest(point);
    return shape->containsPoint(point);
}

void CoUiDispatch::setHovered(GameObject* best) {
    if (best == m_hoveredTarget.get()) return;
    // Handlers may kill objects or change the hover again; hold both for the change.
    StrongPtr<GameObject> previous = m_hoveredTarget;
    StrongPtr<GameObject> next(best);
    if (previous) {
        if (CoUiTarget* target = previous->find<CoUiTarget>()) {
            target->m_hovered = false;
            target->m_hoverEvent->fire(false);
            if (target->m_cursor) target->m_cursor->setActive(false);
        }
    }
    m_hoveredTarget = next;
    if (next) {
        if (CoUiTarget* target = next->find<CoUiTarget>()) {
            target->m_hovered = true;
            target->m_hoverEvent->fire(true);
            if (target->m_cursor) target->m_cursor->setActive(true);
        }
    }
}

void CoUiDispatch::onSelect(bool pressed) {
    if (pressed) {
        // Presses are delivered before the frame's thinkers: a pointer that
        // moved in the same frame (a quick flick, a tap on a touch screen)
        // would otherwise press what it left.
        updateHover();
        StrongPtr<GameObject> hovered = m_hoveredTarget;
        if (hovered) {
            if (CoUiTarget* target = hovered->find<CoUiTarget>()) {
                target->m_pressed = true;
                target->m_pressEvent->fire(true);
            }
        }
        m_pressedTarget = hovered;
        return;
    }
    dropDeadTargets();
    // The release goes to the target that took the press, wherever the pointer is now.
    StrongPtr<GameObject> pressedTarget = m_pressedTarget;
    if (pressedTarget) {
        if (CoUiTarget* target = pressedTarget->find<CoUiTarget>()) {
            target->m_pressed = false;
            target->m_pressEvent->fire(false);
        }
    }
    m_pressedTarget.reset();
}

void CoUiDispatch::onAlt(bool pressed) {
    if (pressed) m_altEvent->fire();
}
