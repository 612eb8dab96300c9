#include "engine/InputButtonHandler.h"

#include "core/EngError.h"
#include "core/Strings.h"
#include "engine/InputFocusGroup.h"
#include "object/GameObject.h"

InputButtonHandler::InputButtonHandler(const std::string& action, InputFocusGroup* group, GameObject* owner,
                                       Callback callback, bool pressOnly)
    : m_action(action), m_pressOnly(pressOnly), m_owner(owner), m_callback(std::move(callback)) {
    // A group off the stack gets no events again; holding it would only make
    // a cycle that nothing breaks.
    if (group && !group->hasLeftStack()) m_group = group;
    InputHandlerMap& map = group ? group->handlers() : globalInputHandlers();
    map[action].push_back(StrongPtr<InputButtonHandler>(this));
}

InputButtonHandler::~InputButtonHandler() = default;

bool InputButtonHandler::isDead() const {
    // A handler bound in a group stops with the group: a menu that closes in
    // the middle of a delivery must not pass the rest of the event on.
    return !isLiveObject(m_owner.get()) || (m_group && m_group->isDead());
}

void InputButtonHandler::detach() { m_owner.reset(); }

void InputButtonHandler::call(bool pressed) const {
    if (!m_callback) {
        engError(formatMessage("input handler of \"%s\" has no callback", m_action.c_str()));
        return;
    }
    m_callback(pressed);
}
