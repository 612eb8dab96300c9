#pragma once
/// `RunningLevel`: the running campaign level as the builder asks for it:
/// its key (the grab tool's target flags name it), its medal thresholds and tiers
/// (`LevelMedals`), the player's unlocks for it (its limits are those of
/// `levelResourceLimits`), and the two level-wide actions of the bar:
/// putting the level's default ship back, and the cheat that wins at once.
/// The level logic, which knows the running level and lives in the game
/// flow above the builder, implements it as a second base;
/// `findRunningLevel` finds it by what it does. Outside the campaign (no
/// running level) the thresholds are 0 and nothing is unlocked. Never freed
/// through this interface. Main thread only.

#include "builder/contracts/LevelMedals.h"

#include <string>

class Env;

class RunningLevel : public LevelMedals {
public:
    /// The running level's key ("1-1"); empty outside the campaign.
    virtual std::string levelKey() const = 0;
    /// The level's "goldMaterial" and "silverMaterial".
    virtual int levelGoldMaterial() const = 0;
    virtual int levelSilverMaterial() const = 0;
    /// Whether the player data has the piece key unlocked.
    virtual bool isPieceUnlocked(const std::string& pieceKey) = 0;
    /// Replaces the player's saved ship of the level by the level's default
    /// ship and reloads the level straight into its build phase. False (after
    /// a report) when nothing was replaced: the saved ship then stays.
    virtual bool resetPlayerShip() = 0;
    /// Wins the running level at once with no resources used; nothing while
    /// the battle is already ending.
    virtual void winLevelAtOnce() = 0;

protected:
    ~RunningLevel() = default;
};

/// The environment's first live tracked object's component implementing
/// `RunningLevel` (the level logic); null without one.
RunningLevel* findRunningLevel(Env* env);
