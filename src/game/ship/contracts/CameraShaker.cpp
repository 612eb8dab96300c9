/*
 * Searches afresh on each call, so callers must handle null.
 */
#include "ship/contracts/CameraShaker.h"

#include "object/Component.h"
#include "object/Env.h"

CameraShaker* findCameraShaker(Env* env) { return env ? env->firstImplementing<CameraShaker>() : nullptr; }
