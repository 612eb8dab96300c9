#pragma once
/// `GameObject`: a node of the run-time object tree. It has a parent, ordered
/// children that are also reachable by name, components reachable by type name
/// (kept sorted by it: the order in which their hooks run), an active flag and
/// a life state: created, started, dead. What an object does is decided by its
/// components.
///
/// Ownership: a parent owns its children, an object owns its components; the
/// parent pointer and a component's owner are weak. Killing an object does not
/// free it; it goes when its last `StrongPtr` does. Dead children stay in their
/// parent's lists until a walk prunes them, or an addition once the lists have
/// doubled since they were last pruned (so an addition takes constant time,
/// amortised, and the dead kept stay in proportion). Main thread only.

#include "core/RefCounted.h"
#include "object/ComponentInterface.h"
#include "object/ComponentName.h"
#include "object/GoEvent.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class Component;
class Env;
class EnvDir;
class GoTempl;
class TemplDir;

class GameObject : public RefCounted {
public:
    enum State : uint8_t { Created = 0, Started = 1, Dead = 2 };
    /// The components by type name, sorted by it, one entry a name. An object
    /// has few: a flat list is searched and filled without a node for each.
    /// Each name is its shared copy, which the list points to.
    using ComponentList = std::vector<std::pair<ComponentName, StrongPtr<Component>>>;

    GameObject();
    ~GameObject() override;
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    // --- Components ---------------------------------------------------------
    /// The component stored under the type name. When there is none, reports
    /// "Requested missing component %s" through `engError` and returns null.
    Component* co(const std::string& typeName) const;
    /// The component of class C (`co` with C's type name).
    template <class C>
    C* co() const {
        if (Component* found = findByClassName(C::typeKey())) return static_cast<C*>(found);
        return static_cast<C*>(co(C::typeName()));
    }
    /// The component stored under the type name, or null, without reporting.
    Component* findComponent(const std::string& typeName) const;
    /// `findComponent` by the shared name: a comparison of addresses per component.
    Component* findComponent(ComponentName typeName) const;
    /// The component of class C, or null without reporting: for a component
    /// the object may lack (`findComponent` with C's type name).
    template <class C>
    C* find() const {
        // The one place a component is cast from its type name; callers use this or co<C>().
        Component* found = findByClassName(C::typeKey());
        return static_cast<C*>(found);
    }
    bool hasComponent(const std::string& typeName) const;
    bool hasComponent(ComponentName typeName) const;
    /// Stores the component under the type name (releasing any it replaces) and
    /// makes this object its owner.
    void setComponent(const std::string& typeName, Component* component);
    /// `setComponent` by the shared name, which spares looking the name up.
    void setComponent(ComponentName typeName, Component* component);
    const ComponentList& components() const { return m_components; }
    /// The first component, in type-name order, that implements the interface
    /// I (a class that component classes add as a second base), or null. Lets
    /// a lower area reach a component of a higher one by what it does rather
    /// than by its type name.
    template <class I>
    I* findComponentImplementing() const {
        for (const auto& entry : m_components) {
            if (I* found = implementationOf<I>(entry.second.get())) return found;
        }
        return nullptr;
    }

    // --- Tree ---------------------------------------------------------------
    GameObject* getParent() const;
    void setParent(GameObject* parent);
    /// Appends the child and fires the child-added event with it, in constant
    /// time (amortised). The caller sets the child's parent and, for a named
    /// child, `nameChild`.
    void addChild(GameObject* child);
    /// Enters the child in the by-name list under the name, in place of any
    /// child entered under it before.
    void nameChild(const std::string& name, GameObject* child);
    /// Makes room for that many more children, of which `named` are named,
    /// so that adding them does not grow the lists one step at a time.
    void reserveChildren(size_t children, size_t named);
    const std::vector<StrongPtr<GameObject>>& children() const { return m_children; }
    /// The child of that name (alive or not), or null. The place of the last
    /// one found is tried first: the aim of a gun asks for the same child at
    /// every step.
    GameObject* findChild(const std::string& name) const;
    /// The child of that name, else the first match in a depth-first search of
    /// the live children; dead children met on the way are removed.
    GameObject* findDescendant(const std::string& name);
    /// Depth-first in child order: the first live child with the component, else
    /// the first hit inside that child's subtree.
    GameObject* findChildWithComponent(const std::string& typeName);
    /// A shared name (none: matches no component, the dead are still pruned).
    GameObject* findChildWithComponent(ComponentName typeName);
    /// The component of class C of this object, else of the nearest ancestor
    /// that has one; null without a report.
    template <class C>
    C* findAncestor() {
        for (GameObject* object = this; object; object = object->getParent()) {
            if (C* found = object->find<C>()) return found;
        }
        return nullptr;
    }
    /// Appends every live descendant with the component, depth-first, a child
    /// before its own descendants; dead subtrees are skipped.
    void collectDescendantsWithComponent(const std::string& typeName, std::vector<GameObject*>& out);
    /// A shared name (none: matches no component, the dead are still pruned).
    void collectDescendantsWithComponent(ComponentName typeName, std::vector<GameObject*>& out);
    /// Appends every live descendant with a component that implements the
    /// interface I, in the same order.
    template <class I>
    void collectDescendantsImplementing(std::vector<GameObject*>& out) {
        collectDescendantsWhere([](const GameObject& o) { return o.findComponentImplementing<I>() != nullptr; }, out);
    }
    /// Appends every live descendant with a component of class C, in the same
    /// order (a typed look-up, no search of the components by name).
    template <class C>
    void collectDescendantsWith(std::vector<GameObject*>& out) {
        collectDescendantsWhere([](const GameObject& o) { return o.find<C>() != nullptr; }, out);
    }
    /// Follows `findChild` for each "."-separated part; null when one is missing.
    GameObject* findByPath(const std::string& path) const;

    // --- Life ---------------------------------------------------------------
    /// The object's own flag and all its ancestors'. The answer is kept with
    /// the change count it was worked out at, so asking again before the count
    /// moves costs one read of the object instead of a walk up the tree.
    bool isActive() const {
        if (m_activeKeptAt == s_activityChanges) return m_activeKept;
        return workOutActive();
    }
    /// True when the object keeps its answer of `isActive` at the present
    /// change count: that answer then stands until `activityChangeCount` moves.
    bool keepsActiveAnswer() const { return m_activeKeptAt == s_activityChanges; }
    /// `isActive` worked out afresh by walking the parent chain, keeping
    /// nothing: for checks of the kept answers.
    bool isActiveByWalk() const;
    /// When the flag changes, fires the active-changed event (handlers still
    /// see the old flag) and then stores it.
    void setActive(bool active);
    State getState() const { return m_state; }
    bool isDead() const { return m_state == Dead; }
    /// Wires sibling references, places the children, starts the components
    /// phase by phase, starts the children, then post-starts. Once only.
    void start();
    /// Marks the object dead, calls every component's `onKill`, fires the killed
    /// event and kills the children that die with their parent. Once only.
    void kill();
    /// Objects killed so far, in every environment: a list that drops its dead
    /// need look again only when this has changed.
    static uint64_t killCount() { return s_killCount; }
    /// Moved by everything that can change an answer of `isActive`: a flag
    /// set (`setActive`), a parent set (`setParent`), an object destroyed
    /// while inactive by its kept answer (its children's parent then reads
    /// null). An object's kept answer holds while this has not moved.
    /// Changes to objects that no kept answer rests on (one being set up,
    /// say) leave it alone.
    static uint64_t activityChangeCount() { return s_activityChanges; }
    /// Moved by everything that moves `activityChangeCount`, and by the kill
    /// or destruction of an object that has answered `isActive`. While it has
    /// not moved, every object that answered `isActive` at that count is
    /// still live when it was then and still gives that answer. A start
    /// changes nothing of either.
    static uint64_t liveActiveChangeCount() { return s_activityChanges + s_keptLivesEnded; }
    /// Moved by every change to this object's children by name (a naming, a
    /// pruning that drops a dead named child). While it has not moved, each
    /// of its `findChild` answers stands, and the child it names is still
    /// held here.
    uint64_t childNamingCount() const { return m_childNamings; }
    /// Moved by every `setComponent`, the one change to the components. While
    /// it has not moved, each typed look-up's answer stands, and the
    /// component it found is still held here.
    uint32_t componentStoreCount() const { return m_componentStores; }

    /// The environment of the object's directory, or null for an object made outside one.
    Env* getEnv() const;

    /// The template the object was made from. A child made by code without
    /// one takes its parent template's child template of its name (made and
    /// attached when missing); null for a root without a template.
    GoTempl* getTempl();
    /// Makes the template follow the tree: after the parents up to the root
    /// have done the same, an object whose template is not a child of its
    /// parent's template (a piece moved to another parent, a part made from a
    /// library template) takes its parent template's child template of its
    /// name, made and attached when missing, so a write-back lands in its
    /// parent's file. Nothing for a root or an object without a name.
    void refreshTempl();
    /// The template as it is, without making one: for reports, which must not
    /// change the templates.
    GoTempl* templIfSet() const { return m_templ.get(); }
    /// Makes the template the object's own. The object also keeps alive what
    /// the template points into (its outermost template and its directory
    /// tree with the documents), so an object that outlives its environment
    /// can still name its template.
    void setTempl(GoTempl* templ);

    /// The object directory the object was made in (through which it reaches
    /// its environment). Weak: the directory goes with its environment, and
    /// an object held elsewhere past that then has no environment.
    WeakPtr<EnvDir> m_envDir;
    /// When false, killing the parent leaves this object alive.
    bool m_killWithParent = true;

    GoEvent<bool(GameObject*)> m_childAddedEvent;
    GoEvent<bool(bool)> m_activeChangedEvent;
    GoEvent<bool()> m_killedEvent;

private:
    /// `findComponent` for a class's own type name (`ComponentT::typeKey`):
    /// the last few answers are kept by the name, so the typed look-ups of a
    /// hot path skip the search. `setComponent` forgets them.
    Component* findByClassName(ComponentName typeName) const;
    /// `isActive` when the kept answer is stale: walks up to the first
    /// object that decides and keeps the answer in each object on the way.
    bool workOutActive() const;
    void pruneDeadChildren();
    /// The walk of `collectDescendantsWithComponent` with the test as a function.
    void collectDescendantsWhere(bool (*test)(const GameObject& o), std::vector<GameObject*>& out);
    /// Puts each child with a placement at this object's stored transform times
    /// the child's offset, in this object's graphics space. Once, at start,
    /// before any component of this object starts.
    void placeChildren();
    /// Called by every change to this object's flag or parent: moves the
    /// activity count when an answer may rest on them. An answer is only ever
    /// kept with every object it was worked out through keeping one too, so
    /// one that has never kept an answer (a new object being set up) changes
    /// nothing anyone knows.
    void noteActivityChange() const {
        if (m_activeKeptAt != 0) ++s_activityChanges;
    }

    WeakPtr<GameObject> m_parent;
    std::vector<StrongPtr<GameObject>> m_children;
    /// The named children, sorted by name, one entry a name (a ship has
    /// hundreds: looked up by halving).
    std::vector<std::pair<std::string, StrongPtr<GameObject>>> m_childrenByName;
    /// The size of both lists together at which an addition prunes them.
    size_t m_pruneAt = 0;
    ComponentList m_components;
    /// Recent answers of `findByClassName` (null included), by the type name.
    struct ClassLookup {
        ComponentName typeName;
        Component* component = nullptr;
    };
    static constexpr int kClassLookups = 4;
    mutable ClassLookup m_classLookups[kClassLookups];
    /// One past the slot written last (the next is this modulo the count);
    /// 0 while no answer is kept, so a store with none kept skips forgetting.
    mutable unsigned m_nextClassLookup = 0;
    /// Where in `m_childrenByName` `findChild` last found a child. A hint
    /// only, checked against the name: the names are unique, so an entry of
    /// the name asked for is the answer wherever the list has moved since.
    mutable uint32_t m_lastNamedAt = 0;
    uint64_t m_childNamings = 0;  // see childNamingCount
    // Declared in this order so the templates go before the tree they point into.
    StrongPtr<TemplDir> m_templTree;  // the root of m_templ's directory tree, which owns the documents
    StrongPtr<GoTempl> m_templTop;    // m_templ's outermost template, which owns m_templ's outers
    StrongPtr<GoTempl> m_templ;
    // Kept by the environment whose list of started objects holds this one
    // (`Env::addObject`): that environment, the index in its list, and whether
    // one of its tracked lists holds it too. A kill tells that environment
    // where the dead object lies, so a purge need not read every object.
    // Cleared when the list lets the object go or the environment goes.
    friend class Env;
    Env* m_listedIn = nullptr;
    bool m_listTracked = false;
    bool m_destroying = false;  // in the destructor, its children still pointing here
    // See componentStoreCount. In the gap before the life block, so a check
    // of both mostly reads one cache line; it wraps only after 2^32 stores.
    uint32_t m_componentStores = 0;
    // The life and activity fields in one 16-byte block at the very end, where
    // one read gets what the sprite steps ask of every object (and the
    // thinker of an owner whose activity may have changed):
    // on a 16-byte boundary it never straddles two cache lines, which a wider
    // block would for one object in four. The index among them, as a purge
    // reads the life state and writes the index.
    alignas(16) mutable uint64_t m_activeKeptAt = 0;  // the change count `m_activeKept` was worked out at (0: never)
    uint32_t m_listSlot = 0;
    State m_state = Created;
    bool m_active = true;
    mutable bool m_activeKept = true;   // the last answer of isActive
    mutable bool m_activeLent = false;  // an answer kept by a descendant was worked out through this object
    static uint64_t s_killCount;
    static uint64_t s_activityChanges;  // starts at 1, so no kept answer is fresh before it is worked out
    static uint64_t s_keptLivesEnded;   // kills and destructions of objects that had kept an answer
};

/// Holds an object for the length of a scope that runs foreign code (hooks,
/// event handlers), which may drop the last outside reference to it. An object
/// that nobody holds yet is left alone: taking and dropping a reference would free it.
class ObjectKeepAlive {
public:
    explicit ObjectKeepAlive(GameObject* object) : m_held(object && object->refCount() > 0 ? object : nullptr) {}

private:
    StrongPtr<GameObject> m_held;
};

/// True while the object exists and is not dead.
inline bool isLiveObject(const GameObject* object) { return object && !object->isDead(); }

/// Asks the cache for the line of the object's life and kept activity, which
/// lie at its end: for walks over many objects, a few ahead of the one read.
/// A hint only.
inline void prefetchLifeOf(const GameObject* object) {
    __builtin_prefetch(reinterpret_cast<const char*>(object) + sizeof(GameObject) - 1);
}
