#pragma once
/// `BattlePhase`: how far the current level's battle has come, as the ship
/// side asks the director, which lives in the game flow above it. The flow's
/// director component implements it as a second base; ship code (and the
/// builder) asks through `isBattleIntroStarted`, `isBattleStarted` and
/// `isEnemyEditMode`, which find it by what it does rather than by the flow's
/// tag. Never freed through this interface. Main thread only.

class Env;

class BattlePhase {
public:
    /// The battle intro of the current level has begun (it stays so for the level).
    virtual bool battleIntroStarted() const = 0;
    /// The battle itself has begun.
    virtual bool battleStarted() const = 0;
    /// The level is the enemy-ship editor (it stays so for the level).
    virtual bool enemyEditMode() const = 0;

protected:
    ~BattlePhase() = default;
};

/// Whether the battle intro has begun, as the environment's first live
/// tracked object whose component implements `BattlePhase` (the director)
/// says; false without one or without an environment.
bool isBattleIntroStarted(Env* env);
/// Whether the battle has begun, as that object says; false without one or
/// without an environment.
bool isBattleStarted(Env* env);
/// Whether the level is the enemy-ship editor, as that object says; false
/// without one or without an environment.
bool isEnemyEditMode(Env* env);
