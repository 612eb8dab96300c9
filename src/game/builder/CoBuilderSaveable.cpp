#include "builder/CoBuilderSaveable.h"

#include "object/CoPlacement.h"
#include "object/CoTempl.h"
#include "object/GoTempl.h"
#include "ship/CoShip.h"

CoBuilderSaveable::MyDef::MyDef() = default;

void CoBuilderSaveable::saveToTemplate() {
    GameObject* owner = getOwner();
    GoTempl* templ = owner->getTempl();
    auto* placement = owner->find<CoPlacement>();
    CoTempl* placementTempl = templ ? templ->getComponentTempl(CoPlacement::typeName()) : nullptr;
    if (placement && placementTempl) placementTempl->set("transform", placement->getStoredTransform());
    m_onSaving->fire();
}

void CoBuilderSaveable::removeFromShip() {
    GameObject* owner = getOwner();
    ObjectKeepAlive keep(owner);
    m_onRemoved->fire();
    if (GoTempl* templ = owner->getTempl()) {
        if (templ->m_outer) templ->detachFromDir();
    }
    GameObject* shipObject = owner->findAncestorWithComponent(CoShip::typeName());
    owner->kill();
    if (shipObject) shipObject->co<CoShip>()->requestSave();
}
