#include "builder/contracts/LevelMedals.h"

#include "object/Component.h"
#include "object/Env.h"
#include "object/GameObject.h"

const LevelMedals* findLevelMedals(Env* env) {
    GameObject* logic = env ? env->firstTrackedObjectImplementing<LevelMedals>() : nullptr;
    return logic ? logic->findComponentImplementing<LevelMedals>() : nullptr;
}
