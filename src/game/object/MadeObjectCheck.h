#pragma once
/// What an object made at play time from a template that a property value
/// names must have for its user. Such a value may come from a player's file
/// (a saved ship's gun names its shot, a piece its death effect), so the
/// template may lack what its user reaches: that is bad data, not a fault of
/// the game. The check finds the components with `find<T>()` instead of
/// reaching them with `co<T>()` (which would send the lack to the error box),
/// says it in one line on "error" and drops the made object: the shot, the
/// effect or the debris is skipped and play goes on. Main thread only.

#include "object/Component.h"
#include "object/GameObject.h"
#include "object/GoTempl.h"

#include <string>

/// The type name of the first of Cs that `made` lacks, in the order given;
/// null when it has them all.
template <class... Cs>
const char* firstMissingComponent(const GameObject& made) {
    const char* missing = nullptr;
    (void)((made.find<Cs>() ? false : (missing = Cs::typeName().c_str(), true)) || ...);
    return missing;
}

/// The type name of the first of Cs that no component template along
/// `templ`'s chain declares, in the order given; null when all are declared.
/// For a template whose objects are made later, away from the user that
/// names it, where the user can still say what they would lack.
template <class... Cs>
const char* firstUndeclaredComponent(GoTempl& templ) {
    const char* missing = nullptr;
    (void)((templ.hasComponentTempl(Cs::typeName()) ? false : (missing = Cs::typeName().c_str(), true)) || ...);
    return missing;
}

/// The line for an object made for `user` from the template at `madePath`
/// that lacks `missing`: "<user's tag> on <user's template path> (<its
/// file:line>): its <role> <madePath> has no <missing>: <outcome>".
std::string describeMadeWithout(Component& user, const char* role, const std::string& madePath, const char* missing,
                                const char* outcome);

/// Drops `made`, which lacks `missing`: `describeMadeWithout` on "error"
/// (unless `said` is given and already set; it is set then), `made` killed.
void dropMadeWithout(GameObject& made, Component& user, const char* role, const char* missing, const char* outcome,
                     bool* said = nullptr);

/// Whether `made`, made for `user` from a template a property value names,
/// has every one of Cs; when not, `dropMadeWithout` with the first it lacks.
/// Check before the made object starts: once it has, it has already acted.
template <class... Cs>
bool madeObjectHas(GameObject& made, Component& user, const char* role, const char* outcome, bool* said = nullptr) {
    const char* missing = firstMissingComponent<Cs...>(made);
    if (!missing) return true;
    dropMadeWithout(made, user, role, missing, outcome, said);
    return false;
}
