#include "GameObject.h"

#include "core/EngError.h"
#include "core/FormatString.h"
#include "core/SmallList.h"
#include "object/CoPlacement.h"
#include "object/Component.h"
#include "object/ComponentDef.h"
#include "object/Env.h"
#include "object/EnvDir.h"
#include "object/GoTempl.h"
#include "object/TemplDir.h"

#include <algorithm>
#include <cassert>

namespace {
// The room an object's components get at the first: most made from templates
// have no more.
constexpr size_t kFewComponents = 8;

// The children as they are when a start or a kill walks them: the children's
// own hooks run in between. Most objects have a few.
using HeldChildren = SmallList<StrongPtr<GameObject>, 4>;

// A component as a start walks it: its definition and the start phases
// (0..9) it lists, one bit each, asked once instead of at every phase.
struct Starting {
    StrongPtr<Component> component;
    ComponentDef* def;
    unsigned phases;
};
using StartingList = SmallList<Starting, kFewComponents>;
void listStarting(const GameObject::ComponentList& components, StartingList& out) {
    for (const auto& entry : components) {
        ComponentDef* def = entry.second->getDef();
        unsigned phases = 0;
        for (int phase : def->m_startPhases)
            if (phase >= 0 && phase <= 9) phases |= 1u << phase;
        out.push_back(Starting{entry.second, def, phases});
    }
}
// The start phases in which at least one of the components starts.
unsigned phasesUsed(const StartingList& components) {
    unsigned phases = 0;
    for (const Starting& c : components) phases |= c.phases;
    return phases;
}

// The order of the sorted lists, `std::string`'s own: names mostly differ in
// their first letter, which then decides without a call into the library.
bool nameBefore(const std::string& a, const std::string& b) {
    if (!a.empty() && !b.empty() && a[0] != b[0])
        return static_cast<unsigned char>(a[0]) < static_cast<unsigned char>(b[0]);
    return a < b;
}

// The text of a sorted list's key: children are named by strings, components
// by shared names.
const std::string& keyText(const std::string& name) { return name; }
const std::string& keyText(ComponentName name) { return name.text(); }

// Where the entry of `name` is, or would go, in a list of entries sorted by name.
template <class Entries>
auto placeOf(Entries& entries, const std::string& name) {
    return std::lower_bound(entries.begin(), entries.end(), name, [](const auto& entry, const std::string& wanted) {
        return nameBefore(keyText(entry.first), wanted);
    });
}

// Stores the value under the name, in place of the one there, keeping the
// entries sorted.
template <class Entries, class Key, class Value>
void storeByName(Entries& entries, const Key& name, Value* value) {
    // A template's components come in name order: most go to the end.
    if (entries.empty() || nameBefore(keyText(entries.back().first), keyText(name))) {
        entries.emplace_back(name, value);
        return;
    }
    auto place = placeOf(entries, keyText(name));
    if (place != entries.end() && place->first == name) {
        place->second = value;
    } else {
        entries.emplace(place, name, value);
    }
}

// The components' entry of the type name, or null. A walk rather than a
// halving: an object has a handful.
const GameObject::ComponentList::value_type* componentEntry(const GameObject::ComponentList& components,
                                                            ComponentName typeName) {
    for (const auto& entry : components)
        if (entry.first == typeName) return &entry;
    return nullptr;
}
}  // namespace

GameObject::GameObject() = default;
// Its children's parent pointers read null once the destructor is done, which
// can make them active; until then no answer worked out through it is kept.
// Only an inactive answer of its own, kept at this count, can then change a
// descendant's: every answer of this count worked out through it is kept in
// it too, and an active one stays as it is with no parent in its place.
GameObject::~GameObject() {
    m_destroying = true;
    const bool keptInactiveNow = m_activeKeptAt == s_activityChanges && !m_activeKept;
    if (m_activeLent && keptInactiveNow) {
        ++s_activityChanges;
    } else if (m_activeKeptAt != 0) {
        ++s_keptLivesEnded;
    }
}

Component* GameObject::findComponent(const std::string& typeName) const {
    // Every name stored has its shared copy: a text without one names nothing here.
    const ComponentName* name = ComponentName::find(typeName);
    return name ? findComponent(*name) : nullptr;
}

Component* GameObject::findComponent(ComponentName typeName) const {
    const auto* entry = componentEntry(m_components, typeName);
    return entry ? entry->second.get() : nullptr;
}

Component* GameObject::findByClassName(ComponentName typeName) const {
    for (const ClassLookup& lookup : m_classLookups)
        if (lookup.typeName == typeName) return lookup.component;
    Component* found = findComponent(typeName);
    const unsigned slot = m_nextClassLookup % kClassLookups;
    m_classLookups[slot] = ClassLookup{typeName, found};
    m_nextClassLookup = slot + 1;
    return found;
}

Component* GameObject::co(const std::string& typeName) const {
    if (Component* c = findComponent(typeName)) return c;
    GoTempl* templ = const_cast<GameObject*>(this)->getTempl();
    if (templ) pushErrorContext(templ->getPath() + "\n");
    engError(formatString("Requested missing component %s", typeName));
    if (templ) popErrorContext();
    return nullptr;
}

bool GameObject::hasComponent(const std::string& typeName) const {
    const ComponentName* name = ComponentName::find(typeName);
    return name && hasComponent(*name);
}

bool GameObject::hasComponent(ComponentName typeName) const {
    return typeName && componentEntry(m_components, typeName) != nullptr;
}

void GameObject::setComponent(const std::string& typeName, Component* component) {
    setComponent(ComponentName::of(typeName), component);
}

void GameObject::setComponent(ComponentName typeName, Component* component) {
    assert(typeName && "a component is stored under a name");
    // A template's components come in name order: most go to the end, where
    // the sorted list can hold no entry of the name. Else one search finds
    // the place and any entry the component replaces.
    const bool atEnd = m_components.empty() || nameBefore(m_components.back().first.text(), typeName.text());
    const size_t place = atEnd ? m_components.size()
                               : static_cast<size_t>(placeOf(m_components, typeName.text()) - m_components.begin());
    const bool replaces = place < m_components.size() && m_components[place].first == typeName;
    // The component it replaces still names this object as its owner, but
    // this object's kill will not reach it: the thinker must look at the
    // owner for it from now on.
    if (replaces) {
        Component* old = m_components[place].second.get();
        if (old && old != component) {
            old->m_ownerActiveAt = 0;
            old->m_offOwnerList = true;
        }
    }
    if (component) component->setOwner(this);
    if (replaces) {
        m_components[place].second = component;
    } else {
        // Room for several at once spares every object made the first few reallocations.
        if (m_components.empty()) m_components.reserve(kFewComponents);
        if (atEnd) {
            m_components.emplace_back(typeName, component);
        } else {
            m_components.emplace(m_components.begin() + static_cast<std::ptrdiff_t>(place), typeName, component);
        }
    }
    ++m_componentStores;
    // An object being built has looked nothing up yet: nothing to forget.
    if (m_nextClassLookup != 0) {
        for (ClassLookup& lookup : m_classLookups) lookup = ClassLookup();
        m_nextClassLookup = 0;
    }
}

Env* GameObject::getEnv() const { return m_envDir ? m_envDir->m_env : nullptr; }

GoTempl* GameObject::getTempl() {
    if (m_templ) return m_templ.get();
    GameObject* parent = getParent();
    if (!parent) return nullptr;
    for (const auto& entry : parent->m_childrenByName) {
        if (entry.second.get() != this) continue;
        GoTempl* parentTempl = parent->getTempl();
        if (parentTempl) setTempl(parentTempl->getOrCreateChild(entry.first, true));
        break;
    }
    return m_templ.get();
}

void GameObject::refreshTempl() {
    GameObject* parent = getParent();
    if (!parent) return;
    parent->refreshTempl();
    GoTempl* templ = getTempl();
    GoTempl* parentTempl = parent->getTempl();
    if (!parentTempl || (templ && templ->m_outer == parentTempl)) return;
    for (const auto& entry : parent->m_childrenByName) {
        if (entry.second.get() != this) continue;
        setTempl(parentTempl->getOrCreateChild(entry.first, true));
        return;
    }
}

void GameObject::setTempl(GoTempl* templ) {
    // A template points at its outer template, its directory and its element
    // without owning them; all of them belong to the outermost template and
    // the directory tree, which the environment holds. Holding those two here
    // keeps the template whole for as long as the object exists.
    GoTempl* top = templ;
    while (top && top->m_outer) top = top->m_outer;
    m_templTop = top;
    m_templTree = top && top->m_dir ? top->m_dir->m_root : nullptr;
    m_templ = templ;
}

GameObject* GameObject::getParent() const { return m_parent.get(); }
void GameObject::setParent(GameObject* parent) {
    m_parent = parent;
    noteActivityChange();
}

void GameObject::pruneDeadChildren() {
    size_t kept = 0;
    for (size_t i = 0; i < m_children.size(); ++i) {
        if (!m_children[i]->isDead()) m_children[kept++] = m_children[i];
    }
    m_children.resize(kept);
    const size_t named = m_childrenByName.size();
    m_childrenByName.erase(std::remove_if(m_childrenByName.begin(), m_childrenByName.end(),
                                          [](const auto& entry) { return entry.second->isDead(); }),
                           m_childrenByName.end());
    if (m_childrenByName.size() != named) ++m_childNamings;
    m_pruneAt = 2 * (m_children.size() + m_childrenByName.size());
}

void GameObject::addChild(GameObject* child) {
    ObjectKeepAlive keep(this);
    // A pruning walks both lists: done at every addition, building a parent of
    // N children took N^2 steps. Once the lists have doubled it costs no more
    // than the additions since the last one.
    if (m_children.size() + m_childrenByName.size() >= m_pruneAt) pruneDeadChildren();
    m_children.push_back(child);
    m_childAddedEvent.fire(child);
}

void GameObject::nameChild(const std::string& name, GameObject* child) {
    storeByName(m_childrenByName, name, child);
    ++m_childNamings;
}

void GameObject::reserveChildren(size_t children, size_t named) {
    m_children.reserve(m_children.size() + children);
    m_childrenByName.reserve(m_childrenByName.size() + named);
}

GameObject* GameObject::findChild(const std::string& name) const {
    if (m_lastNamedAt < m_childrenByName.size() && m_childrenByName[m_lastNamedAt].first == name)
        return m_childrenByName[m_lastNamedAt].second.get();
    auto it = placeOf(m_childrenByName, name);
    if (it == m_childrenByName.end() || it->first != name) return nullptr;
    m_lastNamedAt = static_cast<uint32_t>(it - m_childrenByName.begin());
    return it->second.get();
}

GameObject* GameObject::findDescendant(const std::string& name) {
    if (GameObject* c = findChild(name)) return c;
    for (size_t i = 0; i < m_children.size();) {
        GameObject* child = m_children[i].get();
        if (child->isDead()) {
            m_children.erase(m_children.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        if (GameObject* hit = child->findDescendant(name)) return hit;
        ++i;
    }
    return nullptr;
}

GameObject* GameObject::findChildWithComponent(const std::string& typeName) {
    const ComponentName* name = ComponentName::find(typeName);
    return findChildWithComponent(name ? *name : ComponentName());
}

GameObject* GameObject::findChildWithComponent(ComponentName typeName) {
    // A name without a copy still walks: the walk prunes the dead on its way.
    pruneDeadChildren();
    for (const auto& child : m_children) {
        if (child->hasComponent(typeName)) return child.get();
        if (GameObject* hit = child->findChildWithComponent(typeName)) return hit;
    }
    return nullptr;
}

void GameObject::collectDescendantsWithComponent(const std::string& typeName, std::vector<GameObject*>& out) {
    const ComponentName* name = ComponentName::find(typeName);
    collectDescendantsWithComponent(name ? *name : ComponentName(), out);
}

void GameObject::collectDescendantsWithComponent(ComponentName typeName, std::vector<GameObject*>& out) {
    pruneDeadChildren();
    for (const auto& child : m_children) {
        if (child->hasComponent(typeName)) out.push_back(child.get());
        child->collectDescendantsWithComponent(typeName, out);
    }
}

void GameObject::collectDescendantsWhere(bool (*test)(const GameObject& o), std::vector<GameObject*>& out) {
    pruneDeadChildren();
    for (const auto& child : m_children) {
        if (test(*child)) out.push_back(child.get());
        child->collectDescendantsWhere(test, out);
    }
}

GameObject* GameObject::findByPath(const std::string& path) const {
    const GameObject* o = this;
    size_t start = 0;
    while (o && start <= path.size()) {
        size_t end = path.find('.', start);
        if (end == std::string::npos) end = path.size();
        o = o->findChild(path.substr(start, end - start));
        start = end + 1;
    }
    return const_cast<GameObject*>(o);
}

bool GameObject::workOutActive() const {
    const uint64_t now = s_activityChanges;
    // Up to the first object that decides: a cleared flag, an answer kept at
    // this count, or past the root.
    bool active = true;
    const GameObject* top = this;
    for (; top; top = top->getParent()) {
        if (top->m_destroying) return isActiveByWalk();
        if (top->m_activeKeptAt == now) {
            active = top->m_activeKept;
            break;
        }
        if (!top->m_active) {
            active = false;
            break;
        }
    }
    // Every object from here to the one that decided, that one included, has
    // the same answer: keep it in each. Those above this one now carry an
    // answer of a descendant.
    const GameObject* const past = top ? top->getParent() : nullptr;
    for (const GameObject* o = this; o != past; o = o->getParent()) {
        o->m_activeKept = active;
        o->m_activeKeptAt = now;
        o->m_activeLent = o->m_activeLent || o != this;
    }
    return active;
}

bool GameObject::isActiveByWalk() const {
    for (const GameObject* o = this; o; o = o->getParent()) {
        if (!o->m_active) return false;
    }
    return true;
}

void GameObject::setActive(bool active) {
    if (active == m_active) return;
    ObjectKeepAlive keep(this);
    m_activeChangedEvent.fire(active);
    m_active = active;
    // Only now: an answer worked out inside the event saw the old flag, which
    // held until here.
    noteActivityChange();
}

void GameObject::start() {
    if (m_state != Created) return;
    ObjectKeepAlive keep(this);
    Env* env = getEnv();
    if (env) env->addObject(this);

    StartingList components(m_components.size());
    listStarting(m_components, components);
    for (const Starting& c : components) {
        for (const ComponentRef& ref : c.def->m_componentRefs) {
            ref.assign(*c.component, findComponent(ref.typeKey()));
        }
    }

    placeChildren();
    if (isDead()) return;

    // Most classes start in one phase: visit only the phases some component uses.
    const unsigned phases = phasesUsed(components);
    for (int phase = 0; phase <= 9; ++phase) {
        if (!(phases & (1u << phase))) continue;
        for (const Starting& c : components) {
            if (c.phases & (1u << phase)) c.component->start(phase);
            // A start hook may kill its own object; nothing runs on a dead one.
            if (isDead()) return;
        }
    }

    if (env) {
        for (const Starting& c : components) {
            if (c.def->m_trackInEnv) env->trackObject(c.def, this);
        }
    }

    m_state = Started;

    const HeldChildren children(m_children);
    for (const auto& child : children) child->start();
    if (isDead()) return;

    for (int phase = 0; phase <= 9; ++phase) {
        if (!(phases & (1u << phase))) continue;
        for (const Starting& c : components) {
            if (c.phases & (1u << phase)) c.component->postStart(phase);
            if (isDead()) return;
        }
    }
}

void GameObject::placeChildren() {
    auto* parent = find<CoPlacement>();
    if (!parent) return;
    const HeldChildren children(m_children);  // the children's handlers run in between
    for (const auto& child : children) {
        auto* placement = child->find<CoPlacement>();
        if (placement) placeChildUnder(*placement, *parent);
    }
}

uint64_t GameObject::s_killCount = 0;
uint64_t GameObject::s_activityChanges = 1;
uint64_t GameObject::s_keptLivesEnded = 0;

void GameObject::kill() {
    if (m_state == Dead) return;
    ObjectKeepAlive keep(this);
    m_state = Dead;
    ++s_killCount;
    // Before any hook runs: the thinker must find this object dead.
    for (const auto& entry : m_components) {
        if (entry.second) entry.second->m_ownerActiveAt = 0;
    }
    // Before any hook runs: a hook may purge the list, which must find this one.
    if (m_listedIn) m_listedIn->noteKilled(*this);
    if (m_activeKeptAt != 0) ++s_keptLivesEnded;
    {
        // Held for the hooks, which may take components off the object.
        SmallList<StrongPtr<Component>, kFewComponents> held(m_components.size());
        for (const auto& entry : m_components) held.push_back(entry.second);
        for (const auto& c : held) {
            c->setThinkIdle(false);
            c->onKill();
        }
    }
    m_killedEvent.fire();
    const HeldChildren children(m_children);
    for (const auto& child : children) {
        if (child->m_killWithParent) child->kill();
    }
}
