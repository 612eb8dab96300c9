#pragma once
/// `HoverTarget`: whether the pointer is over a target of the interface, as
/// the builder's left bar asks for its tooltips. The interface's target
/// component lives above the builder and implements this as a second base;
/// the bar finds it by what it does (`GameObject::findComponentImplementing`).
/// Never freed through this interface. Main thread only.

class HoverTarget {
public:
    /// The pointer is over the target this frame.
    virtual bool isHovered() const = 0;

protected:
    ~HoverTarget() = default;
};
