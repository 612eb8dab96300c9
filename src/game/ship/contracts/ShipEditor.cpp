/*
 * Tests presence alone, since the interface has no methods to call.
 */
#include "ship/contracts/ShipEditor.h"

#include "object/Component.h"
#include "object/Env.h"

bool isShipEditorLive(Env* env) { return env && env->firstTrackedObjectImplementing<ShipEditor>() != nullptr; }
