#pragma once
// A clean input state for every test, and small helpers to build the objects
// input handlers hang off.

#include "engine/Input.h"
#include "engine/InputButtonHandler.h"
#include "engine/InputFocusGroup.h"
#include "object/GameObject.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class InputTest : public ::testing::Test {
protected:
    void SetUp() override { resetInput(); }
    void TearDown() override { resetInput(); }

    /// A live, started-or-not object (objects are live until killed).
    StrongPtr<GameObject> makeObject() {
        StrongPtr<GameObject> o(new GameObject);
        m_objects.push_back(o);
        return o;
    }

    /// A handler that records "name:press" / "name:release" in `m_calls`.
    InputButtonHandler* listen(const std::string& name, const std::string& action, InputFocusGroup* group,
                               GameObject* owner, bool pressOnly = false) {
        return new InputButtonHandler(
            action, group, owner,
            [this, name](bool pressed) { m_calls.push_back(name + (pressed ? ":press" : ":release")); }, pressOnly);
    }

    std::vector<std::string> m_calls;
    std::vector<StrongPtr<GameObject>> m_objects;
};
