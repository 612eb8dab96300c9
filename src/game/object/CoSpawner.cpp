#include "object/CoSpawner.h"

#include "core/EngError.h"
#include "core/FormatString.h"
#include "object/CoPlacement.h"

CoSpawner::MyDef::MyDef() {
    property("spawneeTempl", &CoSpawner::setSpawneeTempl);
    property("count", &CoSpawner::m_count);
    property("initialDelay", &CoSpawner::m_initialDelay);
    property("period", &CoSpawner::m_period);
    property("noBuilder", &CoSpawner::m_noBuilder);
}

void CoSpawner::start(int) {
    m_remaining = m_count;
    m_timer = m_initialDelay;
    if (m_remaining > 0 && !m_spawneeTempl) {
        // Reported once; the spawner then has nothing to make.
        engError("Spawner has no spawneeTempl");
        m_remaining = 0;
    }
    spawnDue();
    addThinker(2.0f);
}

void CoSpawner::update(float dt) {
    m_timer -= dt;
    if (m_remaining > 0) spawnDue();
}

void CoSpawner::spawnDue() {
    while (m_remaining > 0 && m_timer <= 0) {
        // A spawn may kill the spawner's object (a spawnee's start can do anything).
        if (!isLiveObject(getOwner())) return;
        spawnOne();
    }
}

namespace {
// A spawnee that spawns at its own start spawns inside the spawner's start:
// a template that spawns itself without delay would never return.
int g_spawnDepth = 0;
constexpr int kMaxSpawnDepth = 32;
}  // namespace

void CoSpawner::spawnOne() {
    GameObject* owner = getOwner();
    --m_remaining;
    m_timer += m_period;
    if (g_spawnDepth >= kMaxSpawnDepth) {
        engError(formatString("Spawner of %s spawns inside its own spawns more than %d deep; it stops",
                              m_spawneeTempl->getPath(), kMaxSpawnDepth));
        m_remaining = 0;
        return;
    }
    ++g_spawnDepth;
    StrongPtr<GameObject> spawned = m_spawneeTempl->create(owner, false);
    if (spawned) {
        // A spawnee without a placement has nowhere to be put; one with a
        // placement needs the spawner's (a missing one is reported by co).
        if (auto* placement = static_cast<CoPlacement*>(spawned->findComponent(CoPlacement::typeName()))) {
            if (auto* from = owner->co<CoPlacement>()) placement->setTransform(from->getTransform());
        }
        spawned->start();
    }
    --g_spawnDepth;
}
