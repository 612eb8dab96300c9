#include "flow/CoLevelLogic.h"

#include "core/FormatString.h"
#include "core/Log.h"
#include "flow/CoGame.h"
#include "flow/CoLevelInfo.h"
#include "flow/CoPlayerData.h"
#include "flow/GameFrame.h"
#include "object/Env.h"
#include "ship/CoCrewMan.h"
#include "ship/CoPiece.h"
#include "ship/CoTeamOwned.h"
#include "ship/CoVictoryPiece.h"
#include "weapons/CoGun.h"

#include <cmath>

namespace {

// Seconds between the loss and the end of the battle.
const float kEndDelay = 2.0f;

}  // namespace

CoLevelLogic::MyDef::MyDef() { m_trackInEnv = true; }

void CoLevelLogic::start(int /*phase*/) {
    Env* env = getOwner()->getEnv();
    std::vector<StrongPtr<GameObject>>* levels = env ? &levelInfoList(*env) : nullptr;
    if (levels && !levels->empty()) {
        CoPlayerData* data = findPlayerData(*env);
        // A saved index beyond the list (a campaign that shrank) must still name a level.
        m_level = (*levels)[size_t(clampLevelIndex(*env, data ? data->m_lastLevel : 0))];
        // Refused in an attract battle, which plays the level without the player.
        m_level->co<CoLevelInfo>()->markLevelStarted();
    }
    addThinker(2.0f);
}

void CoLevelLogic::onVictoryPieceDestroyed(GameObject* piece) {
    if (m_battleEnding || !piece) return;
    const int team = findTeamId(piece);
    for (const StrongPtr<GameObject>& other : piece->getEnv()->objectsWithComponent(CoVictoryPiece::typeName())) {
        if (other.get() != piece && !other->isDead() && findTeamId(other.get()) == team) return;
    }
    endBattleFor(team);
}

void CoLevelLogic::onGunLost(GameObject* gun) {
    if (m_battleEnding || !gun) return;
    const int team = findTeamId(gun);
    for (const StrongPtr<GameObject>& other : gun->getEnv()->objectsWithComponent(CoGun::typeName())) {
        if (other.get() == gun || other->isDead() || findTeamId(other.get()) != team) continue;
        GameObject* pieceObject = other->findAncestorWithComponent(CoPiece::typeName());
        CoPiece* piece = pieceObject ? pieceObject->find<CoPiece>() : nullptr;
        if (piece && piece->m_connected && !pieceObject->isDead()) return;
    }
    // A copy: a surrender plays animations, which may start or end objects.
    const std::vector<StrongPtr<GameObject>> crew = gun->getEnv()->objectsWithComponent(CoCrewMan::typeName());
    for (const StrongPtr<GameObject>& member : crew) {
        if (member->isDead() || findTeamId(member.get()) != team) continue;
        if (auto* man = member->find<CoCrewMan>()) man->surrender();
    }
    endBattleFor(team);
}

void CoLevelLogic::endBattleFor(int team) {
    Env* env = getOwner()->getEnv();
    logLine("levelogic", "end");
    m_battleEnding = true;
    m_losingTeam = team;
    m_endTime = std::floor(env ? env->m_time : 0.0f) + kEndDelay;
    ++m_reports;
}

void CoLevelLogic::endBattle(bool won) {
    Env* env = getOwner()->getEnv();
    CoGame* game = env ? findCoGame(*env) : nullptr;
    if (game && game->m_attract) {
        game->nextAttractShip();
        return;
    }
    if (!won || !m_level) return;
    CoLevelInfo* info = m_level->co<CoLevelInfo>();
    const int tier = info->scoreTier(m_materialUsed, m_gunsUsed);
    const bool newBest = !info->m_beaten || tier > info->m_tier;
    info->recordLevelWon(m_materialUsed, m_gunsUsed);
    logLine("levelLogic", formatString("%s score tier %d (%d %d) %s", info->m_displayName, tier, m_materialUsed,
                                       m_gunsUsed, newBest ? "new!" : "")
                              .c_str());
}

int CoLevelLogic::levelMaterialTier(int material) const {
    return m_level ? m_level->co<CoLevelInfo>()->materialTier(material) : 0;
}

int CoLevelLogic::levelGunTier(int guns) const { return m_level ? m_level->co<CoLevelInfo>()->gunTier(guns) : 0; }
