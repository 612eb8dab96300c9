#pragma once
/// The helpers every component class is built from, so that a class states only
/// what is its own: its name, its properties and its hooks. The shape of a
/// class is described in "object/Component.h".

#include "object/CoTempl.h"
#include "object/Component.h"
#include "object/ComponentDef.h"
#include "object/GameObject.h"
#include "object/PropertyDef.h"
#include "object/PropertyKind.h"
#include "object/PropertyRule.h"

#include <type_traits>

struct Component::MyDef : ComponentDef {
    MyDef();
    static MyDef* instance();
    StrongPtr<Component> createComponent() override;
};

/// Base of component class C (which derives from `ComponentT<C>`, or from
/// `ComponentT<C, Base>` to extend another component class). Supplies
/// `getDef` and the class's type-name constant.
template <class C, class Base = Component>
class ComponentT : public Base {
public:
    ComponentDef* getDef() override { return C::MyDef::instance(); }
    /// The key of C in an object's component list: its tag name, as the
    /// run's shared copy (so look-ups by class compare addresses).
    static ComponentName typeKey() {
        static const ComponentName s = ComponentName::of(componentName(C::className));
        return s;
    }
    /// The text of `typeKey`: one string for the whole run.
    static const std::string& typeName() { return typeKey().text(); }
};

/// Base of `C::MyDef`. Its constructor does what every definition does first —
/// tag and type name from `C::className`, the base definition as parent,
/// registration under the tag — and the derived constructor then lists the
/// properties with `property`, in table order.
template <class C>
class ComponentDefT : public ComponentDef {
public:
    /// The class's definition, made on the first call and kept until exit.
    static typename C::MyDef* instance() {
        static const StrongPtr<typename C::MyDef> s(new typename C::MyDef);
        return s.get();
    }
    StrongPtr<Component> createComponent() override { return StrongPtr<Component>(new C); }
    StrongPtr<CoTempl> createTemplate(const TiXmlElement* element) override {
        return StrongPtr<CoTempl>(new CoTemplT<C>(element));
    }

protected:
    ComponentDefT() {
        m_tagName = C::typeName();
        m_typeName = C::typeName();
        m_typeKey = C::typeKey();
        m_parent = Component::MyDef::instance();
        registerDef(this);
    }

    /// A property set through a member function taking the value (by value or
    /// by const reference).
    template <class Arg, class Owner>
    void property(const char* name, void (Owner::*setter)(Arg)) {
        static_assert(std::is_base_of<Owner, C>::value, "setter of another class");
        using T = std::decay_t<Arg>;
        addProperty(new PropertyDefConcrete<T, C>(name, [setter](C& c, const T& v) { (c.*setter)(v); }));
    }
    /// A property set through a member function whose value names a thing
    /// of the kind (a template that makes what the class needs of it).
    template <class Arg, class Owner>
    void property(const char* name, void (Owner::*setter)(Arg), const PropertyKind& kind) {
        property(name, setter);
        propertiesInOrder().back()->m_kind = &kind;
    }
    /// A property that is stored as it is, with nothing else to do.
    template <class T, class Owner>
    void property(const char* name, T Owner::*member) {
        static_assert(std::is_base_of<Owner, C>::value, "member of another class");
        addProperty(new PropertyDefConcrete<T, C>(name, [member](C& c, const T& v) { c.*member = v; }));
    }
    /// A property stored as it is whose value names a thing of the kind (one
    /// of a list of names).
    template <class T, class Owner>
    void property(const char* name, T Owner::*member, const PropertyKind& kind) {
        property(name, member);
        propertiesInOrder().back()->m_kind = &kind;
    }
    /// A property that is stored as it is when the rule accepts the value; a
    /// refused value is reported and the member keeps what it held.
    template <class T, class Owner>
    void property(const char* name, T Owner::*member, const PropertyRule& rule) {
        static_assert(std::is_base_of<Owner, C>::value, "member of another class");
        const std::string propertyName = name;
        addProperty(new PropertyDefConcrete<T, C>(name, [member, rule, propertyName](C& c, const T& v) {
            setChecked(c.*member, v, rule, C::typeName(), propertyName);
        }));
    }
    /// A sibling of class R that the object writes into the member when it starts.
    template <class R, class Owner>
    void componentRef(R* Owner::*member) {
        ComponentRef ref;
        ref.typeKey = &R::typeKey;
        ref.assign = [member](Component& self, Component* sibling) {
            static_cast<C&>(self).*member = static_cast<R*>(sibling);
        };
        m_componentRefs.push_back(std::move(ref));
    }
    /// Makes sure every object with a C also has an A, and hands the new C to it.
    template <class A>
    void installHook();
};

/// Installed on the definition of B: gives the object an A (with its
/// constructor defaults) when it has none, then hands the new B to the A
/// through `A::setSource`.
template <class A, class B>
class InstallCoImplConcrete : public InstallCoImpl {
public:
    void install(GameObject& object, Component& newComponent) override {
        A* a = object.find<A>();
        if (!a) {
            StrongPtr<Component> made = A::MyDef::instance()->createComponent();
            object.setComponent(A::typeKey(), made.get());
            a = static_cast<A*>(made.get());
        }
        a->setSource(static_cast<B*>(&newComponent));
    }
};

template <class C>
template <class A>
void ComponentDefT<C>::installHook() {
    m_installHooks.push_back(std::make_unique<InstallCoImplConcrete<A, C>>());
}
