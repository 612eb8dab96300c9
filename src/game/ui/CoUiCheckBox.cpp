/*
 * Keeps a check mark object in step with a ticked flag. Clicks and `setTicked` change the flag and
 * then call `updateCheck`, which compares flag and mark and acts only when they differ, so
 * repeated calls do no harm.
 */
#include "ui/CoUiCheckBox.h"

#include "core/Log.h"
#include "core/Strings.h"
#include "object/CoPlacement.h"
#include "ui/CoUiButton.h"

CoUiCheckBox::MyDef::MyDef() { property("templCheck", &CoUiCheckBox::setTemplCheck); }

CoUiCheckBox::CoUiCheckBox() : m_toggleEvent(new GoEventT<void()>) {}

CoUiCheckBox::~CoUiCheckBox() = default;

void CoUiCheckBox::postStart(int /*phase*/) {
    GameObject* owner = getOwner();
    CoUiButton* button = owner->find<CoUiButton>();
    if (!button) {
        reportInertWidget("uiCheckBox", "uiButton", owner);
        return;
    }
    // Unlike a missing button, this does not return: clicks still flip the flag and fire the
    // event.
    if (!m_templCheck) {
        logLine(
            "error",
            formatMessage("uiCheckBox on %s has no templCheck; it shows no mark", templPathOf(owner).c_str()).c_str());
    }
    button->m_clickEvent->subscribe(owner, this, &CoUiCheckBox::onClick);
    addThinker(100.0f);
}

void CoUiCheckBox::update(float /*dt*/) {
    if (m_firstUpdateDone) return;
    m_firstUpdateDone = true;
    updateCheck();
}

void CoUiCheckBox::setTicked(bool ticked) {
    m_ticked = ticked;
    updateCheck();
}

void CoUiCheckBox::updateCheck() {
    GameObject* owner = getOwner();
    // Before the box has started only the flag is stored, and the first update catches up.
    if (!owner || owner->getState() < GameObject::Started) return;
    if (m_ticked && !m_check && m_templCheck) {
        StrongPtr<GameObject> check = m_templCheck->create(owner, false);
        if (!check) return;
        const Vec2 at = positionOf(owner->findChild("attachCheck"));
        // Placed before `check->start()`, so the mark starts at its final position.
        if (CoPlacement* placement = check->find<CoPlacement>()) placement->setTransform(Mat3::translation(at));
        logLine("foo", formatMessage("%g, %g", double(at.x()), double(at.y())).c_str());
        check->start();
        m_check = check;
    } else if (!m_ticked && m_check) {
        m_check->kill();
        // Clearing the pointer lets the next tick make a new mark.
        m_check.reset();
    }
}

void CoUiCheckBox::onClick() {
    m_ticked = !m_ticked;
    updateCheck();
    m_toggleEvent->fire();
}
