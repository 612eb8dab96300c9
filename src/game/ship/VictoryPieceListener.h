#pragma once
/// `VictoryPieceListener`: how the ship side tells the level logic, which
/// lives in the game flow above it, that a victory piece is lost. The flow's
/// level-logic component implements it as a second base; ship code finds it
/// with `findVictoryPieceListener`, by what it does rather than by the flow's
/// tag. The level-logic object also carries the level's debris manager, so
/// the object that implements this is where broken pieces leave their debris.
/// Never freed through this interface. Main thread only.

class Env;
class GameObject;

class VictoryPieceListener {
public:
    /// The piece's health ran out; the piece is still alive during the call.
    virtual void onVictoryPieceDestroyed(GameObject* piece) = 0;

protected:
    ~VictoryPieceListener() = default;
};

/// The environment's first live tracked object whose component implements
/// `VictoryPieceListener` (the level logic), or null without one or without
/// an environment.
GameObject* findVictoryPieceListenerObject(Env* env);
/// That object's listener, or null.
VictoryPieceListener* findVictoryPieceListener(Env* env);
