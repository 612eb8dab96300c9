/*
 * Looks up the build phase's exit by interface, accepting a null environment.
 */
#include "builder/contracts/BuildPhaseFlow.h"

#include "object/Component.h"
#include "object/Env.h"

BuildPhaseFlow* findBuildPhaseFlow(Env* env) { return env ? env->firstImplementing<BuildPhaseFlow>() : nullptr; }
