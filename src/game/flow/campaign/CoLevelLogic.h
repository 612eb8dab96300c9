#pragma once
/// `CoLevelLogic` (tag "levelLogic"): the rules of a level's battle. At the
/// battle start it learns what the player's ship uses (material and gun
/// slots); when a team has lost its last victory piece (`onVictoryPieceDestroyed`)
/// or its last working gun (`onGunLost`) it plays the killing blow, removes
/// the battle HUD and ends the battle two seconds later, rounded down to a
/// whole second of the level clock (`endBattle`): the win or loss sound and
/// music, the victory or failure menu, and on a win the medal recorded in the
/// saved player data. An attract battle has no menu: its end, or
/// `kAttractBattleTime` of battle without one, moves the attract sequence on
/// to its next battle. At its start it learns which campaign level runs
/// (`m_level`), which the player data's unlocks and the director's states
/// read. Its object also carries the level's debris manager, and its object
/// directory is where the director's states make their objects. The
/// environment tracks level-logic objects. Thinks at priority 2, after the
/// director. Main thread only.

#include "builder/contracts/RunningLevel.h"
#include "object/ComponentFamily.h"
#include "ship/contracts/BattleListeners.h"

class CoLevelInfo;

class CoLevelLogic : public ComponentT<CoLevelLogic>,
                     public VictoryPieceListener,
                     public GunLostListener,
                     public RunningLevel {
public:
    static constexpr const char* className = "CoLevelLogic";
    struct MyDef : ComponentDefT<CoLevelLogic> {
        MyDef();
    };

    /// The menus the battle's end shows.
    static constexpr const char* kVictoryMenu = "/templs/pauseMenus/victory/menu";
    static constexpr const char* kFailMenu = "/templs/pauseMenus/fail/menu";
    /// Seconds of battle (the level clock, reset when the battle intro
    /// begins) after which an attract battle moves on undecided: nobody
    /// watches a show whose ships have stalled out of each other's reach.
    static constexpr float kAttractBattleTime = 90.0f;

    /// Takes the running level from the level list at the player data's last
    /// level (kept inside the list) and, unless the battle is an attract one,
    /// marks it started; thinks at priority 2, after the director.
    void start(int phase) override;
    /// At the first update, when every object of the level has started,
    /// reports on "error" a level whose battle can never end: one without an
    /// enemy ship (a ship of a team above 0) or without ground (a body
    /// of the collision category "groundPhysical"). At the first update after
    /// the battle began, takes the player's ship's resources; at the end
    /// time, ends the battle.
    void update(float dt) override;

    /// Ends the battle for the piece's team unless it is ending already or the
    /// team has another live victory piece (the reported one, still alive, is
    /// left out).
    void onVictoryPieceDestroyed(GameObject* piece) override;
    /// Ends the battle for the gun's team unless it is ending already or
    /// another gun of that team sits on a piece still connected.
    void onGunLost(GameObject* gun) override;

    /// The running level's tiers (`CoLevelInfo::materialTier`, `gunTier`);
    /// 0 outside the campaign, where no level sets thresholds.
    int levelMaterialTier(int material) const override;
    int levelGunTier(int guns) const override;

    bool isBattleEnding() const { return m_ending; }
    /// Plays "killingBlow" and removes the battle HUD (which ends fast-forward).
    void killingBlow();
    /// The builder's view of the running level (`RunningLevel`): thresholds
    /// from its level info, limits and unlocks from the player data.
    std::string levelKey() const override;
    int levelGoldMaterial() const override;
    int levelSilverMaterial() const override;
    bool isPieceUnlocked(const std::string& pieceKey) override;
    /// Copies the level's default ship over its saved ship and reloads the
    /// level into its build phase. Refused (logged, the saved ship kept)
    /// outside the campaign, for an unsafe level key and for a level without
    /// a production directory, whose default ship would be the live one.
    bool resetPlayerShip() override;
    /// Counts no resources used, makes the enemy (team 1) the loser and ends
    /// the battle as won.
    void winLevelAtOnce() override;

    /// Ends the battle: in an attract battle the sequence goes on to its next
    /// ship; otherwise the win or loss sound and music and the victory or
    /// failure menu. A win of a campaign level records the run
    /// (`m_materialUsed`, `m_gunsUsed`) as the level's, saving the player
    /// data; a loss binds the failure menu's retry and quit.
    void endBattle(bool won);
    /// Takes the material and gun slots in use from the player's ships (the
    /// last one wins), or from the first of them only.
    void recordPlayerResources(bool firstShipOnly = false);

    bool m_ending = false;          ///< a team has lost; later reports are ignored
    int m_losingTeam = -1;          ///< the team that lost; the player won when not 0
    int m_materialUsed = 0;         ///< material the player's ship used in the battle
    int m_gunsUsed = 0;             ///< gun slots the player's ship used in the battle
    int m_endTime = 0;              ///< whole second of the level clock at which the battle ends; 0 none
    bool m_started = false;         ///< the battle start has been seen
    bool m_levelChecked = false;    ///< the level's enemy ship and ground have been looked for
    StrongPtr<GameObject> m_hud;    ///< the battle HUD, handed over by the battle intro
    StrongPtr<GameObject> m_level;  ///< the running level's level-info object; null outside the campaign
    int m_reports = 0;              ///< losses reported that ended the battle

    /// The running level's info; null outside the campaign.
    CoLevelInfo* levelInfo() const;

private:
    void endBattleFor(int team);
    void reportMissingBattleParts(Env& env);
    /// The menu's template, or null (logged) when the data has none.
    StrongPtr<GameObject> makeMenu(const char* path);
};
using CoTemplCoLevelLogic = CoTemplT<CoLevelLogic>;

/// The environment's level logic; null outside a level (a menu, the start
/// screen) or without an environment, with no report.
CoLevelLogic* findLevelLogic(Env* env);

/// The failure menu's buttons: the same level again, straight into its build
/// phase, or back to the level select.
void onRetryClicked(Env* env);
void onQuitClicked(Env* env);
