#pragma once
/// `CameraShaker`: how the ship side asks the camera, which lives in the game
/// flow above it, to shake when a piece breaks. The flow's camera component
/// implements it as a second base; ship code finds it with `findCameraShaker`,
/// by what it does rather than by the flow's tag. Never freed through this
/// interface. Main thread only.

class Env;

class CameraShaker {
public:
    /// Starts a short shake of the view.
    virtual void shake() = 0;

protected:
    ~CameraShaker() = default;
};

/// The shaker of the environment's first live tracked object whose component
/// implements `CameraShaker` (the camera), or null without one or without an
/// environment.
CameraShaker* findCameraShaker(Env* env);
