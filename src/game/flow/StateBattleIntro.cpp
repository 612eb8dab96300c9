/*
 * Clears the build phase away and counts down to the battle. enter removes the builder outside
 * attract battles, resets the clock and remembers the last build zone; update slides that zone
 * until the timer runs out and asks for "battle"; exit kills it. The zone is only held weakly and
 * may die earlier, so each use goes through liveObject.
 */
#include "flow/StateBattleIntro.h"

#include "builder/CoBuildZone.h"
#include "flow/CoDirector.h"
#include "flow/CoGame.h"
#include "flow/GameFrame.h"
#include "flow/StateBuild.h"
#include "object/CoPlacement.h"
#include "object/Env.h"
#include "object/EnvDir.h"
#include "object/GameObject.h"

namespace {

// The build zone as long as it lives; the state does not hold it.
GameObject* liveObject(const WeakPtr<GameObject>& object) {
    GameObject* o = object.get();
    return o && !o->isDead() ? o : nullptr;
}

}  // namespace

void StateBattleIntro::enter(DirectorState* /*previous*/) {
    CoGame* game = findCoGame(*m_env);
    if (!game || !game->m_attract) {
        EnvDir* dir = levelObjectDir(*m_env);
        GameObject* builder = dir ? dir->findGo(StateBuild::kBuilderName, false, nullptr, nullptr) : nullptr;
        if (builder) builder->kill();
    }
    m_env->resetTime();
    const auto& zones = m_env->objectsWithComponent(CoBuildZone::typeName());
    m_buildZone = zones.empty() ? nullptr : zones.back().get();
    m_slideSpeed = kSlideSpeed;
    m_timer = kDuration;
    if (CoDirector* director = findDirector(m_env)) director->m_battleIntroStarted = true;
}

void StateBattleIntro::exit(DirectorState* /*next*/) {
    if (GameObject* zone = liveObject(m_buildZone)) zone->kill();
}

void StateBattleIntro::update(float dt) {
    if (GameObject* zone = liveObject(m_buildZone)) {
        if (CoPlacement* placement = zone->find<CoPlacement>()) {
            // The shift is added to the stored transform on each update: at 10000 units per second
            // a step of 0.02 s moves the zone 200 units.
            placement->setTransform(Mat3::translation(Vec2(0.0f, m_slideSpeed * dt)) * placement->getStoredTransform());
        }
    }
    m_timer -= dt;
    if (m_timer <= 0.0f) directorSetState(m_env, "battle");
}
