#include "engine/InputFocusGroup.h"

#include "engine/InputButtonHandler.h"
#include "object/GameObject.h"

#include <algorithm>

namespace {

// Drops the dead handlers of the list, keeping the order, then queues the
// event for the rest. A copy is walked: queuing touches no list, but the
// handlers' references must outlive any change the list sees later.
void dispatchList(std::vector<StrongPtr<InputButtonHandler>>& list, bool pressed, InputEventQueue& queue) {
    std::vector<StrongPtr<InputButtonHandler>> live;
    live.reserve(list.size());
    for (const StrongPtr<InputButtonHandler>& h : list) {
        if (!h->isDead()) live.push_back(h);
    }
    list = live;
    for (const StrongPtr<InputButtonHandler>& h : live) {
        if (pressed || !h->pressOnly()) queue.emplace_back(h, pressed);
    }
}

}  // namespace

InputFocusGroup::InputFocusGroup(GameObject* owner) : m_owner(owner) {
    focusGroupStack().push_back(StrongPtr<InputFocusGroup>(this));
}

InputFocusGroup::~InputFocusGroup() = default;

bool InputFocusGroup::isDead() const { return !isLiveObject(m_owner.get()); }

void InputFocusGroup::dispatch(const std::string& action, bool pressed, InputEventQueue& queue) {
    dispatchList(m_handlers[action], pressed, queue);
    dispatchList(globalInputHandlers()[action], pressed, queue);
}

void InputFocusGroup::leaveStack() {
    // Moved out first: freeing a handler may free this group.
    StrongPtr<InputFocusGroup> self(this);
    InputHandlerMap handlers;
    handlers.swap(m_handlers);
    m_owner.reset();
    m_leftStack = true;
}

std::vector<StrongPtr<InputFocusGroup>>& focusGroupStack() {
    // Never freed: its groups hold game objects, which must not be destroyed
    // during the program's static teardown.
    static auto* s = new std::vector<StrongPtr<InputFocusGroup>>();
    return *s;
}

InputHandlerMap& globalInputHandlers() {
    static auto* s = new InputHandlerMap();
    return *s;
}

InputFocusGroup* topFocusGroup() {
    std::vector<StrongPtr<InputFocusGroup>>& stack = focusGroupStack();
    while (!stack.empty() && stack.back()->isDead()) {
        StrongPtr<InputFocusGroup> popped = stack.back();
        stack.pop_back();
        popped->leaveStack();
    }
    return stack.empty() ? nullptr : stack.back().get();
}

bool isTopFocusGroup(const InputFocusGroup* group) { return group == topFocusGroup(); }

void dropDeadFocusGroups() {
    std::vector<StrongPtr<InputFocusGroup>>& stack = focusGroupStack();
    std::vector<StrongPtr<InputFocusGroup>> live, dead;
    for (const StrongPtr<InputFocusGroup>& group : stack) (group->isDead() ? dead : live).push_back(group);
    stack.swap(live);
    for (const StrongPtr<InputFocusGroup>& group : dead) group->leaveStack();
    for (auto& entry : globalInputHandlers()) {
        std::vector<StrongPtr<InputButtonHandler>>& list = entry.second;
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [](const StrongPtr<InputButtonHandler>& h) { return h->isDead(); }),
                   list.end());
    }
}

void clearFocusGroups() {
    std::vector<StrongPtr<InputFocusGroup>> stack;
    stack.swap(focusGroupStack());
    for (const StrongPtr<InputFocusGroup>& group : stack) group->leaveStack();
    InputHandlerMap global;
    global.swap(globalInputHandlers());
}
