/*
 * Answers each phase question from a fresh search of the environment, through one shared lookup.
 */
#include "ship/contracts/BattlePhase.h"

#include "object/Component.h"
#include "object/Env.h"

namespace {

const BattlePhase* findBattlePhase(Env* env) { return env ? env->firstImplementing<BattlePhase>() : nullptr; }

}  // namespace

bool isBattleIntroStarted(Env* env) {
    const BattlePhase* phase = findBattlePhase(env);
    // The null test comes first, so an environment with nobody to ask answers false instead of
    // calling through null.
    return phase && phase->battleIntroStarted();
}

bool isBattleStarted(Env* env) {
    const BattlePhase* phase = findBattlePhase(env);
    return phase && phase->battleStarted();
}

bool isEnemyEditMode(Env* env) {
    const BattlePhase* phase = findBattlePhase(env);
    return phase && phase->enemyEditMode();
}
