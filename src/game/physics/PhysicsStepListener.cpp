/*
 * Puts a component on the step list of its owner's physics world, or reports an error when it has
 * no environment to find that world through.
 */
#include "physics/PhysicsStepListener.h"

#include "core/EngError.h"
#include "core/FormatString.h"
#include "object/Component.h"
#include "object/ComponentDef.h"
#include "object/Env.h"
#include "object/GameObject.h"
#include "physics/WoPhysical.h"

bool joinPhysicsStep(Component& component, PhysicsStepListener& listener) {
    GameObject* owner = component.getOwner();
    Env* env = owner ? owner->getEnv() : nullptr;
    if (!env) {
        engError(formatString("%s: physics hook without an environment", component.getDef()->m_tagName));
        return false;
    }
    // The list does not look for duplicates: joining twice runs the listener twice a step.
    WoPhysical::of(*env)->addStepListener(&component, &listener);
    return true;
}
