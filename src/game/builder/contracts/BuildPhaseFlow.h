#pragma once
/// `BuildPhaseFlow`: the ways out of the build phase that the builder's
/// Go button and enemy-edit tool take. The director, which runs the level's
/// states in the game flow above the builder, implements it as a second
/// base; `findBuildPhaseFlow` finds it by what it does. Never freed through
/// this interface. Main thread only.

#include <string>

class Env;

class BuildPhaseFlow {
public:
    /// Ends the build phase: the battle's intro begins.
    virtual void startBattleIntro() = 0;
    /// Leaves the level for the enemy-ship editor on the named ship
    /// template; false, and nothing done, outside the game (no game object
    /// to load the editor).
    virtual bool editEnemyShip(const std::string& shipTemplName) = 0;

protected:
    ~BuildPhaseFlow() = default;
};

/// The environment's first live tracked object's component implementing
/// `BuildPhaseFlow` (the director); null without one or without an environment.
BuildPhaseFlow* findBuildPhaseFlow(Env* env);
