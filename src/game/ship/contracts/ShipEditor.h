#pragma once
/// `ShipEditor`: marks the component that edits ships in the build phase
/// (the ship builder, which lives above the ship code). Ship code asks
/// `isShipEditorLive` whether the build phase is on, by what the component is
/// rather than by the builder's tag: a weld losing its pieces then leaves the
/// ship's template instead of dying. Never freed through this interface.
/// Main thread only.

class Env;

class ShipEditor {
protected:
    ~ShipEditor() = default;
};

/// Whether the environment has a live tracked object whose component
/// implements `ShipEditor`; false without an environment.
bool isShipEditorLive(Env* env);
