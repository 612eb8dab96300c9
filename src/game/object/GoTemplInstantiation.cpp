/*
 * Builds a game object from a template, or applies a template onto an object already there. One
 * short-lived GoTemplInstantiation stands for one application of one template: parents recurse
 * through run() onto the same object, nested children through run() onto objects of their own. All
 * of them share one InstantiationContext, whose lists grow as the runs go deeper and are cut back
 * by the destructor. The order of steps in run() is what lets a template override its parents.
 * Answers that repeat from build to build stay in the template's BuildPlan, checked against change
 * counters.
 */
#include "object/GoTemplInstantiation.h"

#include "core/FormatString.h"
#include "object/CoTempl.h"
#include "object/Component.h"
#include "object/ComponentDef.h"
#include "object/Env.h"
#include "object/EnvDir.h"
#include "object/GameObject.h"
#include "object/GoTempl.h"
#include "object/InstantiationContext.h"
#include "object/ObjectPath.h"
#include "object/TemplDir.h"
#include "object/TemplLookupScope.h"
#include "object/TemplNotFoundException.h"
#include "object/contracts/Services.h"

namespace {

// A component template under its tag as a build walks it; false for one
// without a class, which makes nothing.
bool buildStepOf(const std::string& tag, CoTempl& coTempl, GoTempl::BuildPlan::Component& step) {
    // The definition the template was made by: the registry's for its tag.
    ComponentDef* def = coTempl.getDef();
    if (!def) return false;
    step = GoTempl::BuildPlan::Component{&tag, ComponentName::of(tag), &coTempl, def, coTempl.isSubstitutable()};
    return true;
}

// Made only when an error shows it: most builds report nothing.
std::string describeLoading(const void* templ) {
    const GoTempl& t = *static_cast<const GoTempl*>(templ);
    return formatString("Loading GoTempl %s : (%s)\n", t.getPath(), t.sourceLocation());
}

}  // namespace

StrongPtr<GameObject> GoTemplInstantiation::instantiate(GoTempl& templ, EnvDir* dir, GameObject* parent, bool start,
                                                        GameObject* existing, bool setTempl) {
    // A call made from inside a build, for instance by a setter or hook, joins the context in use,
    // so the cycle and nesting checks see the enclosing applications too.
    if (InstantiationContext* context = InstantiationContext::current()) {
        return GoTemplInstantiation(*context, templ).run(dir, parent, start, existing, setTempl);
    }
    // Outside a build no context is in use: one kept for the thread serves
    // every build, its lists keeping their room from one build to the next.
    thread_local InstantiationContext spare;
    spare.reset();
    // Makes the context current for the whole build, so calls nested in it take the branch above
    // and do not reset lists in use.
    InstantiationContext::CurrentScope scope(spare);
    return GoTemplInstantiation(spare, templ).run(dir, parent, start, existing, setTempl);
}

StrongPtr<GameObject> GoTemplInstantiation::create(GoTempl& templ, GameObject* parent, bool start) {
    if (!parent) {
        engError("GoTempl cannot create with Null parentGo");
        return nullptr;
    }
    return instantiate(templ, parent->m_envDir.get(), parent, start, nullptr, true);
}

GoTemplInstantiation::GoTemplInstantiation(InstantiationContext& context, GoTempl& templ)
    : m_context(context),
      m_templ(templ),
      m_errorContext(&describeLoading, &templ),
      m_applying(context.m_applying.size()),
      m_dirs(context.m_dirs.size()),
      m_objects(context.m_objects.size()) {}

// Cuts the lists back to their sizes at construction, whichever way run() was left. This also lets
// a parent be applied twice in turn: with D inheriting B and C, and both inheriting A, the entry
// of A is gone once B is done, so A under C is no cycle.
GoTemplInstantiation::~GoTemplInstantiation() {
    while (m_context.m_applying.size() > m_applying) m_context.m_applying.pop_back();
    while (m_context.m_objects.size() > m_objects) m_context.m_objects.pop_back();
    while (m_context.m_dirs.size() > m_dirs) m_context.m_dirs.pop_back();
    if (m_context.m_applying.size() <= m_context.m_buildBase) m_context.m_cycleReported = false;
}

StrongPtr<GameObject> GoTemplInstantiation::run(EnvDir* dir, GameObject* parent, bool start, GameObject* existing,
                                                bool setTempl) {
    // A refused application leaves an existing object as it stands and gives null where a new one
    // was wanted; instantiateChildren skips that null.
    if (!enterApplication(existing)) return existing;
    EnvDir* ownDir = ownEnvDir(dir);
    m_context.m_dirs.push_back(ownDir);
    StrongPtr<GameObject> object = takeOrMakeObject(dir, parent, existing);
    makeNamedChildren(*object, setTempl);
    m_context.m_objects.push_back(object.get());
    applyParentTempls(ownDir, *object);
    installComponents(dir, *object);
    settleObject(*object, dir, setTempl);
    instantiateChildren(dir, *object);
    // Comes last, when components and children are in place. The runs for parents and children
    // pass `start` as false, so they never reach this on a half-built object.
    if (start) startObject(*object);
    return object;
}

bool GoTemplInstantiation::enterApplication(GameObject* existing) {
    const GoTempl* requester = m_context.requester();
    const GoTempl& where = requester ? *requester : m_templ;
    // Applying a template onto an object it is already being applied onto can
    // only mean a parent cycle (A inherits B inherits A).
    if (existing && m_context.isApplying(&m_templ, existing)) {
        reportCycle(where, formatString("GoTempl %s inherits from itself", m_templ.getPath()));
        return false;
    }
    // Applying it again inside its own build, onto another object, means it
    // contains itself (a nested template inheriting from its outer one):
    // every copy would hold further copies, without end.
    if (m_context.isBuilding(&m_templ)) {
        reportCycle(where, formatString("GoTempl %s contains itself", m_templ.getPath()));
        return false;
    }
    // The size is tested before this application is added: with a limit of 10, the eleventh would
    // still run and the twelfth be refused.
    if (m_context.m_applying.size() > InstantiationContext::kMaxNesting) {
        reportCycle(where, formatString("GoTempl %s nests more than %d levels deep", m_templ.getPath(),
                                        int(InstantiationContext::kMaxNesting)));
        return false;
    }
    // A new object has no address yet, so takeOrMakeObject adds its entry. Either way an
    // application has one entry before any parent or child runs.
    if (existing) m_context.m_applying.emplace_back(&m_templ, existing);
    return true;
}

// Parent paths are looked up from the template's own directory, which need not be `dir`, where the
// object goes. Without an environment or a template directory `dir` serves for both. Null means
// the search found nothing; findParent then asks the TemplDir instead.
EnvDir* GoTemplInstantiation::ownEnvDir(EnvDir* dir) {
    Env* env = dir ? dir->m_env : nullptr;
    if (!env || !m_templ.m_dir) return dir;
    EnvDir* root = env->m_rootDir.get();
    const std::string& path = m_templ.m_dir->m_templPath;
    GoTempl::BuildPlan& plan = m_templ.m_buildPlan;
    if (plan.ownDirAt == EnvDir::layoutChangeCount() && plan.ownDirRoot == root && plan.ownDirPath == path)
        return plan.ownDir;
    EnvDir* found = root->findDir(path);
    // Kept only once the walk is over: it may have made directories, moving the count.
    if (found) {
        plan.ownDirRoot = root;
        plan.ownDirPath = path;
        plan.ownDir = found;
        plan.ownDirAt = EnvDir::layoutChangeCount();
    }
    return found;
}

void GoTemplInstantiation::enterName(EnvDir& dir, GameObject& object) {
    const std::string& name = m_templ.m_name;
    GoTempl::BuildPlan& plan = m_templ.m_buildPlan;
    // While both counters, the directory and the name are unchanged, the name is taken as still
    // entered, so building one template many times in a directory searches the map once.
    if (plan.namedAt == EnvDir::layoutChangeCount() && plan.namedForgottenAt == EnvDir::forgottenNameCount() &&
        plan.namedIn == &dir && plan.named == name)
        return;
    // One search serves both the test and the insertion. A name already held keeps its object: a
    // second "door" built in the directory leaves the first one under that name.
    auto place = dir.m_objects.lower_bound(name);
    if (place == dir.m_objects.end() || place->first != name) dir.m_objects.emplace_hint(place, name, &object);
    plan.namedIn = &dir;
    plan.named = name;
    plan.namedAt = EnvDir::layoutChangeCount();
    plan.namedForgottenAt = EnvDir::forgottenNameCount();
}

StrongPtr<GameObject> GoTemplInstantiation::takeOrMakeObject(EnvDir* dir, GameObject* parent, GameObject* existing) {
    StrongPtr<GameObject> object = existing ? StrongPtr<GameObject>(existing) : StrongPtr<GameObject>(new GameObject);
    if (!existing) m_context.m_applying.emplace_back(&m_templ, object.get());
    const std::string& name = m_templ.m_name;
    if (dir && !name.empty()) enterName(*dir, *object);
    // A parent's run finds the deriving template already set and leaves it; findParent passes that
    // template on as the context for paths such as "self".
    if (!object->getTempl()) object->setTempl(&m_templ);
    if (parent) {
        object->setParent(parent);
        parent->addChild(object.get());
        if (!name.empty()) parent->nameChild(name, object.get());
    }
    return object;
}

void GoTemplInstantiation::makeNamedChildren(GameObject& object, bool setTempl) {
    // Named children exist before the parents are applied, so a parent's
    // child template of the same name fills the same object.
    if (object.children().empty()) {
        // A new object: its lists get room for all the template's children at
        // once, rather than growing step by step as each is added.
        size_t named = 0, children = 0;
        for (const auto& child : m_templ.m_children) {
            if (!child->isInstantiable() || !child->m_element) continue;
            ++children;
            if (!child->m_name.empty()) ++named;
        }
        if (children > 1) object.reserveChildren(children, named);
    }
    for (const auto& child : m_templ.m_children) {
        if (!child->isInstantiable() || !child->m_element || child->m_name.empty()) continue;
        GameObject* existingChild = object.findChild(child->m_name);
        if (!existingChild) {
            StrongPtr<GameObject> made(new GameObject);
            made->setTempl(child.get());
            made->setParent(&object);
            object.addChild(made.get());
            object.nameChild(child->m_name, made.get());
        } else if (setTempl) {
            // Say A inherits B and both have a child "arm". A's run makes the arm with A's nested
            // template; B's run has `setTempl` false, finds the arm and leaves its template alone.
            existingChild->setTempl(child.get());
        }
    }
}

void GoTemplInstantiation::applyParentTempls(EnvDir* ownDir, GameObject& object) {
    // All parents go onto the same object in turn, so the last named wins: where "/a" and "/b" set
    // the same property, "/a /b" leaves the value from "/b".
    for (size_t i = 0; i < m_templ.m_parentNames.size(); ++i) {
        EnvDir* foundIn = nullptr;
        GoTempl* parentTempl = keptParent(i, ownDir, foundIn);
        if (!parentTempl) parentTempl = findParent(i, ownDir, object, foundIn);
        if (!parentTempl) continue;
        GoTemplInstantiation(m_context, *parentTempl).run(foundIn ? foundIn : ownDir, nullptr, false, &object, false);
    }
}

// A parent that cannot be found, whether shown by the exception or by null, is reported and left
// out while the build goes on. Nothing is kept for it, so the next build looks again.
GoTempl* GoTemplInstantiation::findParent(size_t index, EnvDir* ownDir, GameObject& object, EnvDir*& foundIn) {
    const std::string& parentName = m_templ.m_parentNames[index];
    GoTempl* context = object.getTempl();
    GoTempl* parentTempl = nullptr;
    try {
        if (ownDir) {
            parentTempl = TemplLookupScope::findTempl(*ownDir, parentName, &foundIn, context);
        } else if (m_templ.m_dir) {
            parentTempl = m_templ.m_dir->findTempl(parentName, context);
        }
    } catch (const TemplNotFoundException& e) {
        if (GoTempl::isGeneratedArtPath(parentName)) {
            m_templ.reportMissingArtParent(parentName);
        } else {
            reportTemplNotFound(e);
        }
        return nullptr;
    }
    if (!parentTempl) {
        if (GoTempl::isGeneratedArtPath(parentName)) {
            m_templ.reportMissingArtParent(parentName);
        } else {
            engError(formatString("Parent templ %s not found", parentName));
        }
        return nullptr;
    }
    if (ownDir) keepParent(index, ownDir, parentTempl, foundIn);
    return parentTempl;
}

// Null means that the parent must be looked up again, not that there is none. The path text is
// compared as well as the counters, because the names in `m_parentNames` may have changed since.
GoTempl* GoTemplInstantiation::keptParent(size_t index, EnvDir* ownDir, EnvDir*& foundIn) const {
    const std::vector<GoTempl::BuildPlan::Parent>& kept = m_templ.m_buildPlan.parents;
    if (!ownDir || index >= kept.size()) return nullptr;
    const GoTempl::BuildPlan::Parent& parent = kept[index];
    if (!parent.templ || parent.from != ownDir || parent.dirsAt != EnvDir::layoutChangeCount() ||
        parent.templsAt != TemplDir::layoutChangeCount() || parent.name != m_templ.m_parentNames[index])
        return nullptr;
    foundIn = parent.foundIn;
    return parent.templ;
}

void GoTemplInstantiation::keepParent(size_t index, EnvDir* ownDir, GoTempl* templ, EnvDir* foundIn) {
    std::vector<GoTempl::BuildPlan::Parent>& kept = m_templ.m_buildPlan.parents;
    if (kept.size() <= index) kept.resize(index + 1);
    GoTempl::BuildPlan::Parent& parent = kept[index];
    const std::string& name = m_templ.m_parentNames[index];
    // A path from "self" or "parent" names another template for each object.
    const bool keep = !ObjectPath::textNamesFromContext(name);
    // The counters are read after the lookup, so a change made during the search does not void the
    // entry. A path from "self" is stored with a null template, which keptParent turns down, so it
    // is resolved for each object.
    parent = GoTempl::BuildPlan::Parent{
        name, ownDir, keep ? templ : nullptr, foundIn, EnvDir::layoutChangeCount(), TemplDir::layoutChangeCount()};
}

const std::vector<GoTempl::BuildPlan::Component>& GoTemplInstantiation::componentPlan() {
    GoTempl::BuildPlan& plan = m_templ.m_buildPlan;
    // With no edits yet the count is 0 and this gives 1, which differs from the 0 of a plan never
    // listed; an empty plan is thus listed once too.
    const uint64_t at = m_templ.coTemplEdits() + 1;
    if (plan.componentsAt == at) return plan.components;
    plan.components.clear();
    GoTempl::BuildPlan::Component step;
    for (const auto& entry : m_templ.coTempls()) {
        if (buildStepOf(entry.first, *entry.second, step)) plan.components.push_back(step);
    }
    plan.componentsAt = at;
    return plan.components;
}

void GoTemplInstantiation::installComponents(EnvDir* dir, GameObject& object) {
    Env* env = dir ? dir->m_env : nullptr;
    const uint32_t mask = env ? env->m_categoryMask : categoryBit("default");
    const std::vector<GoTempl::BuildPlan::Component>& plan = componentPlan();
    const uint64_t edits = m_templ.coTemplEdits();
    for (size_t i = 0; i < plan.size(); ++i) {
        // A setter or hook may add or take out component templates of this
        // one, and a build inside it list them again: the rest is then made
        // from the map as it is, as though the build had walked it all along.
        const GoTempl::BuildPlan::Component step = plan[i];
        installComponent(step, mask, object);
        if (m_templ.coTemplEdits() != edits) {
            installComponentsAfter(*step.tag, mask, object);
            return;
        }
    }
}

void GoTemplInstantiation::installComponentsAfter(const std::string& tag, uint32_t mask, GameObject& object) {
    const auto& coTempls = m_templ.coTempls();
    GoTempl::BuildPlan::Component step;
    // Goes on behind the tag just made, in tag order. If the map held b and d, and making b added
    // a and c, then c and d are made here but a is not.
    for (auto it = coTempls.upper_bound(tag); it != coTempls.end(); ++it) {
        if (buildStepOf(it->first, *it->second, step)) installComponent(step, mask, object);
    }
}

void GoTemplInstantiation::installComponent(const GoTempl::BuildPlan::Component& step, uint32_t mask,
                                            GameObject& object) {
    // One shared bit is enough: a definition with bits 0110 is made under mask 0100 and left out
    // under mask 1000.
    if (!(step.def->m_categoryMask & mask)) return;
    if (step.substitutable && services().substituteComponent(m_templ, object)) return;
    // Passes in the component already under this name, such as one from a parent's run, or null;
    // this is how a template overrides its parents property by property.
    StrongPtr<Component> component = step.templ->instantiate(object.findComponent(step.name));
    if (!component) return;
    object.setComponent(step.name, component.get());
    // Hooks run for each application, so a component given by both a parent and the template
    // itself has them run twice on the same object.
    step.def->runInstallHooks(object, *component);
}

// Runs after the parents, whose own runs wrote their active flag and directory into the same
// object. The deriving template writes last, so its values stay.
void GoTemplInstantiation::settleObject(GameObject& object, EnvDir* dir, bool setTempl) {
    object.setActive(m_templ.m_startsActive);
    if (setTempl) object.setTempl(&m_templ);
    object.m_envDir = dir;
}

void GoTemplInstantiation::instantiateChildren(EnvDir* dir, GameObject& object) {
    for (const auto& child : m_templ.m_children) {
        if (!child->isInstantiable() || !child->m_element) continue;
        // A named child normally exists by now, made by makeNamedChildren and perhaps filled by a
        // parent's child of that name; this run fills it on top.
        GameObject* existingChild = child->m_name.empty() ? nullptr : object.findChild(child->m_name);
        StrongPtr<GameObject> made =
            GoTemplInstantiation(m_context, *child).run(dir, nullptr, false, existingChild, false);
        if (!made) continue;
        made->setParent(&object);
        // Children found by name were added when they were made, so only the new ones are added
        // here.
        if (!existingChild) object.addChild(made.get());
    }
}

void GoTemplInstantiation::startObject(GameObject& object) {
    InstantiationContext::BuildScope build(m_context);
    object.start();
}

void GoTemplInstantiation::reportCycle(const GoTempl& where, const std::string& text) {
    // A template nested in itself at two places would otherwise be logged for both. The destructor
    // clears the flag when the build's outermost application ends.
    if (m_context.m_cycleReported) return;
    m_context.m_cycleReported = true;
    where.logCycle(text);
}
