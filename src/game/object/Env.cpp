#include "object/Env.h"

#include "object/ComponentDef.h"
#include "object/EnvDir.h"
#include "object/GameObject.h"
#include "object/GoTempl.h"
#include "object/TemplDir.h"
#include "object/TemplNotFoundException.h"
#include "object/WoThinker.h"
#include "physics/WoPhysical.h"
#include "render/WoGraphical.h"

#include <algorithm>

Env::Env(TemplDir* templDir)
    : m_templDir(templDir ? templDir : new TemplDir),
      m_categoryMask(categoryBit("default")),
      m_thinker(new WoThinker(this)),
      m_physical(new WoPhysical) {
    m_rootDir = new EnvDir(this, m_templDir.get());
}

Env::~Env() {
    // Bodies and joints go with the world, before the objects that point at them.
    m_physical->destroyWorld();
}

WoGraphical* Env::getLayer(const std::string& name) {
    StrongPtr<WoGraphical>& layer = m_layers[name];
    if (!layer) layer = new WoGraphical(this);
    return layer.get();
}

void Env::think(float dt) { m_thinker->think(dt); }

void Env::stepPhysics(float dt) { m_physical->step(dt); }

GameObject* Env::findGo(const std::string& path) { return m_rootDir->findGo(path, true, nullptr, nullptr); }

GoTempl* Env::findTempl(const std::string& path) {
    return findTemplReported([&] { return m_rootDir->findTempl(path, nullptr, nullptr); });
}

EnvDir* Env::findDir(const std::string& path) { return m_rootDir->findDir(path); }

TemplDir* Env::findTemplDir(const std::string& path) {
    m_rootDir->ensureTemplDir();
    return m_rootDir->m_templDir->findDir(path);
}

void Env::addObject(GameObject* object) { m_objects.push_back(object); }

namespace {
void eraseDead(std::vector<StrongPtr<GameObject>>& objects) {
    objects.erase(std::remove_if(objects.begin(), objects.end(),
                                 [](const StrongPtr<GameObject>& o) { return o->isDead(); }),
                  objects.end());
}
}

void Env::purgeDeadObjects() { eraseDead(m_objects); }

void Env::destroyAllObjects() {
    // Killing runs foreign code that may start or kill other objects: re-read the size each step.
    for (size_t i = 0; i < m_objects.size();) {
        StrongPtr<GameObject> o = m_objects[i];
        if (o->isDead()) {
            m_objects.erase(m_objects.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        o->kill();
        ++i;
    }
}

void Env::trackObject(ComponentDef* def, GameObject* object) {
    StrongPtr<CoGoList>& list = m_objectsByDef[def];
    if (!list) list = new CoGoList;
    list->m_objects.push_back(object);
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
