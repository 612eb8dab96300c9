#include "object/WoThinker.h"

#include "core/EngError.h"
#include "core/FormatString.h"
#include "object/Component.h"
#include "object/Env.h"
#include "object/GameObject.h"

WoThinker::WoThinker(Env* env) : m_env(env) {}
WoThinker::~WoThinker() = default;

WoThinker::List& WoThinker::getList(float priority, bool threaded) {
    std::unique_ptr<List>& list = m_lists[priority];
    if (!list) {
        list = std::make_unique<List>();
        list->threaded = threaded;
    } else if (list->threaded != threaded) {
        engError(formatString("Thinker list %f asked for as threaded %d but made as %d", priority, int(threaded),
                              int(list->threaded)));
    }
    return *list;
}

void WoThinker::add(Component* component, float priority, bool threaded) {
    getList(priority, threaded).components.push_back(component);
}

void WoThinker::think(float dt) {
    // Lists are never removed, so an iterator stays valid while an update
    // adds a list of another priority; a new list ahead of this one waits
    // for the next think, one behind it runs in this one.
    for (auto it = m_lists.begin(); it != m_lists.end(); ++it) {
        std::vector<StrongPtr<Component>>& components = it->second->components;
        for (size_t i = 0; i < components.size();) {
            if (components[i]->isThinkIdle()) {
                ++i;
                continue;
            }
            StrongPtr<Component> c = components[i];  // the update may drop other holders
            GameObject* owner = c->getOwner();
            if (!isLiveObject(owner)) {
                components.erase(components.begin() + static_cast<std::ptrdiff_t>(i));
                continue;
            }
            if (owner->isActive()) c->update(dt);
            ++i;
        }
    }
    if (m_env) m_env->purgeDeadObjects();
}

size_t WoThinker::size() const {
    size_t n = 0;
    for (const auto& entry : m_lists) n += entry.second->components.size();
    return n;
}
