/*
 * Takes the hovered object off the edited ship when the button goes down. The start hooks the
 * press handler to the nearest UI target, and the handler runs through a chain of tests, any of
 * which ends the press without effect, before it removes anything.
 */
#include "builder/tools/CoBuilderToolDelete.h"

#include "builder/CoShipBuilder.h"
#include "engine/Sound.h"
#include "object/GoTempl.h"
#include "ship/CoTeamOwned.h"
#include "ship/contracts/ShipSaveable.h"
#include "ui/CoUiTarget.h"

CoBuilderToolDelete::MyDef::MyDef() { m_steersTheGame = true; }

void CoBuilderToolDelete::start(int /*phase*/) {
    GameObject* owner = getOwner();
    if (CoUiTarget* target = owner->findAncestor<CoUiTarget>())
        target->m_pressEvent->subscribe(owner, this, &CoBuilderToolDelete::onPress);
}

void CoBuilderToolDelete::onPress(bool down) {
    if (!down) return;
    CoShipBuilder* builder = CoShipBuilder::find(getOwner()->getEnv());
    GameObject* hovered = builder ? builder->hoveredNow() : nullptr;
    if (!isLiveObject(hovered) || !isLiveObject(builder->m_ship.get())) return;
    GoTempl* templ = hovered->getTempl();
    if (templ && templ->m_name == "root") return;
    // Teams are compared with the ship being edited, not with a fixed number.
    if (findTeamId(hovered) != findTeamId(builder->m_ship.get())) return;
    ShipSaveable* saveable = findShipSaveable(hovered);
    // Only what the builder saved into the ship can be taken off it.
    if (!saveable) return;
    playSound("pieceDelete");
    saveable->removeFromShip();
}
