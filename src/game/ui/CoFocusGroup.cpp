/*
 * Settles the held group once, at start: the top group if one is to be shared and exists,
 * otherwise a new one for the owner.
 */
#include "ui/CoFocusGroup.h"

#include "engine/InputFocusGroup.h"

CoFocusGroup::MyDef::MyDef() {
    property("fake", &CoFocusGroup::m_fake);
    addPhase(0);
}

CoFocusGroup::CoFocusGroup() = default;
CoFocusGroup::~CoFocusGroup() = default;

void CoFocusGroup::start(int) {
    if (m_fake) {
        if (InputFocusGroup* top = topFocusGroup()) {
            m_group = top;
            return;
        }
    }
    m_group = new InputFocusGroup(getOwner());
}
