/*
 * Turns a stream of loose objects into a bounded queue, checking each arrival before older entries
 * make room for it.
 */
#include "physics/CoDebrisManager.h"

#include "core/EngError.h"
#include "physics/CoBody.h"

CoDebrisManager::MyDef::MyDef() { property("maxDebris", &CoDebrisManager::m_maxDebris); }

void CoDebrisManager::start(int) { m_debris.clear(); }

void CoDebrisManager::addDebris(GameObject* object) {
    if (!object) {
        engError("debrisManager was handed no object");
        return;
    }
    if (!object->find<CoBody>()) {
        engError("debrisManager was handed an object without a body: it is not tracked");
        return;
    }
    // With a limit of 20 and 21 held, one pass leaves 20 and the append restores 21.
    while (m_debris.size() > limit()) {
        GameObject* oldest = m_debris.front().get();
        // A dead object's body is gone; only the entry is dropped.
        auto* body = oldest->find<CoBody>();
        if (!oldest->isDead() && body) body->setCollideWith(0);
        // Popped last: until here the entry's reference keeps `oldest` valid.
        m_debris.pop_front();
    }
    m_debris.push_back(StrongPtr<GameObject>(object));
}
