/*
 * Compares an object's components, or a template's declarations, with the classes a property kind
 * needs. Both searches go through m_needs in order and stop at the first lack. For a made object,
 * that name goes into the log line and the object is killed.
 */
#include "object/MadeObjectCheck.h"

#include "core/FormatString.h"
#include "core/Log.h"
#include "object/ComponentDef.h"
#include "object/GameObject.h"
#include "object/GoTempl.h"
#include "object/PropertyKind.h"

const char* firstMissingOfKind(const GameObject& made, const PropertyKind& kind) {
    for (ComponentName (*need)() : kind.m_needs) {
        const ComponentName name = need();
        // The shared copy lives to the exit, so its text may be handed out.
        if (!made.hasComponent(name)) return name.text().c_str();
    }
    // A kind that needs nothing ends here too, so every object passes it.
    return nullptr;
}

const char* firstUndeclaredOfKind(GoTempl& templ, const PropertyKind& kind) {
    for (ComponentName (*need)() : kind.m_needs) {
        const ComponentName name = need();
        if (!templ.hasComponentTempl(name.text())) return name.text().c_str();
    }
    return nullptr;
}

std::string describeMadeWithout(Component& user, const char* role, const std::string& madePath, const char* missing,
                                const char* outcome) {
    GameObject* owner = user.getOwner();
    return formatString("%s on %s (%s): its %s %s has no %s: %s", user.getDef()->m_tagName, templPathOf(owner),
                        sourceLocationOf(owner), role, madePath, missing, outcome);
}

void dropMadeWithout(GameObject& made, Component& user, const char* role, const char* missing, const char* outcome,
                     bool* said) {
    // With a null said each drop is logged; with a flag the caller keeps, only the first one is.
    // The object is killed either way.
    if (!said || !*said)
        logLine("error", describeMadeWithout(user, role, templPathOf(&made), missing, outcome).c_str());
    if (said) *said = true;
    made.kill();
}

bool madeObjectIsOfKind(GameObject& made, const PropertyKind& kind, Component& user, const char* role,
                        const char* outcome, bool* said) {
    const char* missing = firstMissingOfKind(made, kind);
    if (!missing) return true;
    dropMadeWithout(made, user, role, missing, outcome, said);
    return false;
}
