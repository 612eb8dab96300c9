#pragma once
/// `GrabTool`: what the builder's own parts ask of its grab tool, whose
/// component lives above the builder (it also drives the camera and the
/// interface). Found on the tool object by what it does
/// (`GameObject::findComponentImplementing`). Never freed through this
/// interface. Main thread only.

class GrabTool {
public:
    /// Starts moving the selected piece at once: with multi, the whole group
    /// welded to it; with fromTray, a new piece that starts in the space "new".
    virtual void grabNew(bool multi, bool fromTray) = 0;
    /// Whether a press is pending, or pieces are being moved or turned.
    virtual bool isGrabbing() const = 0;

protected:
    ~GrabTool() = default;
};
