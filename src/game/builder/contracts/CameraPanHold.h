#pragma once
/// `CameraPanHold`: the game camera's pan as the builder's grab tool holds
/// it while a piece is dragged, so the view follows the pointer as if
/// "mousePan" were held. The camera lives in the game flow above the builder
/// and implements it as a second base; `findCameraPanHold` finds it by what
/// it does. Never freed through this interface. Main thread only.

class Env;
class GameObject;

class CameraPanHold {
public:
    /// Pans from now on for as long as the holder lives; a later holder
    /// takes the hold over.
    virtual void holdPan(GameObject* holder) = 0;
    /// Lets go of the hold when the holder has it; another holder keeps
    /// panning.
    virtual void releasePan(GameObject* holder) = 0;

protected:
    ~CameraPanHold() = default;
};

/// The environment's first live tracked object's component implementing
/// `CameraPanHold` (the camera); null without one or without an environment.
CameraPanHold* findCameraPanHold(Env* env);
