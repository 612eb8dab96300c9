/*
 * Hands its object to the nearest target by a single climb at start; its own object counts as the
 * first step.
 */
#include "ui/CoUiTargetCursor.h"

#include "ui/CoUiTarget.h"

CoUiTargetCursor::MyDef::MyDef() { componentRef(&CoUiTargetCursor::m_uiTarget); }

void CoUiTargetCursor::start(int /*phase*/) {
    GameObject* self = getOwner();
    for (GameObject* o = self; o; o = o->getParent()) {
        if (CoUiTarget* target = o->find<CoUiTarget>()) {
            target->setCursor(self);
            return;
        }
    }
}
