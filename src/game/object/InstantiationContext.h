#pragma once
/// `InstantiationContext`: the state of the template builds in progress, from
/// the outermost `GoTempl::instantiate` until it returns. The instantiation
/// engine (`GoTemplInstantiation`) pushes and pops the entries and hands the
/// context along its calls: onto the parents it applies, the children it
/// builds and the objects it starts.
///
/// A build is one object tree built from one template. An object's start
/// hooks may build further objects (a spawner's spawn); each is a build of
/// its own as far as cycle reports go, but stays in the same context, so that
/// a cycle through a start hook is still seen and the nesting limit counts
/// every level. Main thread only.

#include <cstddef>
#include <utility>
#include <vector>

class EnvDir;
class GameObject;
class GoTempl;

class InstantiationContext {
public:
    /// Deeper nesting than this can only come from a template that contains
    /// itself (through a child's parent list); real data nests a handful of levels.
    static constexpr size_t kMaxNesting = 64;

    /// The directories the instantiations in progress build in, innermost
    /// last: paths in component templates resolve from the top.
    std::vector<EnvDir*> m_dirs;
    /// The objects they build, innermost last: "self" for paths in component templates.
    std::vector<GameObject*> m_objects;
    /// Which template is being applied onto which object, for every
    /// instantiation in progress: the same pair twice means a parent cycle.
    std::vector<std::pair<const GoTempl*, const GameObject*>> m_applying;
    /// Entries of m_applying below this one belong to builds whose objects are
    /// starting; the current build's entries are from here on.
    size_t m_buildBase = 0;
    /// Whether the current build has reported a cycle: one report per build,
    /// the rest of the build is cut silently.
    bool m_cycleReported = false;

    /// Empties the context for a new outermost build, keeping the room of its lists.
    void reset();
    /// Whether the template is already being applied onto the object.
    bool isApplying(const GoTempl* templ, const GameObject* object) const;
    /// Whether the template is being applied anywhere in the current build.
    bool isBuilding(const GoTempl* templ) const;
    /// The template whose build asked for the one being entered (its parent
    /// list named it), or null at the top of the current build.
    const GoTempl* requester() const;
    /// The directory of the innermost instantiation; null when there is none.
    EnvDir* innermostDir() const { return m_dirs.empty() ? nullptr : m_dirs.back(); }
    /// The object of the innermost instantiation that has one; null when none has.
    GameObject* innermostObject() const { return m_objects.empty() ? nullptr : m_objects.back(); }

    /// The context of the builds in progress; null outside a build.
    ///
    /// The engine hands its context along its own calls, but two kinds of
    /// code run inside a build without a way to be handed it: component
    /// templates resolving their paths (`PropertyKept::resolve`, called from
    /// `CoTempl::instantiate`) against the innermost build, and start hooks
    /// (`Component::start`) that build objects through `GoTempl::instantiate`,
    /// which must join the context to see cycles through them. Both reach it
    /// here, through this one pointer the outermost instantiation sets.
    static InstantiationContext* current();

    /// Makes the context current for the life of the scope.
    class CurrentScope {
    public:
        explicit CurrentScope(InstantiationContext& context);
        ~CurrentScope();
        CurrentScope(const CurrentScope&) = delete;
        CurrentScope& operator=(const CurrentScope&) = delete;

    private:
        InstantiationContext* m_previous;
    };

    /// Starts a build of its own for the life of the scope (an object's start
    /// hooks run in one): the entries so far belong to the enclosing build,
    /// which gets its base and its report flag back afterwards.
    class BuildScope {
    public:
        explicit BuildScope(InstantiationContext& context);
        ~BuildScope();
        BuildScope(const BuildScope&) = delete;
        BuildScope& operator=(const BuildScope&) = delete;

    private:
        InstantiationContext& m_context;
        size_t m_base;
        bool m_reported;
    };
};
