#include "builder/contracts/BuildPhaseFlow.h"

#include "object/Component.h"
#include "object/Env.h"
#include "object/GameObject.h"

BuildPhaseFlow* findBuildPhaseFlow(Env* env) {
    GameObject* director = env ? env->firstTrackedObjectImplementing<BuildPhaseFlow>() : nullptr;
    return director ? director->findComponentImplementing<BuildPhaseFlow>() : nullptr;
}
