/*
 * Turns clicks of the sibling button into the end of the build phase. `start` subscribes the
 * handler, and each click looks the flow up anew, so no pointer to it is kept between clicks.
 */
#include "builder/hud/CoBuilderHudButtonGo.h"

#include "builder/contracts/BuildPhaseFlow.h"
#include "core/FormatString.h"
#include "core/Log.h"
#include "object/GoTempl.h"
#include "ui/CoUiButton.h"

CoBuilderHudButtonGo::MyDef::MyDef() {
    m_steersTheGame = true;
    componentRef(&CoBuilderHudButtonGo::m_button);
}

void CoBuilderHudButtonGo::start(int /*phase*/) {
    GameObject* owner = getOwner();
    if (!m_button) {
        // Returning after the report leaves the object running, merely without a subscription.
        logLine(
            "error",
            formatString("%s: Go button without a uiButton; it cannot be clicked", sourceLocationOf(owner)).c_str());
        return;
    }
    m_button->m_clickEvent->subscribe(owner, this, &CoBuilderHudButtonGo::onClick);
}

void CoBuilderHudButtonGo::onClick() {
    if (BuildPhaseFlow* flow = findBuildPhaseFlow(getOwner()->getEnv())) {
        flow->startBattleIntro();
    } else {
        logLine("error", "director state battleIntro asked for in a level without a director");
    }
}
