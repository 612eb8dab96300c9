#include "ship/contracts/CameraShaker.h"

#include "object/Component.h"
#include "object/Env.h"
#include "object/GameObject.h"

CameraShaker* findCameraShaker(Env* env) {
    GameObject* camera = env ? env->firstTrackedObjectImplementing<CameraShaker>() : nullptr;
    return camera ? camera->findComponentImplementing<CameraShaker>() : nullptr;
}
