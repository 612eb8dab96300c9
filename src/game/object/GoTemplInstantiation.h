#pragma once
/// `GoTemplInstantiation`: the instantiation engine, which builds (or fills)
/// an object from a template (`GoTempl::instantiate`, `GoTempl::create`).
///
/// One instance applies one template onto one object, in the order of the
/// private steps below: the template's parents are applied onto the same
/// object, then its own components are made, then its nested templates are
/// built onto the object's children, each by an instance of its own that
/// shares the `InstantiationContext`. What an instance pushes onto the
/// context, and the error context naming its template, is popped when the
/// instance ends, however the build ends.
///
/// Parent cycles, a template containing itself and nesting past
/// `InstantiationContext::kMaxNesting` are logged on "error" (once per build)
/// and cut off. Main thread only.

#include "core/EngError.h"
#include "core/RefCounted.h"
#include "object/GoTempl.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class EnvDir;
class GameObject;
class InstantiationContext;

class GoTemplInstantiation {
public:
    /// `GoTempl::instantiate`: builds in the context of the builds in progress
    /// (a start hook's build joins it), or, outside one, in a new context made
    /// current for the build.
    static StrongPtr<GameObject> instantiate(GoTempl& templ, EnvDir* dir, GameObject* parent, bool start,
                                             GameObject* existing, bool setTempl);
    /// `GoTempl::create`: a new child of `parent` (in its directory), started
    /// when asked. A null parent is reported and gives null.
    static StrongPtr<GameObject> create(GoTempl& templ, GameObject* parent, bool start);

    GoTemplInstantiation(InstantiationContext& context, GoTempl& templ);
    ~GoTemplInstantiation();
    GoTemplInstantiation(const GoTemplInstantiation&) = delete;
    GoTemplInstantiation& operator=(const GoTemplInstantiation&) = delete;

    /// Applies the template onto `existing`, or builds a new object, entered
    /// in `dir` and under `parent`; starts it when asked. `setTempl` makes
    /// the template the object's own. Gives `existing` back untouched when the
    /// template may not be applied (a cycle or runaway nesting).
    StrongPtr<GameObject> run(EnvDir* dir, GameObject* parent, bool start, GameObject* existing, bool setTempl);

private:
    // The steps of `run`, in the order they run.
    /// Registers the template as applied onto `existing`; false (after a
    /// report) for a parent cycle or nesting past the limit.
    bool enterApplication(GameObject* existing);
    /// The environment's directory mirroring the template's directory, the
    /// one its relative paths start from; `dir` when there is none.
    EnvDir* ownEnvDir(EnvDir* dir);
    /// `existing`, or a new object; entered by name in `dir` (when the name is
    /// free) and in `parent`.
    StrongPtr<GameObject> takeOrMakeObject(EnvDir* dir, GameObject* parent, GameObject* existing);
    /// Makes the object's named children that are missing, empty, so parents
    /// fill the same ones.
    void makeNamedChildren(GameObject& object, bool setTempl);
    /// Applies every parent template onto the object, in the listed order.
    void applyParentTempls(EnvDir* ownDir, GameObject& object);
    /// Enters the object under the template's name in the directory, unless
    /// the name has an object there already.
    void enterName(EnvDir& dir, GameObject& object);
    /// The parent at the index of the template's parent list as a look-up
    /// from `ownDir` found it last, with the directory it was found in, while
    /// neither the directories nor the templates have changed; else null.
    GoTempl* keptParent(size_t index, EnvDir* ownDir, EnvDir*& foundIn) const;
    /// Looks the parent at the index up (from `ownDir`, else from the
    /// template's directory) and keeps what it finds; a missing one is
    /// reported and gives null.
    GoTempl* findParent(size_t index, EnvDir* ownDir, GameObject& object, EnvDir*& foundIn);
    /// Keeps what the look-up of the parent at the index found.
    void keepParent(size_t index, EnvDir* ownDir, GoTempl* templ, EnvDir* foundIn);
    /// Makes or fills the components of the environment's categories.
    void installComponents(EnvDir* dir, GameObject& object);
    /// The template's own component templates as a build walks them
    /// (`GoTempl::BuildPlan::components`), listed afresh when they have changed.
    const std::vector<GoTempl::BuildPlan::Component>& componentPlan();
    /// `installComponents` from the component template after the tag on, as
    /// the template holds them now: for a build during which they changed.
    void installComponentsAfter(const std::string& tag, uint32_t mask, GameObject& object);
    /// Makes or fills one component, when its class is of the categories of `mask`.
    void installComponent(const GoTempl::BuildPlan::Component& step, uint32_t mask, GameObject& object);
    /// Sets the object's active flag, template (with `setTempl`) and directory.
    void settleObject(GameObject& object, EnvDir* dir, bool setTempl);
    /// Instantiates the nested templates onto the object's children.
    void instantiateChildren(EnvDir* dir, GameObject& object);
    /// Starts the object; what its start hooks build is a build of its own.
    void startObject(GameObject& object);

    /// Logs a cycle, unless the current build has reported one already.
    void reportCycle(const GoTempl& where, const std::string& text);

    InstantiationContext& m_context;
    GoTempl& m_templ;
    LazyErrorContext m_errorContext;
    // The context's sizes when this instance began: what it pops back to.
    size_t m_applying;
    size_t m_dirs;
    size_t m_objects;
};
