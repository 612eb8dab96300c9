#pragma once
/// `FocusGroupSource`: an object's input focus group, as the builder asks for
/// it. The interface's focus group component lives above the builder; it
/// implements this as a second base, and the builder finds it among an
/// object's components by type (`GameObject::findComponentImplementing`), so
/// it binds its tool keys in the group of its HUD without naming the
/// interface's tag. Never freed through this interface. Main thread only.

class InputFocusGroup;

class FocusGroupSource {
public:
    /// The group handlers bind in; null until the component has started.
    virtual InputFocusGroup* getGroup() const = 0;

protected:
    ~FocusGroupSource() = default;
};
