#pragma once
/// What the ship side tells the game flow, which lives above it, and asks of
/// it: the level logic hears of lost victory pieces, the camera shakes when a
/// piece breaks, the director says how far the battle has come. The flow's
/// components implement these; ship code finds them on the environment's
/// "levelLogic", "camera" and "director" objects.

#include <string>

class Env;
class GameObject;

class VictoryPieceListener {
public:
    /// The piece's health ran out; the piece is still alive during the call.
    virtual void onVictoryPieceDestroyed(GameObject* piece) = 0;

protected:
    ~VictoryPieceListener() = default;
};

class CameraShaker {
public:
    /// Starts a short shake of the view.
    virtual void shake() = 0;

protected:
    ~CameraShaker() = default;
};

class BattlePhase {
public:
    /// The battle intro of the current level has begun (it stays so for the level).
    virtual bool battleIntroStarted() const = 0;
    /// The battle itself has begun.
    virtual bool battleStarted() const = 0;

protected:
    ~BattlePhase() = default;
};

/// The first live object of the environment carrying the component of that
/// tag (tracked by the environment), or null.
GameObject* firstTrackedObject(Env* env, const std::string& tag);
/// The level logic's listener, or null without a level-logic object.
VictoryPieceListener* findVictoryPieceListener(Env* env);
/// The camera's shaker, or null without a camera object.
CameraShaker* findCameraShaker(Env* env);
/// Whether the environment's director has entered the battle intro; false
/// without a director.
bool isBattleIntroStarted(Env* env);
/// Whether the environment's first director has started the battle; false
/// without a director.
bool isBattleStarted(Env* env);
