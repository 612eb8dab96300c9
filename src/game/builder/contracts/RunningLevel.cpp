/*
 * Resolves the running level by interface; a null environment gives null.
 */
#include "builder/contracts/RunningLevel.h"

#include "object/Component.h"
#include "object/Env.h"

RunningLevel* findRunningLevel(Env* env) { return env ? env->firstImplementing<RunningLevel>() : nullptr; }
