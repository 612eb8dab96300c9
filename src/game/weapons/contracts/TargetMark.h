#pragma once
/// `TargetMark`: a numbered mark the player set on a piece of an enemy ship
/// in the build phase, telling the player's ship what to shoot first. The
/// marks live with the builder, above the weapons; the player ship AI finds
/// them by what they do (`Env::trackedObjectsImplementing`). Never freed
/// through this interface. Main thread only.

class GameObject;

class TargetMark {
public:
    /// The mark's order: the smallest is shot at first.
    virtual int markOrder() const = 0;
    /// The marked piece; null while the mark has not found it (or never will).
    virtual GameObject* markedObject() const = 0;

protected:
    ~TargetMark() = default;
};
