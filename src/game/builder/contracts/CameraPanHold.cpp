#include "builder/contracts/CameraPanHold.h"

#include "object/Component.h"
#include "object/Env.h"
#include "object/GameObject.h"

CameraPanHold* findCameraPanHold(Env* env) {
    GameObject* camera = env ? env->firstTrackedObjectImplementing<CameraPanHold>() : nullptr;
    return camera ? camera->findComponentImplementing<CameraPanHold>() : nullptr;
}
