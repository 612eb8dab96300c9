#pragma once
/// An environment: one live world of objects. It owns the world services (the
/// thinker lists, and through `EnvWorld` the physics world and the graphics
/// spaces by name, each made on first use), the tree of
/// object directories mirroring the template tree it was built on, the list
/// of every started object, per-class lists of tracked objects, the category
/// mask that decides which components its objects get, and its clock. The
/// frame loop thinks, steps and draws the current one (`g_currentEnv`).
/// Main thread only.

#include "core/RefCounted.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class Component;
class ComponentDef;
class EnvDir;
class GameObject;
class GoTempl;
class EnvWorld;
class TemplDir;
class WoThinker;

/// A list of objects (the tracked objects of one component class).
class CoGoList : public RefCounted {
public:
    std::vector<StrongPtr<GameObject>> m_objects;
};

class Env : public RefCounted {
public:
    /// A world on the template tree (null: an empty tree bound to no folder).
    explicit Env(TemplDir* templDir = nullptr);
    ~Env() override;
    Env(const Env&) = delete;
    Env& operator=(const Env&) = delete;

    /// Makes a world of some kind for an environment.
    using WorldMaker = StrongPtr<EnvWorld> (*)(Env& env);
    /// Says how worlds of a kind are made: "physics" for the physics world,
    /// "space" for every graphics space. Once per run, before the first
    /// environment asks for one; a second call replaces the maker.
    static void registerWorldKind(const std::string& kind, WorldMaker make);
    /// The environment's world of that kind, made on first use. Null for a
    /// kind nobody registered (a programming error).
    EnvWorld* getWorld(const std::string& kind);
    /// The graphics space of that name, made on first use by the "space" maker.
    EnvWorld* getSpace(const std::string& name);

    /// Runs every registered thinker with the step length in seconds, then
    /// drops the dead objects.
    void think(float dt);
    /// Steps every world by dt seconds, in the order they were made.
    void stepWorlds(float dt);
    WoThinker* getThinker() const { return m_thinker.get(); }

    /// An object by path from the root directory, made from its template when
    /// missing (see `EnvDir::findGo`).
    GameObject* findGo(const std::string& path);
    /// A template by path from the root directory; a missing directory in the
    /// path is reported and gives null.
    GoTempl* findTempl(const std::string& path);
    /// The object directory at the path, made when missing.
    EnvDir* findDir(const std::string& path);
    /// The template directory at the path (reported and null when missing).
    TemplDir* findTemplDir(const std::string& path);

    /// Appends a started object (called by `GameObject::start`, once per
    /// object; an object is listed in one environment only).
    void addObject(GameObject* object);
    /// Tells the environment that a listed object has died (called by
    /// `GameObject::kill` as the object turns dead, before any hook runs).
    void noteKilled(const GameObject& object);
    /// Erases the dead objects, from the list of every started object and
    /// from every tracked list, keeping the order of the others. Reads only
    /// the objects from the first that died since the last purge onward, and
    /// the tracked lists only when a tracked object has died.
    void purgeDeadObjects();
    /// Kills every live object (with the children that die with it), erases
    /// the dead, then clears the worlds (`EnvWorld::clear`), so nothing of the
    /// world holds the killed objects any longer.
    void destroyAllObjects();
    /// True while `destroyAllObjects` runs: every object dies before it
    /// returns, with no step between, and the worlds are cleared after, so
    /// work that only readies the world for a next step may be left out.
    bool isTearingDown() const { return m_tearingDown; }
    /// Appends the object to the definition's tracked list. The object is one
    /// this environment lists (called by `GameObject::start`).
    void trackObject(ComponentDef* def, GameObject* object);
    /// The definition's tracked objects, dead ones erased first.
    const std::vector<StrongPtr<GameObject>>& objectsWithDef(ComponentDef* def);
    /// The first of those, or null.
    GameObject* firstObjectWithDef(ComponentDef* def);
    /// The tracked objects of the class registered under the type name; empty
    /// for an unregistered name.
    const std::vector<StrongPtr<GameObject>>& objectsWithComponent(const std::string& typeName);
    /// The first of those, or null.
    GameObject* firstObjectWithComponent(const std::string& typeName);
    /// `objectsWithComponent` for the class C, through its definition rather
    /// than a search by name: for a question asked at every step.
    template <class C>
    const std::vector<StrongPtr<GameObject>>& objectsWith() {
        return objectsWithDef(C::MyDef::instance());
    }
    /// The component of class T of the first live tracked object that has
    /// one, or null without a report: the typed way to ask a level for the
    /// one object of a kind (its camera, its director).
    template <class T>
    T* first() {
        return static_cast<T*>(firstComponentOfClass(T::typeName()));
    }
    /// The first live tracked object of the tracked class whose component
    /// implements the interface I (a second base of component classes), or
    /// null. Should several tracked classes implement it, the one first by
    /// type name counts. Lets a lower area find a higher area's object by what
    /// its component does rather than by its type name.
    template <class I>
    GameObject* firstTrackedObjectImplementing() {
        return firstTrackedObjectOfClassWhere([](Component& c) { return dynamic_cast<I*>(&c) != nullptr; });
    }
    /// That object's component implementing I, or null: the typed way for a
    /// lower area to ask a level for the one object of a higher area that
    /// keeps its contract (the director, the camera). The caller's file knows
    /// `Component` whole.
    template <class I>
    I* firstImplementing() {
        return static_cast<I*>(firstImplementationWhere([](Component& c) { return dynamic_cast<I*>(&c) != nullptr; },
                                                        [](Component& c) -> void* { return dynamic_cast<I*>(&c); }));
    }
    /// The live tracked objects, in their list's order, of that same class
    /// (the one `firstTrackedObjectImplementing` takes from); empty when none.
    template <class I>
    const std::vector<StrongPtr<GameObject>>& trackedObjectsImplementing() {
        return trackedObjectsOfClassWhere([](Component& c) { return dynamic_cast<I*>(&c) != nullptr; });
    }

    /// Sets the clock back to 0 (when a level starts).
    void resetTime() { m_time = 0.0f; }

    std::map<std::string, StrongPtr<EnvWorld>> m_layers;          ///< graphics spaces by name
    StrongPtr<EnvDir> m_rootDir;                                  ///< the root object directory
    StrongPtr<TemplDir> m_templDir;                               ///< the template tree
    std::map<ComponentDef*, StrongPtr<CoGoList>> m_objectsByDef;  ///< tracked objects per class
    /// Every started object, in start order. Read only outside the
    /// environment: each object keeps its index in it.
    std::vector<StrongPtr<GameObject>> m_objects;
    uint32_t m_categoryMask;  ///< components are made only when their mask shares a bit
    float m_time = 0.0f;      ///< seconds of simulation; the frame loop adds each sub-step

private:
    bool m_tearingDown = false;
    /// No object of `m_objects` below this index is dead: a purge compacts the
    /// list from here. Kills between purges are mostly of recent objects
    /// (bullets, effects) near the end; SIZE_MAX when none died.
    size_t m_firstDeadSlot = SIZE_MAX;
    /// A tracked object died since the tracked lists were last cleared of
    /// their dead; while false, they hold none.
    bool m_trackedDied = false;
    /// Trackings into a list that held no live object (or may have held
    /// none): only these can give a class its first live object.
    uint64_t m_classesGainingLife = 0;
    /// The answer last worked out for one test (by `firstImplementationWhere`
    /// or `firstTrackedObjectOfClassWhere`). Lists
    /// lose only dead objects, and gain objects at their end, so while no class
    /// gained its first live object since, it still holds while its object
    /// lives and keeps that component (or, when it was none, outright).
    struct ImplementingAnswer {
        bool (*test)(Component& sample) = nullptr;
        uint64_t classesGainingLife = 0;
        WeakPtr<GameObject> object;
        ComponentDef* def = nullptr;
        Component* component = nullptr;
        /// The component cast to the interface, kept with it: a cast across
        /// to a second base searches the class's bases at every ask.
        void* implementation = nullptr;
    };
    std::vector<ImplementingAnswer> m_implementingAnswers;
    /// The answer for the test, kept or worked out anew; `cast` (may be null
    /// when only the object is asked for) fills its implementation.
    const ImplementingAnswer& implementingAnswer(bool (*test)(Component& sample), void* (*cast)(Component& sample));
    /// `first<T>` by the class's type name.
    Component* firstComponentOfClass(const std::string& typeName);
    /// `firstTrackedObjectImplementing` with the interface test as a
    /// function, asked of one component of each tracked class. Asked at
    /// every piece's death: the answer is kept as `firstImplementing`'s is.
    GameObject* firstTrackedObjectOfClassWhere(bool (*test)(Component& sample));
    /// `firstImplementing` with the interface test and the cast to the
    /// interface (null when the component lacks it) as functions.
    void* firstImplementationWhere(bool (*test)(Component& sample), void* (*cast)(Component& sample));
    /// `trackedObjectsImplementing` with the interface test as a function.
    const std::vector<StrongPtr<GameObject>>& trackedObjectsOfClassWhere(bool (*test)(Component& sample));
    /// The tracked class with live objects that passes the test, first by type name; null when none.
    ComponentDef* trackedClassWhere(bool (*test)(Component& sample));

    StrongPtr<WoThinker> m_thinker;
    /// Worlds other than spaces, by kind, and every world in the order made.
    std::map<std::string, StrongPtr<EnvWorld>> m_worlds;
    std::vector<EnvWorld*> m_worldOrder;
};

/// The environment the frame loop steps and draws; the game flow sets it.
extern StrongPtr<Env> g_currentEnv;
