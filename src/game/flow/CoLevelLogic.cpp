/*
 * Decides when a side has lost its battle and what a won battle leaves behind. Loss reports reach
 * onVictoryPieceDestroyed and onGunLost, which search the environment for something that keeps the
 * team in the fight and otherwise call endBattleFor. That call only notes the loser and an end
 * time; endBattle does the recording on the level. m_battleEnding is the shared latch: once it is
 * set, further reports and winLevelAtOnce do nothing. The tier queries and resetPlayerShip work on
 * the level that start picked.
 */
#include "flow/CoLevelLogic.h"

#include "core/FormatString.h"
#include "core/Log.h"
#include "flow/CoGame.h"
#include "flow/CoLevelInfo.h"
#include "flow/CoPlayerData.h"
#include "flow/GameFrame.h"
#include "flow/PlayerShipSeed.h"
#include "object/Env.h"
#include "object/TemplDir.h"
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
    // Without a level list m_level stays null, which makes the tier queries answer 0, endBattle
    // record nothing and resetPlayerShip refuse.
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
    // The first loss decides: if both teams lose their last piece in one frame, the later report
    // is dropped and m_losingTeam stays as it was.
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
        // A gun counts only if a CoPiece is found above it and that piece is connected and alive,
        // so guns on parts cut off from the ship do not keep the team fighting.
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
    // The moment is rounded down before the delay is added: a loss at 12.7 s gives 12 + 2 = 14.0,
    // a real wait of 1.3 s. The wait is thus more than one second and at most two.
    m_endTime = std::floor(env ? env->m_time : 0.0f) + kEndDelay;
    ++m_reports;
}

void CoLevelLogic::endBattle(bool won) {
    Env* env = getOwner()->getEnv();
    CoGame* game = env ? findCoGame(*env) : nullptr;
    // Attract battles leave here whatever the result, before anything is recorded on the level.
    if (game && game->m_attract) {
        game->nextAttractShip();
        return;
    }
    if (!won || !m_level) return;
    CoLevelInfo* info = m_level->co<CoLevelInfo>();
    const int tier = info->scoreTier(m_materialUsed, m_gunsUsed);
    // Compared before recordLevelWon, because it needs the result as it stood before this win. A
    // first win is a new best at any tier; after that a stored tier 1 is beaten by 2 but not by
    // another 1.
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

int CoLevelLogic::levelGoldMaterial() const { return m_level ? m_level->co<CoLevelInfo>()->m_goldMaterial : 0; }

int CoLevelLogic::levelSilverMaterial() const { return m_level ? m_level->co<CoLevelInfo>()->m_silverMaterial : 0; }

bool CoLevelLogic::isPieceUnlocked(const std::string& pieceKey) {
    Env* env = getOwner()->getEnv();
    CoPlayerData* data = env ? findPlayerData(*env) : nullptr;
    return data && data->isUnlocked(pieceKey);
}

bool CoLevelLogic::resetPlayerShip() {
    Env* env = getOwner()->getEnv();
    CoGame* game = env ? findCoGame(*env) : nullptr;
    if (!m_level || !game) {
        logLine("error", "reset ship: no campaign level runs; the saved ship stays");
        return false;
    }
    const CoLevelInfo* info = m_level->co<CoLevelInfo>();
    // The key names the folder that is replaced: checked before anything is touched.
    if (!isSafeLevelKey(info->m_levelKey)) {
        logLine("error", formatString("reset ship: level key \"%s\" is not a safe folder name; the saved ship stays",
                                      info->m_levelKey)
                             .c_str());
        return false;
    }
    // Slashes are trimmed at both ends so the path can be joined below: "/levels/demo/" becomes
    // "levels/demo", and a path of nothing but slashes becomes empty and is refused.
    std::string level = info->productionLevelPath();
    while (!level.empty() && level.back() == '/') level.pop_back();
    while (!level.empty() && level.front() == '/') level.erase(0, 1);
    if (level.empty()) {
        // Without it the default ship's path would be "/playerShip": the live
        // ship itself, copied over its own saved file.
        logLine("error", formatString("reset ship: level %s has no production directory, so no default ship; "
                                      "the saved ship stays",
                                      info->m_levelKey)
                             .c_str());
        return false;
    }
    const std::string root = env->m_templDir ? env->m_templDir->m_folderPath : std::string("/objects/");
    // The first character of the directory is cut off because root goes directly in front of it.
    const std::string target = std::string(CoGame::kPlayerShipsDir).substr(1) + "/levelShip_" + info->m_levelKey;
    if (!replacePlayerShip(root + level + "/playerShip/", root + target + "/")) return false;
    // Must be set before the reload: StateIntro reads the flag when the level opens, clears it and
    // goes straight to "build".
    g_skipIntro = true;
    game->loadLevel(-1, false);
    return true;
}

void CoLevelLogic::winLevelAtOnce() {
    if (m_battleEnding) return;
    m_materialUsed = 0;
    m_gunsUsed = 0;
    // Sets the latch itself instead of calling endBattleFor, so m_endTime and m_reports keep their
    // values and the battle is settled within this call.
    m_battleEnding = true;
    m_losingTeam = 1;
    endBattle(true);
}
