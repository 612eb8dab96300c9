#include "object/MadeObjectCheck.h"

#include "core/Log.h"
#include "core/Strings.h"
#include "object/ComponentDef.h"
#include "object/GoTempl.h"

std::string describeMadeWithout(Component& user, const char* role, GameObject& made, const char* missing,
                                const char* outcome) {
    GameObject* owner = user.getOwner();
    return formatString("%s on %s (%s): its %s %s has no %s: %s", user.getDef()->m_tagName, templPathOf(owner),
                        sourceLocationOf(owner), role, templPathOf(&made), missing, outcome);
}

void dropMadeWithout(GameObject& made, Component& user, const char* role, const char* missing, const char* outcome,
                     bool* said) {
    if (!said || !*said) logLine("error", describeMadeWithout(user, role, made, missing, outcome).c_str());
    if (said) *said = true;
    made.kill();
}
