#pragma once
/// `InputFocusGroup`: modal input. Groups form a stack; only the top group's
/// handlers, followed by the global ones, receive input events, and with no
/// group on the stack nothing does. A group is pushed when it is made and
/// leaves the stack only when it is on top and its owner is gone or dead, so
/// a menu that kills its object hands the input back to the group below.
///
/// Reference cycles: a group holds its handlers, and each handler holds its
/// group. A group leaving the stack can never come back, so it lets go of its
/// handlers and its owner then; that breaks the cycles and frees a killed
/// menu's objects. Main thread only.

#include "core/RefCounted.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

class GameObject;
class InputButtonHandler;

/// Handlers by action name, each list in registration order.
using InputHandlerMap = std::map<std::string, std::vector<StrongPtr<InputButtonHandler>>>;
/// Events waiting for delivery: a handler and whether the action went down.
using InputEventQueue = std::vector<std::pair<StrongPtr<InputButtonHandler>, bool>>;

class InputFocusGroup : public RefCounted {
public:
    /// Stores the owner and pushes the group on the focus-group stack.
    explicit InputFocusGroup(GameObject* owner);
    ~InputFocusGroup() override;

    /// True when the owner is gone or dead.
    bool isDead() const;
    GameObject* owner() const { return m_owner.get(); }
    InputHandlerMap& handlers() { return m_handlers; }

    /// Queues the action's event for this group's live handlers and then for
    /// the global ones, each list in registration order; handlers with
    /// `pressOnly` get presses only. Dead handlers leave their lists here.
    void dispatch(const std::string& action, bool pressed, InputEventQueue& queue);

    /// Called when the group leaves the stack: drops the handlers and the owner.
    void leaveStack();
    /// Whether the group has left the stack. Handlers made in it later do not
    /// hold it: they can never receive anything.
    bool hasLeftStack() const { return m_leftStack; }

private:
    StrongPtr<GameObject> m_owner;
    InputHandlerMap m_handlers;
    bool m_leftStack = false;
};

/// The focus-group stack; the last entry is the top. Made on first use.
std::vector<StrongPtr<InputFocusGroup>>& focusGroupStack();
/// Handlers registered without a group.
InputHandlerMap& globalInputHandlers();
/// Pops every dead group off the top and returns the top, or null.
InputFocusGroup* topFocusGroup();
/// Whether the group is the one `topFocusGroup` returns.
bool isTopFocusGroup(const InputFocusGroup* group);
/// Takes every dead group out of the stack, wherever it stands, and every
/// dead handler out of the global map. A dead group could only ever be popped
/// on reaching the top, so nothing observable changes; it only stops holding
/// killed objects (after a level switch, say) until then.
void dropDeadFocusGroups();
/// Empties the stack (releasing every group) and the global handlers: for
/// shutdown and for tests that need a clean input state.
void clearFocusGroups();
