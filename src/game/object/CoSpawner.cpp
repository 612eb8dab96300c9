#include "object/CoSpawner.h"

#include "core/FormatString.h"
#include "core/Log.h"
#include "object/CoPlacement.h"

CoSpawner::MyDef::MyDef() {
    property("spawneeTempl", &CoSpawner::setSpawneeTempl);
    property("count", &CoSpawner::m_count);
    property("initialDelay", &CoSpawner::m_initialDelay);
    property("period", &CoSpawner::m_period);
    property("noBuilder", &CoSpawner::m_noBuilder);
}

namespace {
// A spawnee that spawns at its own start spawns inside the spawner's start,
// and so on: what one start or update of a spawner makes, spawns inside its
// spawns included, is one chain, made in one step. A template that spawns
// itself without delay would never return, and counts above 1 widen the chain
// at every level, so both its depth and its total are bounded.
int g_spawnDepth = 0;
int g_chainTotal = 0;         // objects the chain in progress has made
bool g_chainStopped = false;  // the chain hit a bound: every spawner in it stops
constexpr int kMaxSpawnDepth = 32;
constexpr int kMaxChainSpawns = 4096;

struct ChainLink {
    ChainLink() { ++g_spawnDepth; }
    ~ChainLink() { --g_spawnDepth; }
};
}  // namespace

void CoSpawner::start(int) {
    m_remaining = m_count;
    m_timer = m_initialDelay;
    if (m_remaining > 0 && !m_spawneeTempl) {
        // Reported once; the spawner then has nothing to make.
        logLine("error", formatString("%s: Spawner has no spawneeTempl", sourceLocationOf(getOwner())).c_str());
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
    if (g_spawnDepth == 0) {
        // Not inside another spawn: a new chain starts.
        g_chainTotal = 0;
        g_chainStopped = false;
    }
    while (m_remaining > 0 && m_timer <= 0) {
        // A spawn may kill the spawner's object (a spawnee's start can do anything).
        if (!isLiveObject(getOwner())) return;
        spawnOne();
    }
}

void CoSpawner::spawnOne() {
    GameObject* owner = getOwner();
    if (!g_chainStopped && (g_spawnDepth >= kMaxSpawnDepth || g_chainTotal >= kMaxChainSpawns)) {
        // Told once for the chain; every spawner in it then stops.
        logLine("error",
                formatString("%s: Spawner of %s spawns inside its own spawns (%d deep, %d objects in one "
                             "step); the chain stops",
                             sourceLocationOf(getOwner()), m_spawneeTempl->getPath(), g_spawnDepth, g_chainTotal)
                    .c_str());
        g_chainStopped = true;
    }
    if (g_chainStopped) {
        m_remaining = 0;
        return;
    }
    --m_remaining;
    m_timer += m_period;
    ++g_chainTotal;
    ChainLink link;
    StrongPtr<GameObject> spawned = m_spawneeTempl->create(owner, false);
    if (!spawned) return;
    // A spawnee without a placement has nowhere to be put; one with a
    // placement needs the spawner's (a missing one is reported by co).
    if (auto* placement = spawned->find<CoPlacement>()) {
        if (auto* from = owner->co<CoPlacement>()) placement->setTransform(from->getTransform());
    }
    spawned->start();
}
