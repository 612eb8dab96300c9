/*
 * Turns the target's hover and press events into a look and into click and release events. The
 * target owns the hovered and pressed state, the button adds its own flags, and `updateAnim`
 * combines them afresh after each change. The look helpers and the missing-sibling report are free
 * functions, so other widgets can use them.
 */
#include "ui/CoUiButton.h"

#include "core/Log.h"
#include "core/Strings.h"
#include "engine/Input.h"
#include "engine/Sound.h"
#include "object/GoTempl.h"
#include "render/AnimPlayParams.h"
#include "render/CoAnimator.h"
#include "ui/CoUiTarget.h"

CoUiButton::MyDef::MyDef() {
    property("selected", &CoUiButton::setSelected);
    property("dragButton", &CoUiButton::m_dragButton);
    componentRef(&CoUiButton::m_uiTarget);
    componentRef(&CoUiButton::m_animator);
}

CoUiButton::CoUiButton() : m_clickEvent(new GoEventT<void()>), m_releaseEvent(new GoEventT<void()>) {}

CoUiButton::~CoUiButton() = default;

const char* animNameFor(bool disabled, bool pressed, bool hovered, bool selected) {
    if (disabled) return "idle";
    if (pressed && hovered) return "depressed";
    if (selected) return "selected";
    // While a press is held with the pointer elsewhere, an unselected button falls through to
    // "idle".
    if (hovered && !pressed) return "hover";
    return "idle";
}

void playLook(CoAnimator& animator, const char* name) {
    AnimPlayRequest request(name);
    request.setLoop(true);
    animator.playAnim(request.params());
}

void reportInertWidget(const char* kind, const char* what, GameObject* object) {
    logLine("error",
            formatMessage("%s on %s needs a %s beside it; it does nothing", kind, templPathOf(object).c_str(), what)
                .c_str());
}

void CoUiButton::start(int /*phase*/) {
    GameObject* owner = getOwner();
    if (!m_uiTarget) {
        reportInertWidget("uiButton", "uiTarget", owner);
        return;
    }
    m_uiTarget->m_hoverEvent->subscribe(owner, this, &CoUiButton::onHover);
    m_uiTarget->m_pressEvent->subscribe(owner, this, &CoUiButton::onPress);
    updateAnim();
}

void CoUiButton::updateAnim() {
    // Flags can be set while the siblings are still null; `start` then shows the resulting look.
    if (!m_animator || !m_uiTarget) return;
    playLook(*m_animator, animNameFor(m_disabled, m_uiTarget->m_pressed, m_uiTarget->m_hovered, m_selected));
}

void CoUiButton::setSelected(bool selected) {
    m_selected = selected;
    updateAnim();
}

void CoUiButton::setDisabled(bool disabled) {
    m_disabled = disabled;
    updateAnim();
}

void CoUiButton::onHover(bool /*hovered*/) {
    if (!m_disabled) updateAnim();
}

void CoUiButton::onPress(bool pressed) {
    // `setDisabled` has already put up "idle", so there is no look to refresh.
    if (m_disabled) return;
    updateAnim();
    if (m_dragButton) {
        if (pressed) {
            m_clickEvent->fire();
            m_held = true;
        } else if (m_held) {
            m_releaseEvent->fire();
            m_held = false;
        }
        return;
    }
    // A push button acts only on the end of the press.
    if (pressed) return;
    // Test seam: the input trace shows which button clicked.
    if (inputTraceEnabled()) logLine("input", formatMessage("click %s", templPathOf(getOwner()).c_str()).c_str());
    m_clickEvent->fire();
    playSound("buttonPress");
}
