/*
 * Runs one battle of a level from its start to the menu that follows it. `start` picks the level
 * from the player data, and `update` notices the battle's beginning and notes what the player's
 * ship used. Reports of lost victory pieces and guns decide the losing team through
 * `endBattleFor`, which only sets an end time; `update` calls `endBattle` when that time comes.
 * `m_ending` is the latch between the two: once set, further reports are ignored. `endBattle`
 * scores a win, records it through CoLevelInfo and opens the menu, or moves the attract sequence
 * on.
 */
#include "flow/campaign/CoLevelLogic.h"

#include "builder/CoResourceManager.h"
#include "core/FormatString.h"
#include "core/Log.h"
#include "engine/Sound.h"
#include "flow/campaign/CoGame.h"
#include "flow/campaign/CoLevelInfo.h"
#include "flow/campaign/CoPlayerData.h"
#include "flow/campaign/GameFrame.h"
#include "flow/campaign/PlayerShipSeed.h"
#include "flow/menus/CoUiVictoryMenu.h"
#include "object/Env.h"
#include "object/EnvDir.h"
#include "object/GoTempl.h"
#include "object/TemplDir.h"
#include "physics/BitCollection.h"
#include "physics/CoBody.h"
#include "ship/CoCrewMan.h"
#include "ship/CoPiece.h"
#include "ship/CoShip.h"
#include "ship/CoTeamOwned.h"
#include "ship/CoVictoryPiece.h"
#include "ship/contracts/BattlePhase.h"
#include "ui/CoUiButton.h"
#include "weapons/CoGun.h"

namespace {

// Seconds between the loss and the end of the battle.
const float kEndDelay = 2.0f;

}  // namespace

CoLevelLogic::MyDef::MyDef() {
    m_steersTheGame = true;
    m_trackInEnv = true;
}

void CoLevelLogic::start(int /*phase*/) {
    Env* env = getOwner()->getEnv();
    std::vector<StrongPtr<GameObject>>* levels = env ? &levelInfoList(*env) : nullptr;
    // With an empty campaign `m_level` stays unset; the tier and medal queries then answer 0 and
    // `levelKey` an empty string.
    if (levels && !levels->empty()) {
        CoPlayerData* data = findPlayerData(*env);
        // A saved index beyond the list (a campaign that shrank) must still name a level.
        m_level = (*levels)[size_t(clampLevelIndex(*env, data ? data->m_lastLevel : 0))];
        // Refused in an attract battle, which plays the level without the player.
        m_level->co<CoLevelInfo>()->markLevelStarted();
    }
    addThinker(2.0f);
}

void CoLevelLogic::update(float /*dt*/) {
    Env* env = getOwner()->getEnv();
    if (!env) return;
    // Done once, at the first update, and judged by the objects that exist by then.
    if (!m_levelChecked) {
        m_levelChecked = true;
        reportMissingBattleParts(*env);
    }
    if (!m_started && isBattleStarted(env)) {
        logLine("levelogic", "startBattle");
        m_started = true;
        // Taken as the battle starts, so damage during the fight does not by itself change the
        // numbers that `endBattle` scores.
        recordPlayerResources(true);
    }
    // 0 means that no end is scheduled. It is cleared first so that the battle ends only once. The
    // player is team 0, so any other losing team means a win.
    if (m_endTime > 0 && float(m_endTime) <= env->m_time) {
        m_endTime = 0;
        endBattle(m_losingTeam != 0);
    }
    // A battle already decided is left to its own end time. The `false` passed below has no effect
    // on an attract battle, because `endBattle` moves on to the next ship before it looks at the
    // result.
    if (m_started && !m_ending && env->m_time >= kAttractBattleTime) {
        CoGame* game = findCoGame(*env);
        if (game && game->m_attract) {
            m_ending = true;
            logLine("levelogic", "attract battle out of time");
            endBattle(false);
        }
    }
}

void CoLevelLogic::reportMissingBattleParts(Env& env) {
    // Either lack makes a battle that can never end, and nothing else says so.
    bool enemy = false;
    for (const StrongPtr<GameObject>& ship : env.objectsWithComponent(CoShip::typeName())) {
        // Team 0 is the player's; a ship counts as an enemy only while alive and with a team above
        // 0.
        if (!ship->isDead() && findTeamId(ship.get()) > 0) enemy = true;
    }
    const unsigned groundBit = CollisionBits::bitOf("groundPhysical");
    bool ground = false;
    for (const StrongPtr<GameObject>& object : env.m_objects) {
        const CoBody* body = object->isDead() ? nullptr : object->find<CoBody>();
        // The categories are bits of a mask, so a body that belongs to other categories as well
        // still counts as ground.
        if (body && (body->m_collideBelong & groundBit)) ground = true;
    }
    const std::string where = sourceLocationOf(getOwner());
    if (!enemy) {
        logLine("error", formatString("%s: the level has no enemy ship (a \"ship\" of a team above 0); its "
                                      "battle can never be won",
                                      where)
                             .c_str());
    }
    if (!ground) {
        logLine("error", formatString("%s: the level has no ground (no body of the collision category "
                                      "\"groundPhysical\"); the ships fall without end",
                                      where)
                             .c_str());
    }
}

// Values are overwritten, not added up: with `firstShipOnly` off, the last living player ship that
// has a resource manager decides.
void CoLevelLogic::recordPlayerResources(bool firstShipOnly) {
    Env* env = getOwner()->getEnv();
    if (!env) return;
    for (const StrongPtr<GameObject>& ship : env->objectsWithComponent(CoShip::typeName())) {
        if (ship->isDead() || findTeamId(ship.get()) != 0) continue;
        if (const CoResourceManager* resources = ship->find<CoResourceManager>()) {
            m_materialUsed = resources->m_materialUsed;
            m_gunsUsed = resources->m_gunsUsed;
        }
        // Stops at the first living player ship even if it has no resource manager; the earlier
        // values then stay.
        if (firstShipOnly) break;
    }
}

// A team loses with its last victory piece. With two pieces, the first report finds the other one
// alive and returns; the second finds none and ends the battle.
void CoLevelLogic::onVictoryPieceDestroyed(GameObject* piece) {
    if (m_ending || !piece) return;
    const int team = findTeamId(piece);
    for (const StrongPtr<GameObject>& other : piece->getEnv()->objectsWithComponent(CoVictoryPiece::typeName())) {
        // The reported piece is left out by identity, since it need not be marked dead yet when
        // the report arrives.
        if (other.get() != piece && !other->isDead() && findTeamId(other.get()) == team) return;
    }
    endBattleFor(team);
}

// A team loses when no usable gun is left. A gun that still exists counts only on a living piece
// that is connected, so guns on broken-off parts do not keep the team in the battle.
void CoLevelLogic::onGunLost(GameObject* gun) {
    if (m_ending || !gun) return;
    const int team = findTeamId(gun);
    for (const StrongPtr<GameObject>& other : gun->getEnv()->objectsWithComponent(CoGun::typeName())) {
        if (other.get() == gun || other->isDead() || findTeamId(other.get()) != team) continue;
        CoPiece* piece = other->findAncestor<CoPiece>();
        if (piece && piece->m_connected && !piece->getOwner()->isDead()) return;
    }
    // A copy: a surrender plays animations, which may start or end objects.
    const std::vector<StrongPtr<GameObject>> crew = gun->getEnv()->objectsWithComponent(CoCrewMan::typeName());
    for (const StrongPtr<GameObject>& member : crew) {
        if (member->isDead() || findTeamId(member.get()) != team) continue;
        // Only the crew of the team that lost its guns gives up; losing the last victory piece
        // triggers no surrender.
        if (auto* man = member->find<CoCrewMan>()) man->surrender();
    }
    endBattleFor(team);
}

// Schedules the end instead of carrying it out, so the fight stays visible for a moment. With the
// clock at 10.7 the sum 12.7 is cut to 12, and `update` ends the battle about 1.3 seconds later.
void CoLevelLogic::endBattleFor(int team) {
    Env* env = getOwner()->getEnv();
    logLine("levelogic", "end");
    killingBlow();
    m_ending = true;
    // Truncated: the battle ends at the first whole second at least two seconds on.
    m_endTime = int((env ? env->m_time : 0.0f) + kEndDelay);
    // Kept for `update`, which derives won or lost from it when the end time arrives.
    m_losingTeam = team;
    ++m_reports;
}

void CoLevelLogic::killingBlow() {
    playSound("killingBlow");
    if (!m_hud) return;
    m_hud->kill();
    // Cleared so that a later call plays the sound without killing the same object again.
    m_hud = nullptr;
}

// Returns the menu not yet started, or null if its template is missing. `endBattle` starts it once
// its fields and buttons are set.
StrongPtr<GameObject> CoLevelLogic::makeMenu(const char* path) {
    Env* env = getOwner()->getEnv();
    const std::string p(path);
    // The folder part of the path: "/a/b/menu" gives "/a/b". The template is looked up only if
    // that folder exists.
    const std::string dirPath = p.substr(0, p.rfind('/'));
    GoTempl* templ = env && env->m_templDir && env->m_templDir->dirAt(dirPath) ? env->findTempl(p) : nullptr;
    if (!templ) {
        logLine("error",
                formatString("%s: no menu template %s; the battle ends without a menu", templPathOf(getOwner()), path)
                    .c_str());
        return nullptr;
    }
    // The menu goes beside this object, or into the root directory when the owner has none.
    EnvDir* dir = getOwner()->m_envDir.get();
    return templ->instantiate(dir ? dir : env->m_rootDir.get(), nullptr, false, nullptr, true);
}

void CoLevelLogic::endBattle(bool won) {
    Env* env = getOwner()->getEnv();
    if (!env) return;
    CoGame* game = findCoGame(*env);
    // Comes before sound, scoring and menu, so an attract battle never records a win for the
    // player.
    if (game && game->m_attract) {
        game->nextAttractShip();
        return;
    }
    playSound(won ? "battleWon" : "battleLost");
    playMusic(won ? "mBattleWon" : "mBattleLost");
    StrongPtr<GameObject> menu = makeMenu(won ? kVictoryMenu : kFailMenu);
    if (won && m_level) {
        CoLevelInfo* info = m_level->co<CoLevelInfo>();
        const int tier = info->scoreTier(m_materialUsed, m_gunsUsed);
        // Must be worked out before `recordLevelWon`, which overwrites `m_tier`. A first win is
        // new even at tier 0; on a beaten level with tier 1, only tier 2 is new.
        const bool newBest = !info->m_beaten || tier > info->m_tier;
        if (CoUiVictoryMenu* victory = menu ? menu->find<CoUiVictoryMenu>() : nullptr) victory->m_newBest = newBest;
        info->recordLevelWon(m_materialUsed, m_gunsUsed);
        logLine("levelLogic", formatString("%s score tier %d (%d %d) %s", info->m_displayName, tier, m_materialUsed,
                                           m_gunsUsed, newBest ? "new!" : "")
                                  .c_str());
    }
    // Placed after the recording, so a missing menu does not cost the player the win.
    if (!menu) return;
    if (!won) {
        const struct {
            const char* name;
            void (*onClick)(Env*);
        } buttons[] = {{"buttonRetry", &onRetryClicked}, {"buttonQuit", &onQuitClicked}};
        for (const auto& b : buttons) {
            GameObject* object = menu->findDescendant(b.name);
            CoUiButton* button = object ? object->find<CoUiButton>() : nullptr;
            if (!button) {
                logLine("error", formatString("%s: no button %s", templPathOf(menu.get()), b.name).c_str());
                // A missing button is logged and skipped, and the other one still gets its
                // handler.
                continue;
            }
            // The handler is copied because the click comes after this function has returned, when
            // the local table no longer exists.
            void (*onClick)(Env*) = b.onClick;
            button->m_clickEvent->subscribe(getOwner(), [env, onClick]() { onClick(env); });
        }
    }
    // Last, so that the menu starts with `m_newBest` and its click handlers already in place.
    menu->start();
}

int CoLevelLogic::levelMaterialTier(int material) const {
    return m_level ? m_level->co<CoLevelInfo>()->materialTier(material) : 0;
}

int CoLevelLogic::levelGunTier(int guns) const { return m_level ? m_level->co<CoLevelInfo>()->gunTier(guns) : 0; }

void onRetryClicked(Env* env) {
    CoGame* game = env ? findCoGame(*env) : nullptr;
    if (!game) return;
    g_skipIntro = true;
    // -1 stands for the player data's last level, so the level just played is loaded again.
    game->loadLevel(-1, false);
}

void onQuitClicked(Env* env) {
    CoGame* game = env ? findCoGame(*env) : nullptr;
    if (game) game->showLevelSelect(false);
}

CoLevelInfo* CoLevelLogic::levelInfo() const { return m_level ? m_level->find<CoLevelInfo>() : nullptr; }

CoLevelLogic* findLevelLogic(Env* env) { return env ? env->first<CoLevelLogic>() : nullptr; }

std::string CoLevelLogic::levelKey() const {
    const CoLevelInfo* info = levelInfo();
    return info ? info->m_levelKey : std::string();
}

int CoLevelLogic::levelGoldMaterial() const { return m_level ? m_level->co<CoLevelInfo>()->m_goldMaterial : 0; }

int CoLevelLogic::levelSilverMaterial() const { return m_level ? m_level->co<CoLevelInfo>()->m_silverMaterial : 0; }

// Without player data every piece counts as locked.
bool CoLevelLogic::isPieceUnlocked(const std::string& pieceKey) {
    Env* env = getOwner()->getEnv();
    CoPlayerData* data = env ? findPlayerData(*env) : nullptr;
    return data && data->isUnlocked(pieceKey);
}

// Checks everything first, then replaces the saved ship, then reloads. The order matters: a
// refusal leaves the saved ship as it was, and the reload must come after the copy so that the
// level is built on the fresh ship.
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
    std::string defaultShip, savedShip;
    if (!game->playerShipFolders(info->productionLevelPath(), info->m_levelKey, defaultShip, savedShip)) {
        // Without it the default ship's path would be "/playerShip": the live
        // ship itself, copied over its own saved file.
        logLine("error", formatString("reset ship: level %s has no production directory, so no default ship; "
                                      "the saved ship stays",
                                      info->m_levelKey)
                             .c_str());
        return false;
    }
    // If the replacement fails, the running level simply goes on without a reload.
    if (!replacePlayerShip(defaultShip, savedShip)) return false;
    g_skipIntro = true;
    game->loadLevel(-1, false);
    return true;
}

// Ends the battle in the same call, without the delay or the killing blow. Zero material and zero
// guns earn the top tier as long as the gold limits are not negative, and the win is recorded like
// any other.
void CoLevelLogic::winLevelAtOnce() {
    if (m_ending) return;
    m_materialUsed = 0;
    m_gunsUsed = 0;
    // Set before `endBattle` so that later reports of lost pieces or guns cannot end the battle a
    // second time.
    m_ending = true;
    m_losingTeam = 1;
    endBattle(true);
}
