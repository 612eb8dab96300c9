/*
 * Finds whoever can open the ship editor; null without an environment.
 */
#include "builder/contracts/ShipEditorLoader.h"

#include "object/Component.h"
#include "object/Env.h"

ShipEditorLoader* findShipEditorLoader(Env* env) { return env ? env->firstImplementing<ShipEditorLoader>() : nullptr; }
