#pragma once
/// `ComponentDef`: the definition of one component class — its tag name, type
/// name, categories, start phases, property table, sibling references and
/// install hooks — and the registry that maps tag names to definitions.
/// Definitions live for the whole run. Main thread only.

#include "core/RefCounted.h"
#include "object/ComponentName.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class Component;
class CoTempl;
class GameObject;
class PropertyDef;
class TiXmlElement;

/// One reference from a component to a sibling of another class, filled in when
/// the object starts: the sibling stored under the type name, or null.
struct ComponentRef {
    /// The sibling's type name, asked for at start (so definitions never need
    /// each other while they are being built).
    ComponentName (*typeKey)() = nullptr;
    /// Writes the sibling (or null) into the member of the referring component.
    std::function<void(Component& self, Component* sibling)> assign;
};

/// A hook run right after a component of the definition's class is created on an object.
class InstallCoImpl {
public:
    virtual ~InstallCoImpl() = default;
    virtual void install(GameObject& object, Component& newComponent);
};

class ComponentDef : public RefCounted {
public:
    ComponentDef();
    ~ComponentDef() override;

    std::string m_tagName;                  ///< XML element name and registry key
    std::string m_typeName;                 ///< key in an object's component list; equals the tag; set once
    std::vector<std::string> m_categories;  ///< category names, {"default"} unless changed
    uint32_t m_categoryMask;                ///< bits of the categories; an environment makes only matching components
    ComponentDef* m_parent;                 ///< the base class's definition; null for Component::MyDef
    std::map<std::string, StrongPtr<PropertyDef>> m_properties;  ///< property table by name
    std::vector<int> m_startPhases;             ///< phases 0..9 in which start/postStart run; {2} by default
    std::vector<ComponentRef> m_componentRefs;  ///< sibling references wired at start
    bool m_defaultPhases;                       ///< true while m_startPhases is the built-in {2}
    bool m_trackInEnv;                          ///< objects with this class are listed in their environment
    /// Whether the class steers the game itself (its flow, menus, levels, the
    /// builder, the player's progress): no template a property of a kind
    /// names may make one (`PropertyKind`). Set by the class's own definition.
    bool m_steersTheGame = false;
    std::vector<std::unique_ptr<InstallCoImpl>> m_installHooks;

    /// `m_typeName` as a shared name (`ComponentName`): what the component
    /// list of an object compares.
    ComponentName typeKey() const { return m_typeKey ? m_typeKey : ComponentName::of(m_typeName); }

    /// A new component with its constructor defaults; null in the base.
    virtual StrongPtr<Component> createComponent();
    /// A new template of the class, read from the element when one is given; null in the base.
    virtual StrongPtr<CoTempl> createTemplate(const TiXmlElement* element);

    /// Adds a start phase; the first call replaces the default {2}.
    void addPhase(int phase);
    bool startsInPhase(int phase) const;
    /// The properties by index (declaration order).
    const std::vector<PropertyDef*>& propertiesInOrder() const { return m_propertyOrder; }
    /// Adds a property at the next index; a second property of the same name is a programming error.
    void addProperty(PropertyDef* property);
    /// Runs every install hook with the object and its new component.
    void runInstallHooks(GameObject& object, Component& newComponent) const;

protected:
    ComponentName m_typeKey;  // m_typeName's shared copy, when the class's definition has set it

private:
    std::vector<PropertyDef*> m_propertyOrder;  // owned through m_properties
};

/// The tag-name rule: the class name without its first two characters (the
/// prefix Co), first remaining letter lower-cased. Applied blindly, so
/// "Component" gives "mponent".
std::string componentName(const std::string& className);

/// The process-wide registry from tag name to definition.
std::map<std::string, StrongPtr<ComponentDef>>& defRegistry();
/// Enters the definition under its tag, replacing (and releasing) another one.
void registerDef(ComponentDef* def);
/// The definition registered under the tag, or null.
ComponentDef* findDef(const std::string& tagName);

/// The component template for an element of an object template: made by the
/// definition registered under the element's name. An element whose name is
/// no registered tag is reported (with its line) and gives null.
StrongPtr<CoTempl> createTemplateForElement(const TiXmlElement& element);

/// The bit of a category name: the first name asked for gets 1, each new name
/// the next bit; after 32 names, 0.
uint32_t categoryBit(const std::string& name);
