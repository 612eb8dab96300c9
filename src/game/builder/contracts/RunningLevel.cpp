#include "builder/contracts/RunningLevel.h"

#include "object/Component.h"
#include "object/Env.h"
#include "object/GameObject.h"

RunningLevel* findRunningLevel(Env* env) {
    GameObject* logic = env ? env->firstTrackedObjectImplementing<RunningLevel>() : nullptr;
    return logic ? logic->findComponentImplementing<RunningLevel>() : nullptr;
}
