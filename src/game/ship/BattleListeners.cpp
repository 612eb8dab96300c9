/*
 * Looks up the first object tracked under a tag and asks it for the component that implements a
 * given interface. A missing environment, object or implementation comes back as null, which the
 * two battle questions turn into false. Nothing is cached, so each call sees the current objects.
 */
#include "ship/BattleListeners.h"

#include "object/Component.h"
#include "object/Env.h"
#include "object/GameObject.h"

GameObject* firstTrackedObject(Env* env, const std::string& tag) {
    if (!env) return nullptr;
    const auto& objects = env->objectsWithComponent(tag);
    // The emptiness test must come first, since front() on an empty container is undefined. The
    // returned pointer carries no ownership.
    return objects.empty() ? nullptr : objects.front().get();
}

VictoryPieceListener* findVictoryPieceListener(Env* env) {
    GameObject* logic = firstTrackedObject(env, "levelLogic");
    return logic ? logic->findComponentImplementing<VictoryPieceListener>() : nullptr;
}

CameraShaker* findCameraShaker(Env* env) {
    GameObject* camera = firstTrackedObject(env, "camera");
    return camera ? camera->findComponentImplementing<CameraShaker>() : nullptr;
}

namespace {

const BattlePhase* findBattlePhase(Env* env) {
    GameObject* director = firstTrackedObject(env, "director");
    return director ? director->findComponentImplementing<BattlePhase>() : nullptr;
}

}  // namespace

bool isBattleIntroStarted(Env* env) {
    const BattlePhase* phase = findBattlePhase(env);
    return phase && phase->battleIntroStarted();
}

bool isBattleStarted(Env* env) {
    const BattlePhase* phase = findBattlePhase(env);
    return phase && phase->battleStarted();
}
