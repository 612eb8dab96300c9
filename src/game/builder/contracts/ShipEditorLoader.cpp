#include "builder/contracts/ShipEditorLoader.h"

#include "object/Component.h"
#include "object/Env.h"
#include "object/GameObject.h"

ShipEditorLoader* findShipEditorLoader(Env* env) {
    GameObject* game = env ? env->firstTrackedObjectImplementing<ShipEditorLoader>() : nullptr;
    return game ? game->findComponentImplementing<ShipEditorLoader>() : nullptr;
}
