#pragma once
/// The ship side's listeners for what a battle loses: how pieces and guns
/// tell the level logic, which lives in the game flow above them, that a
/// victory piece or a gun is gone. The flow's level-logic component
/// implements them as second bases; lower areas find them by what they do
/// rather than by the flow's tag. Never freed through these interfaces. Main
/// thread only.
///
/// `VictoryPieceListener`: the level-logic object also carries the level's
/// debris manager, so the object that implements it is where broken pieces
/// leave their debris.

class Env;
class GameObject;

class VictoryPieceListener {
public:
    /// The piece's health ran out; the piece is still alive during the call.
    virtual void onVictoryPieceDestroyed(GameObject* piece) = 0;

protected:
    ~VictoryPieceListener() = default;
};

/// `GunLostListener`: a gun stopped working, its piece destroyed or broken
/// off its ship; the listener decides whether its team has any gun left.
class GunLostListener {
public:
    /// The gun object; it may still be alive (a disconnected piece) or dying.
    virtual void onGunLost(GameObject* gun) = 0;

protected:
    ~GunLostListener() = default;
};

/// The environment's first live tracked object whose component implements
/// `VictoryPieceListener` (the level logic), or null without one or without
/// an environment.
GameObject* findVictoryPieceListenerObject(Env* env);
/// That object's listener, or null.
VictoryPieceListener* findVictoryPieceListener(Env* env);
/// The environment's first live tracked object's `GunLostListener`, or null
/// without one or without an environment.
GunLostListener* findGunLostListener(Env* env);
