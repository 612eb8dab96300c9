#pragma once
/// `PropertyKind`: the kind of thing the value of a component property names,
/// declared once per kind and handed to every property of that kind where its
/// class registers it (`ComponentDefT::property`). What a player's file holds
/// is checked against it before the game builds anything from the file, so a
/// name that resolves to the wrong kind of thing is refused at load instead of
/// failing each time its user makes something from it.
///
/// A kind is one of two sorts:
/// - a template kind: the named template, with all it inherits through
///   "templs", makes a component of each class the kind needs on the object
///   it builds; and nothing it builds, children included, carries a component
///   that steers the game (`ComponentDef::m_steersTheGame`), but for the
///   classes the kind allows on its own object (`allowingOwn`);
/// - a name kind: the value is one of a closed list of names.
/// Kinds live for the whole run (each is a function-local static of the area
/// that declares it). Main thread only.

#include "object/ComponentName.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

class GoTempl;
class TemplDir;
class TiXmlElement;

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
    /// This kind, whose template's own object (what it inherits included)
    /// may also make a component of each class of `Steers` though it steers
    /// the game; nothing else it builds may, its children included.
    template <class... Steers>
    PropertyKind allowingOwn(const char* what) const {
        PropertyKind kind(what, m_needs, m_names);
        kind.m_ownMaySteer = {&Steers::typeKey...};
        return kind;
    }
    /// A name kind: the value is one of `names`.
    static PropertyKind oneOf(const char* what, std::vector<std::string> names);
    /// The kind of a template-naming property that declares none: any
    /// template that steers nothing.
    static const PropertyKind& anyTemplate();

    bool isTemplKind() const { return m_names.empty(); }

    std::string m_what;                              ///< what the user makes or reads, for reasons
    std::vector<ComponentName (*)()> m_needs;        ///< template kind: the classes its object must have
    std::vector<std::string> m_names;                ///< name kind: the names it takes; empty for a template kind
    std::vector<ComponentName (*)()> m_ownMaySteer;  ///< template kind: steering classes its own object may make

private:
    PropertyKind(const char* what, std::vector<ComponentName (*)()> needs, std::vector<std::string> names);
};

/// A template as the kind check reads it: its "go" element and the directory
/// its relative paths start from; a null element when there is none.
struct TemplElement {
    const TiXmlElement* element = nullptr;
    TemplDir* dir = nullptr;
};

/// Finds the template a path names, read from directory `from`; a null
/// element when the path names none the check can read.
using TemplElementFinder = std::function<TemplElement(const std::string& path, TemplDir* from)>;

/// The template tree's finder: the path's directories from `from` (from the
/// root for a path starting with "/"), then its name there. Paths that start
/// at "self" or "parent" depend on the object being built and give none.
TemplElement findTreeTemplElement(const std::string& path, TemplDir* from);

/// Why the template is not of the template kind, "" when it is: the first
/// class of the kind's needs that its object lacks, or the first component
/// that steers the game among all it builds (but for those the kind allows
/// on its own object). Parents are found with `find`;
/// one found again is not walked twice, so cycles end.
std::string templKindFault(const PropertyKind& kind, const TemplElement& templ, const TemplElementFinder& find);
/// `templKindFault` for a template of the tree.
std::string templKindFault(const PropertyKind& kind, const GoTempl& templ);
/// Why the value is not one of the name kind's names, "" when it is.
std::string nameKindFault(const PropertyKind& kind, const std::string& value);
