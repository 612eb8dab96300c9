/*
 * Turns the target's hover and press events into a selected flag and a matching look, which is
 * worked out afresh from the current flags at each change.
 */
#include "ui/CoUiTab.h"

#include "render/CoAnimator.h"
#include "ui/CoUiButton.h"
#include "ui/CoUiTarget.h"

CoUiTab::MyDef::MyDef() {
    componentRef(&CoUiTab::m_uiTarget);
    componentRef(&CoUiTab::m_animator);
}

CoUiTab::CoUiTab() : m_selectEvent(new GoEventT<void()>) {}

CoUiTab::~CoUiTab() = default;

void CoUiTab::start(int /*phase*/) {
    GameObject* owner = getOwner();
    if (!m_uiTarget) {
        reportInertWidget("uiTab", "uiTarget", owner);
        return;
    }
    m_uiTarget->m_hoverEvent->subscribe(owner, this, &CoUiTab::onHover);
    m_uiTarget->m_pressEvent->subscribe(owner, this, &CoUiTab::onPress);
    // Its owner may have selected it before it started.
    updateAnim();
}

void CoUiTab::updateAnim() {
    if (!m_animator || !m_uiTarget) return;
    playLook(*m_animator, m_selected ? "selected" : m_uiTarget->m_hovered ? "hover" : "idle");
}

void CoUiTab::setSelected(bool selected) {
    m_selected = selected;
    updateAnim();
}

// The argument can be ignored because the dispatcher writes the target's m_hovered before it
// fires, and updateAnim reads it there.
void CoUiTab::onHover(bool /*hovered*/) { updateAnim(); }

void CoUiTab::onPress(bool pressed) {
    m_selected = true;
    updateAnim();
    // Fired last, so a handler finds the tab already selected and may still change that.
    if (pressed) m_selectEvent->fire();
}
