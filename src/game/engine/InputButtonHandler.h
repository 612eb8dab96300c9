#pragma once
/// `InputButtonHandler`: how game code reacts to a named input action. A
/// handler is made for one action, with an owner object whose life and
/// activity gate it and a callback taking the pressed flag; the constructor
/// registers it in a focus group (see InputFocusGroup.h) or, without one, in
/// the global handler map, whose reference keeps it alive. The maker keeps a
/// reference only when it wants to `detach` it later.
///
/// A handler is dead once its owner is gone or dead, or once the owner of
/// the group it is bound in is; its list drops it the
/// next time its action is dispatched, so nothing has to unregister. Events
/// are queued by the dispatch and delivered at the end of `updateInput`, only
/// while the handler is alive and its owner active. Main thread only.

#include "core/RefCounted.h"

#include <functional>
#include <string>

class GameObject;
class InputFocusGroup;

class InputButtonHandler : public RefCounted {
public:
    using Callback = std::function<void(bool pressed)>;

    /// Registers the handler under `action` in `group`, or globally when
    /// `group` is null. With `pressOnly` set, releases are not delivered.
    InputButtonHandler(const std::string& action, InputFocusGroup* group, GameObject* owner, Callback callback,
                       bool pressOnly);
    ~InputButtonHandler() override;

    /// True when the owner is gone or dead, or the handler's group is dead.
    bool isDead() const;
    /// Lets go of the owner: the handler is dead from now on and leaves its
    /// list at the next dispatch of its action.
    void detach();

    const std::string& action() const { return m_action; }
    bool pressOnly() const { return m_pressOnly; }
    /// The group it is registered in; null for a global handler (and for one
    /// made in a group that had already left the stack).
    InputFocusGroup* group() const { return m_group.get(); }
    GameObject* owner() const { return m_owner.get(); }
    /// Calls the callback with the pressed flag. An empty callback is a
    /// programming error: it is reported and nothing is called.
    void call(bool pressed) const;

private:
    std::string m_action;
    bool m_pressOnly;
    StrongPtr<InputFocusGroup> m_group;
    StrongPtr<GameObject> m_owner;
    Callback m_callback;
};
