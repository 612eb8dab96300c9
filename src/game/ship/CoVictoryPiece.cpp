#include "ship/CoVictoryPiece.h"

#include "ship/CoHealth.h"
#include "ship/contracts/BattleListeners.h"

CoVictoryPiece::MyDef::MyDef() {
    m_trackInEnv = true;
    componentRef(&CoVictoryPiece::m_health);
}

void CoVictoryPiece::start(int /*phase*/) {
    if (m_health) m_health->m_deathEvent->subscribe(getOwner(), this, &CoVictoryPiece::onDeath);
}

void CoVictoryPiece::onDeath() {
    // In battle a level logic always exists; elsewhere (the builder, tests) nobody is told.
    if (VictoryPieceListener* logic = findVictoryPieceListener(getOwner()->getEnv()))
        logic->onVictoryPieceDestroyed(getOwner());
}
