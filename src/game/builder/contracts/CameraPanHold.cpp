/*
 * Resolves the pan interface through the environment; null in, null out.
 */
#include "builder/contracts/CameraPanHold.h"

#include "object/Component.h"
#include "object/Env.h"

CameraPanHold* findCameraPanHold(Env* env) { return env ? env->firstImplementing<CameraPanHold>() : nullptr; }
