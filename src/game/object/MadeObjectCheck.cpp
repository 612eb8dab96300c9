#include "object/MadeObjectCheck.h"

#include "core/FormatString.h"
#include "core/Log.h"
#include "object/ComponentDef.h"
#include "object/GoTempl.h"

std::string describeMadeWithout(Component& user, const char* role, const std::string& madePath, const char* missing,
                                const char* outcome) {
    GameObject* owner = user.getOwner();
    return formatString("%s on %s (%s): its %s %s has no %s: %s", user.getDef()->m_tagName, templPathOf(owner),
                        sourceLocationOf(owner), role, madePath, missing, outcome);
}

void dropMadeWithout(GameObject& made, Component& user, const char* role, const char* missing, const char* outcome,
                     bool* said) {
    if (!said || !*said)
        logLine("error", describeMadeWithout(user, role, templPathOf(&made), missing, outcome).c_str());
    if (said) *said = true;
    made.kill();
}
