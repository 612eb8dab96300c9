/*
 * Holds the flags, events and cursor object that the dispatcher drives.
 */
#include "ui/CoUiTarget.h"

#include "engine/Mouse.h"

CoUiTarget::MyDef::MyDef() {}

CoUiTarget::CoUiTarget() : m_hoverEvent(new GoEventT<void(bool)>), m_pressEvent(new GoEventT<void(bool)>) {}

CoUiTarget::~CoUiTarget() = default;

void CoUiTarget::setCursor(GameObject* cursor) {
    bool visible = false;
    if (m_cursor) {
        // Read before the kill, so a cursor replaced while it shows hands over to a visible one.
        visible = m_cursor->isActive();
        m_cursor->kill();
    }
    m_cursor = cursor;
    if (m_cursor) {
        m_cursor->setActive(visible);
        pushCursorObject(m_cursor.get());
    }
}
