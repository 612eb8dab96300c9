/*
 * Carries one tutorial step from the making of its popup to the hand-over to the next step.
 * showPopup builds the popup, placePopup and popupBox work on the one kept in m_popup, and leave
 * kills it and posts what makeSuccessor returns. m_owner must be set first, since the template
 * lookup and the search for the CoTutorial both go through it.
 */
#include "flow/tutorial/TutorialState.h"

#include "builder/hud/CoTutorialBox.h"
#include "core/FormatString.h"
#include "flow/tutorial/CoTutorial.h"
#include "object/Env.h"
#include "object/GameObject.h"
#include "object/GoTempl.h"

TutorialState::TutorialState() = default;

// The popup belongs to the tutorial's object; a state that goes only lets go of it.
TutorialState::~TutorialState() = default;

void TutorialState::enter() {}

void TutorialState::update(float /*dt*/) {}

StrongPtr<TutorialState> TutorialState::makeSuccessor() { return nullptr; }

void TutorialState::leave(bool finished) {
    // m_popup is not cleared here, so the live test is what keeps a second call from killing the
    // popup twice.
    if (isLiveObject(m_popup.get())) m_popup->kill();
    if (!finished) return;
    StrongPtr<TutorialState> next = makeSuccessor();
    if (!next) return;
    if (CoTutorial* tutorial = m_owner ? m_owner->find<CoTutorial>() : nullptr) tutorial->m_nextState = next;
}

void TutorialState::showPopup(const std::string& templPath, GameObject* target) {
    Env* env = m_owner ? m_owner->getEnv() : nullptr;
    GoTempl* templ = env ? env->findTempl(templPath) : nullptr;
    CoTutorial* tutorial = m_owner ? m_owner->find<CoTutorial>() : nullptr;
    if (!templ) {
        if (tutorial) tutorial->reportOnce(templPath, formatString("the popup %s is missing; not shown", templPath));
        m_popup = nullptr;
        return;
    }
    StrongPtr<GameObject> popup = templ->create(m_owner, false);
    if (!popup) return;
    if (target) {
        if (CoTutorialBox* box = popup->find<CoTutorialBox>()) box->setTarget(target);
    }
    // The box gets its target before the popup starts, so it is already set when the start code
    // runs.
    popup->start();
    m_popup = popup;
}

CoTutorialBox* TutorialState::popupBox() const {
    return isLiveObject(m_popup.get()) ? m_popup->find<CoTutorialBox>() : nullptr;
}

void TutorialState::placePopup(GameObject* anchor, const char* anchorName, float alignX, float alignY, float offsetX,
                               float offsetY) {
    CoTutorialBox* box = popupBox();
    if (!box) return;
    if (!anchor) {
        // m_owner needs no null test: showPopup can only have made a popup through it.
        if (CoTutorial* tutorial = m_owner->find<CoTutorial>()) {
            tutorial->reportOnce(std::string("anchor ") + anchorName,
                                 formatString("no anchor %s: the popup stays where its template puts it", anchorName));
        }
        return;
    }
    box->placeAt(anchor, alignX, alignY, offsetX, offsetY);
}
