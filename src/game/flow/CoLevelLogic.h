#pragma once
/// `CoLevelLogic` (tag "levelLogic"): the rules of a level's battle. For now
/// it decides when a battle ends: when a team has lost its last victory piece
/// (`onVictoryPieceDestroyed`) or its last working gun (`onGunLost`), the
/// battle ends for that team two seconds after the whole second of the
/// moment. Recording the result and showing the menus come with the game
/// flow. At its start it learns which campaign level runs (`m_level`), which
/// the player data's unlocks and the director's states read. Its object also
/// carries the level's debris manager, and its object directory is where the
/// director's states make their objects. The environment tracks level-logic
/// objects.

#include "builder/RunningLevel.h"
#include "object/ComponentFamily.h"
#include "ship/BattleListeners.h"

class CoLevelLogic : public ComponentT<CoLevelLogic>,
                     public VictoryPieceListener,
                     public GunLostListener,
                     public RunningLevel {
public:
    static constexpr const char* className = "CoLevelLogic";
    struct MyDef : ComponentDefT<CoLevelLogic> {
        MyDef();
    };

    /// Takes the running level from the level list at the player data's last
    /// level (kept inside the list) and, unless the battle is an attract one,
    /// marks it started; thinks at priority 2, after the director.
    void start(int phase) override;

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

    /// The builder's view of the running level (`RunningLevel`): thresholds
    /// from its level info, limits and unlocks from the player data.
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

    bool isBattleEnding() const { return m_battleEnding; }
    /// Ends the battle: in an attract battle the sequence goes on to its next
    /// ship; a win of a campaign level records the run (`m_materialUsed`,
    /// `m_gunsUsed`) as the level's, saving the player data.
    void endBattle(bool won);

    bool m_battleEnding = false;    ///< a team has lost; the end time is set
    float m_endTime = 0.0f;         ///< environment time at which the battle ends
    int m_losingTeam = -1;          ///< the team that lost
    int m_reports = 0;              ///< losses reported that ended the battle
    int m_materialUsed = 0;         ///< material the player's ship used in the battle
    int m_gunsUsed = 0;             ///< gun slots the player's ship used in the battle
    StrongPtr<GameObject> m_level;  ///< the running level's level-info object; null outside the campaign

private:
    void endBattleFor(int team);
};
using CoTemplCoLevelLogic = CoTemplT<CoLevelLogic>;
