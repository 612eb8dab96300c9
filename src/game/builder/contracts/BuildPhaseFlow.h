#pragma once
/// `BuildPhaseFlow`: the way out of the build phase that the builder's Go
/// button takes. The director, which runs the level's states in the game
/// flow above the builder, implements it as a second base;
/// `findBuildPhaseFlow` finds it by what it does. Never freed through this
/// interface. Main thread only.

class Env;

class BuildPhaseFlow {
public:
    /// Ends the build phase: the battle's intro begins.
    virtual void startBattleIntro() = 0;

protected:
    ~BuildPhaseFlow() = default;
};

/// The environment's first live tracked object's component implementing
/// `BuildPhaseFlow` (the director); null without one or without an environment.
BuildPhaseFlow* findBuildPhaseFlow(Env* env);
