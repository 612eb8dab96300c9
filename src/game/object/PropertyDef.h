#pragma once
/// `PropertyDef`: one named property of a component class, and
/// `PropertyDefConcrete`, its typed form holding the setter. A component
/// template keeps one `PropertySlot` per property of its class (the value in
/// its kept form and a "set" flag); the property definition reads, writes and
/// applies that slot, so templates need no code of their own per class.

#include "core/RefCounted.h"
#include "object/PropertyCodec.h"

#include <functional>
#include <memory>
#include <string>
#include <type_traits>

class Component;
class GoTempl;
class PropertyKind;
class TiXmlElement;

/// A template's value of one property.
class PropertySlot {
public:
    virtual ~PropertySlot() = default;
    bool m_set = false;  ///< whether the template sets this property
};

template <class Kept>
class PropertySlotT : public PropertySlot {
public:
    Kept m_value{};
};

class PropertyDef : public RefCounted {
public:
    PropertyDef(const std::string& name) : m_name(name) {}

    int m_index = -1;    ///< position in the class's table, 0 for the first declared
    std::string m_name;  ///< XML element name and table key
    /// What the value names (a template of a kind, one of a list of names):
    /// what an object made from it at play time must have, and what the
    /// game's own data is checked against; null when the property declares
    /// nothing beyond its type. Kinds live for the run.
    const PropertyKind* m_kind = nullptr;

    /// An element describing the value for an XML schema; null in the base.
    virtual std::unique_ptr<TiXmlElement> schemaElement() const;

    /// A new, unset slot of the property's kept type.
    virtual std::unique_ptr<PropertySlot> makeSlot() const;
    /// Decodes the element's value into the slot and raises its flag. Returns
    /// false (the slot still holds the codec's fallback) when the text is malformed.
    virtual bool readSlot(PropertySlot& slot, const TiXmlElement& element) const;
    /// Appends the slot's encoded value to the (emptied) element.
    virtual void writeSlot(const PropertySlot& slot, TiXmlElement& element) const;
    /// Hands the slot's value to the component's setter.
    virtual void applySlot(const PropertySlot& slot, Component& component) const;
    /// What the codec expects, for error messages.
    virtual const char* kindName() const;
    /// Whether a value can be written back to XML; a template leaves the
    /// element of a property that cannot out when it is written.
    virtual bool writable() const { return true; }
    /// Whether the value is a template path, resolved when the template is
    /// instantiated (a setter taking a `GoTempl*`).
    virtual bool namesTemplate() const { return false; }
};

/// A codec of values that have no text form to write back (resources resolved
/// when the template is read) declares `static constexpr bool kWritable = false`.
template <class Codec, class = void>
struct CodecWritable : std::true_type {};
template <class Codec>
struct CodecWritable<Codec, std::void_t<decltype(Codec::kWritable)>> : std::bool_constant<Codec::kWritable> {};

/// How a template keeps a value of type T until instantiation: by default as
/// the value itself. Value types that must be resolved when the template is
/// instantiated (template and object paths) specialise this with the kept
/// form and a `resolve` that turns it into the value.
template <class T>
struct PropertyKept {
    using Type = T;
    static const T& resolve(const T& kept) { return kept; }
};

/// The typed property of value type T on component class C.
template <class T, class C>
class PropertyDefConcrete : public PropertyDef {
public:
    using Kept = typename PropertyKept<T>::Type;
    using Codec = PropertyCodec<Kept>;
    using Setter = std::function<void(C&, const T&)>;

    PropertyDefConcrete(const std::string& name, Setter setter) : PropertyDef(name), m_setter(std::move(setter)) {}

    std::unique_ptr<TiXmlElement> schemaElement() const override { return Codec::schema(); }
    std::unique_ptr<PropertySlot> makeSlot() const override { return std::make_unique<PropertySlotT<Kept>>(); }
    bool readSlot(PropertySlot& slot, const TiXmlElement& element) const override {
        slot.m_set = true;
        return Codec::read(element, value(slot));
    }
    void writeSlot(const PropertySlot& slot, TiXmlElement& element) const override {
        Codec::write(element, value(slot));
    }
    void applySlot(const PropertySlot& slot, Component& component) const override {
        m_setter(static_cast<C&>(component), PropertyKept<T>::resolve(value(slot)));
    }
    const char* kindName() const override { return Codec::kind(); }
    bool writable() const override { return CodecWritable<Codec>::value; }
    bool namesTemplate() const override { return std::is_same<T, GoTempl*>::value; }

    static Kept& value(PropertySlot& slot) { return static_cast<PropertySlotT<Kept>&>(slot).m_value; }
    static const Kept& value(const PropertySlot& slot) { return static_cast<const PropertySlotT<Kept>&>(slot).m_value; }

private:
    Setter m_setter;
};
