/*
 * Finds the medal thresholds' provider as read-only; no environment gives null.
 */
#include "builder/contracts/LevelMedals.h"

#include "object/Component.h"
#include "object/Env.h"

const LevelMedals* findLevelMedals(Env* env) { return env ? env->firstImplementing<LevelMedals>() : nullptr; }
