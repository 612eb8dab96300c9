#pragma once
/// `BuilderButton`: a button of the interface as the builder's left bar
/// drives it: its click, its disabled and selected flags and its look. The
/// interface's button component lives above the builder; it implements this
/// as a second base, and the bar finds it on an object by what it does
/// (`GameObject::findComponentImplementing`). A disabled button raises no
/// click. Never freed through this interface. Main thread only.

#include "object/GoEvent.h"

class BuilderButton {
public:
    /// Raised when the button is clicked, never while it is disabled.
    virtual GoEventT<void()>& clickEvent() = 0;
    /// Stores the flag and shows the look.
    virtual void setDisabled(bool disabled) = 0;
    virtual bool isDisabled() const = 0;
    /// Stores the flag and shows the look.
    virtual void setSelected(bool selected) = 0;
    virtual bool isSelected() const = 0;
    /// Plays the look that the flags call for.
    virtual void updateAnim() = 0;

protected:
    ~BuilderButton() = default;
};
