#pragma once
/// `PropertyKind`: the kind of thing the value of a component property names,
/// declared once per kind and handed to every property of that kind where its
/// class registers it (`ComponentDefT::property`). An object made at play
/// time from a template such a value names is checked against it before it
/// starts (`madeObjectIsOfKind`), and the game's own data is checked against
/// it whole by its tests. (A player's file never names a template of its
/// own choosing: the load takes from it only what the game writes,
/// `PlayerFileWrite`.)
///
/// A kind is one of two sorts:
/// - a template kind: the named template, with all it inherits through
///   "templs", makes a component of each class the kind needs on the object
///   it builds; and nothing it builds, children included, carries a component
///   that steers the game (`ComponentDef::m_steersTheGame`);
/// - a name kind: the value is one of a closed list of names.
/// Kinds live for the whole run (each is a function-local static of the area
/// that declares it). Main thread only.

#include "object/ComponentName.h"

#include <string>
#include <utility>
#include <vector>

class GoTempl;

class PropertyKind {
public:
    /// A template kind whose templates make a component of each class of
    /// `Needs`; `what` names what the property's user makes ("a cannon shell").
    template <class... Needs>
    static PropertyKind templMaking(const char* what) {
        return PropertyKind(what, {&Needs::typeKey...}, {});
    }
    /// A template kind that needs what this one needs and a component of
    /// each class of `More` too.
    template <class... More>
    PropertyKind with(const char* what) const {
        std::vector<ComponentName (*)()> needs = m_needs;
        needs.insert(needs.end(), {&More::typeKey...});
        return PropertyKind(what, std::move(needs), {});
    }
    /// A name kind: the value is one of `names`.
    static PropertyKind oneOf(const char* what, std::vector<std::string> names);
    /// The kind of a template-naming property that declares none: any
    /// template that steers nothing.
    static const PropertyKind& anyTemplate();

    bool isTemplKind() const { return m_names.empty(); }

    std::string m_what;                        ///< what the user makes or reads, for reasons
    std::vector<ComponentName (*)()> m_needs;  ///< template kind: the classes its object must have
    std::vector<std::string> m_names;          ///< name kind: the names it takes; empty for a template kind

private:
    PropertyKind(const char* what, std::vector<ComponentName (*)()> needs, std::vector<std::string> names);
};

/// Why the template of the tree is not of the template kind, "" when it is:
/// the first class of the kind's needs that its object lacks, or the first
/// component that steers the game among all it builds. Parents are found
/// through the tree (paths that start at "self" or "parent" depend on the
/// object being built and are not followed); one found again is not walked
/// twice, so cycles end.
std::string templKindFault(const PropertyKind& kind, const GoTempl& templ);
/// Why the value is not one of the name kind's names, "" when it is.
std::string nameKindFault(const PropertyKind& kind, const std::string& value);
