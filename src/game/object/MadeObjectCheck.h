#pragma once
/// What an object made at play time from a template that a property value
/// names must have for its user: the classes the property's kind
/// (`PropertyKind`) needs. The game's data may name a template that lacks
/// what its user reaches (a gun its shot, a piece its death effect): that
/// is bad data, not a fault of the game. The check finds the components with `find<T>()` instead of
/// reaching them with `co<T>()` (which would send the lack to the error box),
/// says it in one line on "error" and drops the made object: the shot, the
/// effect or the debris is skipped and play goes on. Main thread only.

#include <string>

class Component;
class GameObject;
class GoTempl;
class PropertyKind;

/// The type name of the first class of the kind's needs that `made` lacks,
/// in the kind's order; null when it has them all.
const char* firstMissingOfKind(const GameObject& made, const PropertyKind& kind);

/// The type name of the first class of the kind's needs that no component
/// template along `templ`'s chain declares, in the kind's order; null when all
/// are declared. For a template whose objects are made later, away from the
/// user that names it, where the user can still say what they would lack.
const char* firstUndeclaredOfKind(GoTempl& templ, const PropertyKind& kind);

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
/// is of the kind that property declares (it has a component of every class
/// the kind needs); when not, `dropMadeWithout` with the first it lacks.
/// Check before the made object starts: once it has, it has already acted.
bool madeObjectIsOfKind(GameObject& made, const PropertyKind& kind, Component& user, const char* role,
                        const char* outcome, bool* said = nullptr);
