#pragma once
/// `CoTempl`: a component template — the part of an object template that
/// describes one component. For each property of its class it remembers
/// whether the template sets it and to what value; instantiating copies the set
/// values into a component, writing back puts them into XML. The base class
/// without a definition has no properties and makes nothing. Main thread only.

#include "core/RefCounted.h"
#include "object/ComponentDef.h"
#include "object/PropertyDef.h"

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

class Component;
class GoTempl;
class TiXmlElement;

class CoTempl : public RefCounted {
public:
    /// An empty template of no class.
    CoTempl();
    /// A template of the definition's class, read from the element when one is
    /// given: each property takes the first child element of its name. A
    /// malformed value (read as its fallback) and a child element naming no
    /// property (left alone) are logged on "error" with file and line.
    CoTempl(ComponentDef* def, const TiXmlElement* element);
    ~CoTempl() override;

    int m_loadedFromXml = 0;       ///< 1 when read from an element
    GoTempl* m_goTempl = nullptr;  ///< the object template holding this one (not owning)

    /// For each property in table order: a set one replaces the content of its
    /// child element (made when missing), an unset one, or one whose value
    /// has no text form (`PropertyDef::writable`), removes its element.
    /// Other children of the element stay.
    virtual void writeXml(TiXmlElement& element) const;
    /// Whether this template, or a template of the same class anywhere in its
    /// object template's inheritance chain, sets the property.
    virtual bool hasProperty(const std::string& name) const;
    /// Whether this template itself sets the property.
    virtual bool hasOwnProperty(const std::string& name) const;
    /// Copies every set value, in table order, into the existing component (a
    /// component of this template's class) or into a new one; unset properties
    /// keep the component's value. Null for a template of no class.
    virtual StrongPtr<Component> instantiate(Component* existing);
    /// Whether, while an object is built, the substitution service
    /// (`Services::substituteComponent`) may give the object something in
    /// place of this template's component. Only a class of a higher area that
    /// has a stand-in for its component says yes; the base says no.
    virtual bool isSubstitutable() const { return false; }

    ComponentDef* getDef() const { return m_def; }

    /// Editing. The value of a set property, or null when unset or of another type.
    template <class Kept>
    const Kept* get(const std::string& name) const {
        const PropertySlot* s = slot(name);
        auto typed = dynamic_cast<const PropertySlotT<Kept>*>(s);
        return typed && typed->m_set ? &typed->m_value : nullptr;
    }
    /// Sets a property; false (and nothing changes) when the class has no
    /// property of that name and kept type. Setting the value it holds
    /// already is no change (for a kept type that can be compared).
    template <class Kept>
    bool set(const std::string& name, const Kept& value) {
        auto typed = dynamic_cast<PropertySlotT<Kept>*>(slot(name));
        if (!typed) return false;
        if (!typed->m_set || !sameValue(typed->m_value, value)) m_changed = true;
        typed->m_value = value;
        typed->m_set = true;
        ++m_edits;
        return true;
    }
    /// Lowers a property's set flag.
    void unset(const std::string& name);

    /// Whether a property was set to another value, or unset, since the
    /// template was read or last written back (`markWritten`): what an
    /// element already in step with the template needs written.
    bool changedSinceWritten() const { return m_changed; }
    void markWritten() { m_changed = false; }

private:
    PropertySlot* slot(const std::string& name) const;

    template <class T, class = void>
    struct Comparable : std::false_type {};
    template <class T>
    struct Comparable<T, std::void_t<decltype(std::declval<const T&>() == std::declval<const T&>())>> : std::true_type {
    };
    // A kept type without a comparison always counts as changed.
    template <class Kept>
    static bool sameValue(const Kept& a, const Kept& b) {
        if constexpr (Comparable<Kept>::value) {
            return a == b;
        } else {
            return false;
        }
    }

    /// A property the template sets, with its slot and its table position:
    /// applying one reads the list, the slot and the definition, nothing else.
    struct SetProperty {
        PropertyDef* def;
        const PropertySlot* slot;  // slots are made with the template and never replaced after
        size_t index;
    };
    /// The properties the template sets, in table order, listed afresh after
    /// an edit: an instantiation applies those without asking every slot.
    const std::vector<SetProperty>& setProperties();

    bool m_changed = false;

    ComponentDef* m_def = nullptr;                       // definitions live for the whole run
    std::vector<std::unique_ptr<PropertySlot>> m_slots;  // by property index
    // Every change of a slot's set flag after the constructor goes through
    // `set` or `unset`, which count it: the list holds while the count is
    // the one it was made at.
    uint64_t m_edits = 0;
    uint64_t m_listedAt = ~uint64_t(0);
    std::vector<SetProperty> m_setProperties;
};

/// The template class of component class C (`CoTemplCoX` is `CoTemplT<CoX>`).
template <class C>
class CoTemplT : public CoTempl {
public:
    explicit CoTemplT(const TiXmlElement* element = nullptr) : CoTempl(C::MyDef::instance(), element) {}
};
