#pragma once
/// `Component`: base of every component class. All behaviour of a game object
/// lives in its components; the object calls the hooks below, each empty here.
///
/// The family shape. Every component class CoX is one file pair, CoX.h/.cpp,
/// holding four things (CoPlacement is the model to copy):
///
///   // CoX.h
///   class CoX : public ComponentT<CoX> {          // getDef() and typeName() come from here
///   public:
///       static constexpr const char* className = "CoX";   // gives tag and type name "x"
///       struct MyDef : ComponentDefT<CoX> { MyDef(); };  // definition singleton: MyDef::instance()
///       CoX();                                         // sets every property to its default
///       void setSpeed(float speed);                    // a property with a setter
///       std::string m_label;                           // a property stored as it is
///       float m_range = 10.0f;                         // a property stored when a rule allows it
///   };
///   using CoTemplCoX = CoTemplT<CoX>;                  // its component template
///
///   // CoX.cpp
///   CoX::MyDef::MyDef() {                              // one line per property, in table order
///       property("speed", &CoX::setSpeed);
///       property("label", &CoX::m_label);
///       property("range", &CoX::m_range, kNonNegative); // rules in "object/PropertyRule.h"
///       // componentRef / installHook<A>() / addPhase / m_trackInEnv as the class needs
///   }
///
/// and one line in app/ComponentRegistration.cpp, at the class's place in the list.
/// The helpers live in "object/ComponentFamily.h".
///
/// Reaching siblings and listening to them, from a hook:
///   CoPlacement* p = getOwner()->co<CoPlacement>();   // reports a missing one
///   p->m_transformChangedEvent.subscribe(getOwner(), this, &CoX::onMoved);
/// The subscription lapses by itself when the owner dies or this component goes.

#include "core/RefCounted.h"

#include <cstdint>
#include <string>

class ComponentDef;
class GameObject;
class WoThinker;

class Component : public RefCounted {
public:
    /// The base class's own definition: tag "mponent", empty type name, no
    /// parent, no properties. It makes neither components nor templates.
    struct MyDef;

    Component();
    ~Component() override;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    /// The class's definition singleton (`MyDef::instance`).
    virtual ComponentDef* getDef();
    /// Every think while the owner is active, for components registered as thinkers.
    virtual void update(float dt);
    /// Once per start phase that the definition lists, before the owner's children start.
    virtual void start(int phase);
    /// Once per listed start phase, after the owner's children have started.
    virtual void postStart(int phase);
    /// Once, when the owner is killed, before its killed event fires.
    virtual void onKill();

    /// The object that holds this component; null until it is put on one, and
    /// null again once that object is freed (held weakly, so a component kept
    /// by a list outlives its object safely).
    GameObject* getOwner() const;
    void setOwner(GameObject* owner);
    /// True once the object that held this component has been freed (as
    /// opposed to a component that was never put on an object).
    bool isOwnerGone() const;

    /// Registers the component with the thinker lists of its owner's
    /// environment at the priority (lower runs first), usually from `start`.
    /// A component whose owner has no environment is reported and not registered.
    void addThinker(float priority);
    /// While set, the thinker passes over the component without looking at
    /// its owner: for one with nothing to do each think until something wakes
    /// it (a parked body, say), so that it costs nothing per step. The thinker
    /// sets its entries aside when it meets them idle; clearing the flag puts
    /// them back at their places in the order at once. Cleared when the owner
    /// is killed or the component changes owner, so that the thinker drops it
    /// then as it drops any other.
    void setThinkIdle(bool idle) {
        m_thinkIdle = idle;
        if (!idle && m_parkedIn) wakeThinker();
    }
    bool isThinkIdle() const { return m_thinkIdle; }
    /// The activity count (`GameObject::activityChangeCount`) at which the
    /// thinker last found the owner live and active, or 0. While it equals the
    /// present count, the owner is still live and active: its kill and a new
    /// owner clear it first. An update may so know its owner live without
    /// reading it.
    uint64_t ownerFoundActiveAt() const { return m_ownerActiveAt; }

private:
    friend class GameObject;
    friend class WoThinker;
    void wakeThinker();

    // The idle flag and the owner's known state right after the owner
    // pointer: the thinker reads them for every entry it walks.
    WeakPtr<GameObject> m_owner;
    bool m_hadOwner = false;
    bool m_thinkIdle = false;
    /// Taken off its owner's list by another component of its name: the
    /// owner's kill no longer reaches it, so the thinker keeps no state of
    /// that owner for it. Cleared by `setOwner`.
    bool m_offOwnerList = false;
    /// The activity count (`GameObject::activityChangeCount`) at which the
    /// thinker last found the owner live and active; 0 when it must look at
    /// the owner. While the count stands the owner stays active, and its kill
    /// and `setOwner` clear this: so the thinker need not read the owner,
    /// which lies elsewhere on the heap, at every think.
    uint64_t m_ownerActiveAt = 0;
    /// The first of its entries' slots in `m_parkedIn`, while it has one.
    uint32_t m_parkedSlot = UINT32_MAX;
    /// The thinker holding this component's entries aside while it is idle;
    /// null when none is (cleared by the thinker when it goes first).
    WoThinker* m_parkedIn = nullptr;
};

/// The component's owner object; null for a null component (a typed lookup
/// that found nothing), so `ownerOf(o->findAncestor<CoShip>())` is the ship
/// object or null.
inline GameObject* ownerOf(const Component* component) { return component ? component->getOwner() : nullptr; }
