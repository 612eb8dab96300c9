#include "object/Env.h"

#include "core/EngError.h"
#include "object/ComponentDef.h"
#include "object/EnvDir.h"
#include "object/GameObject.h"
#include "object/GoTempl.h"
#include "object/TemplDir.h"
#include "object/TemplNotFoundException.h"
#include "object/WoThinker.h"
#include "object/contracts/EnvWorld.h"

#include <algorithm>
#include <cassert>

StrongPtr<Env> g_currentEnv;

namespace {
std::map<std::string, Env::WorldMaker>& worldMakers() {
    static std::map<std::string, Env::WorldMaker> s;
    return s;
}

// Makes a world of the kind into the slot; the slot stays empty for an unknown kind.
EnvWorld* makeWorld(Env& env, const std::string& kind, StrongPtr<EnvWorld>& slot, std::vector<EnvWorld*>& order) {
    auto maker = worldMakers().find(kind);
    if (maker == worldMakers().end()) {
        engError("No world of kind \"" + kind + "\" is registered");
        return nullptr;
    }
    slot = maker->second(env);
    if (slot) order.push_back(slot.get());
    return slot.get();
}
}  // namespace

Env::Env(TemplDir* templDir)
    : m_templDir(templDir ? templDir : new TemplDir),
      m_categoryMask(categoryBit("default")),
      m_thinker(new WoThinker(this)) {
    m_rootDir = new EnvDir(this, m_templDir.get());
}

Env::~Env() {
    // Bodies and joints go with their worlds, before the objects that point at them.
    for (EnvWorld* world : m_worldOrder) world->tearDown();
    // An object held elsewhere outlives the list: its kill must not reach back here.
    for (const StrongPtr<GameObject>& o : m_objects) o->m_listedIn = nullptr;
}

void Env::registerWorldKind(const std::string& kind, WorldMaker make) { worldMakers()[kind] = make; }

EnvWorld* Env::getWorld(const std::string& kind) {
    StrongPtr<EnvWorld>& world = m_worlds[kind];
    return world ? world.get() : makeWorld(*this, kind, world, m_worldOrder);
}

EnvWorld* Env::getSpace(const std::string& name) {
    StrongPtr<EnvWorld>& space = m_layers[name];
    return space ? space.get() : makeWorld(*this, "space", space, m_worldOrder);
}

void Env::think(float dt) { m_thinker->think(dt); }

void Env::stepWorlds(float dt) {
    // A step may make another world (a body asking for its space): index, don't iterate.
    for (size_t i = 0; i < m_worldOrder.size(); ++i) m_worldOrder[i]->step(dt);
}

GameObject* Env::findGo(const std::string& path) { return m_rootDir->findGo(path, true, nullptr, nullptr); }

GoTempl* Env::findTempl(const std::string& path) {
    return findTemplReported([&] { return m_rootDir->findTempl(path, nullptr, nullptr); });
}

EnvDir* Env::findDir(const std::string& path) { return m_rootDir->findDir(path); }

TemplDir* Env::findTemplDir(const std::string& path) {
    m_rootDir->ensureTemplDir();
    return m_rootDir->m_templDir->findDir(path);
}

void Env::addObject(GameObject* object) {
    assert(!object->m_listedIn && m_objects.size() < UINT32_MAX);
    object->m_listedIn = this;
    object->m_listSlot = static_cast<uint32_t>(m_objects.size());
    m_objects.push_back(object);
    // Listed dead, it must be noted now: no kill will note it later.
    if (object->isDead()) noteKilled(*object);
}

void Env::noteKilled(const GameObject& object) {
    assert(object.m_listedIn == this);
    m_firstDeadSlot = std::min<size_t>(m_firstDeadSlot, object.m_listSlot);
    m_trackedDied = m_trackedDied || object.m_listTracked;
}

namespace {
void eraseDead(std::vector<StrongPtr<GameObject>>& objects) {
    objects.erase(
        std::remove_if(objects.begin(), objects.end(), [](const StrongPtr<GameObject>& o) { return o->isDead(); }),
        objects.end());
}
}  // namespace

void Env::purgeDeadObjects() {
    // Objects die only by `kill`, which notes each listed one as it dies: the
    // objects below the first noted are all live. The pass from there is
    // remove_if's, so the dead are let go in the same order. Freeing one may
    // run code that kills or starts others: the index of each object is kept
    // right as the pass goes, and a kill in it is noted for the next purge.
    const size_t first = m_firstDeadSlot;
    m_firstDeadSlot = SIZE_MAX;
    if (first < m_objects.size()) {
        size_t kept = first;
        for (size_t read = first; read < m_objects.size(); ++read) {
            GameObject* o = m_objects[read].get();
            if (o->isDead()) {
                o->m_listedIn = nullptr;
                continue;
            }
            o->m_listSlot = static_cast<uint32_t>(kept);
            if (read != kept) m_objects[kept] = std::move(m_objects[read]);
            ++kept;
        }
        m_objects.erase(m_objects.begin() + static_cast<std::ptrdiff_t>(kept), m_objects.end());
    }
    // A tracked list lets its dead go only when it is asked for; one nobody
    // asks for (a ship's welds, remade at every builder drop) would keep them all.
    if (!m_trackedDied) return;
    m_trackedDied = false;
    for (const auto& entry : m_objectsByDef) eraseDead(entry.second->m_objects);
}

void Env::destroyAllObjects() {
    // Killing runs foreign code that may start or kill other objects: re-read the size each step.
    // The objects found dead already leave the list in one pass at the end: erased
    // one by one, the children a killed ship took with it cost a quadratic teardown.
    const bool wasTearingDown = m_tearingDown;
    m_tearingDown = true;
    std::vector<bool> foundDead;
    for (size_t i = 0; i < m_objects.size(); ++i) {
        StrongPtr<GameObject> o = m_objects[i];
        foundDead.push_back(o->isDead());
        if (!foundDead.back()) o->kill();
    }
    size_t kept = 0;
    for (size_t i = 0; i < m_objects.size(); ++i) {
        if (foundDead[i]) {
            m_objects[i]->m_listedIn = nullptr;
            continue;
        }
        m_objects[i]->m_listSlot = static_cast<uint32_t>(kept);
        m_objects[kept++] = m_objects[i];
    }
    m_objects.erase(m_objects.begin() + static_cast<std::ptrdiff_t>(kept), m_objects.end());
    // Every object left was killed above and noted, the first of them at 0:
    // the next purge reads them all.
    for (EnvWorld* world : m_worldOrder) world->clear();
    m_tearingDown = wasTearingDown;
}

void Env::trackObject(ComponentDef* def, GameObject* object) {
    StrongPtr<CoGoList>& list = m_objectsByDef[def];
    if (!list) list = new CoGoList;
    assert(object->m_listedIn == this);
    object->m_listTracked = true;
    // A class that already has a live object keeps its first one: only a
    // class that had none can change which object answers first. With dead
    // objects about, a dead first one may hide live ones behind it; count
    // that as none.
    std::vector<StrongPtr<GameObject>>& objects = list->m_objects;
    if (objects.empty() || (m_trackedDied && objects.front()->isDead())) ++m_classesGainingLife;
    objects.push_back(object);
    m_trackedDied = m_trackedDied || object->isDead();
}

const std::vector<StrongPtr<GameObject>>& Env::objectsWithDef(ComponentDef* def) {
    StrongPtr<CoGoList>& list = m_objectsByDef[def];
    if (!list) list = new CoGoList;
    eraseDead(list->m_objects);
    return list->m_objects;
}

GameObject* Env::firstObjectWithDef(ComponentDef* def) {
    const auto& objects = objectsWithDef(def);
    return objects.empty() ? nullptr : objects.front().get();
}

const std::vector<StrongPtr<GameObject>>& Env::objectsWithComponent(const std::string& typeName) {
    static const std::vector<StrongPtr<GameObject>> none;
    ComponentDef* def = findDef(typeName);
    return def ? objectsWithDef(def) : none;
}

GameObject* Env::firstObjectWithComponent(const std::string& typeName) {
    const auto& objects = objectsWithComponent(typeName);
    return objects.empty() ? nullptr : objects.front().get();
}

Component* Env::firstComponentOfClass(const std::string& typeName) {
    GameObject* object = firstObjectWithComponent(typeName);
    return object ? object->findComponent(typeName) : nullptr;
}

GameObject* Env::firstTrackedObjectOfClassWhere(bool (*test)(Component& sample)) {
    return implementingAnswer(test, nullptr).object.get();
}

void* Env::firstImplementationWhere(bool (*test)(Component& sample), void* (*cast)(Component& sample)) {
    return implementingAnswer(test, cast).implementation;
}

const Env::ImplementingAnswer& Env::implementingAnswer(bool (*test)(Component& sample),
                                                       void* (*cast)(Component& sample)) {
    // Asked every step by many components (the battle phase): answer from the
    // last walk while it still holds, rather than walking every tracked class.
    ImplementingAnswer* answer = nullptr;
    for (ImplementingAnswer& a : m_implementingAnswers)
        if (a.test == test) answer = &a;
    if (answer && answer->classesGainingLife == m_classesGainingLife) {
        if (!answer->def) return *answer;
        GameObject* object = answer->object.get();
        if (object && !object->isDead() && object->findComponent(answer->def->typeKey()) == answer->component)
            return *answer;
    }
    if (!answer) {
        m_implementingAnswers.emplace_back();
        answer = &m_implementingAnswers.back();
        answer->test = test;
    }
    ComponentDef* found = trackedClassWhere(test);
    GameObject* first = found ? objectsWithDef(found).front().get() : nullptr;
    answer->classesGainingLife = m_classesGainingLife;
    answer->object = first;
    answer->def = found;
    answer->component = first ? first->findComponent(found->typeKey()) : nullptr;
    answer->implementation = answer->component && cast ? cast(*answer->component) : nullptr;
    return *answer;
}

const std::vector<StrongPtr<GameObject>>& Env::trackedObjectsOfClassWhere(bool (*test)(Component& sample)) {
    static const std::vector<StrongPtr<GameObject>> kNone;
    ComponentDef* found = trackedClassWhere(test);
    return found ? objectsWithDef(found) : kNone;
}

ComponentDef* Env::trackedClassWhere(bool (*test)(Component& sample)) {
    ComponentDef* found = nullptr;
    for (const auto& entry : m_objectsByDef) {
        ComponentDef* def = entry.first;
        if (found && found->m_typeName < def->m_typeName) continue;
        // Every object of a list carries a component of the same class: one answers for all.
        Component* sample = nullptr;
        for (const StrongPtr<GameObject>& o : entry.second->m_objects) {
            if ((sample = o->findComponent(def->typeKey()))) break;
        }
        if (sample && test(*sample) && !objectsWithDef(def).empty()) found = def;
    }
    return found;
}
