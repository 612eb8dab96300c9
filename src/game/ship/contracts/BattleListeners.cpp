/*
 * Searches the environment anew on each call and keeps no pointer between calls.
 */
#include "ship/contracts/BattleListeners.h"

#include "object/Component.h"
#include "object/Env.h"
#include "object/GameObject.h"

GameObject* findVictoryPieceListenerObject(Env* env) {
    return env ? env->firstTrackedObjectImplementing<VictoryPieceListener>() : nullptr;
}

VictoryPieceListener* findVictoryPieceListener(Env* env) {
    // Going through the object lookup ensures the listener belongs to the same object that callers
    // get for the debris.
    GameObject* logic = findVictoryPieceListenerObject(env);
    return logic ? logic->findComponentImplementing<VictoryPieceListener>() : nullptr;
}

GunLostListener* findGunLostListener(Env* env) { return env ? env->firstImplementing<GunLostListener>() : nullptr; }
