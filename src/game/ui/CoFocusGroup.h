#pragma once
/// `CoFocusGroup`: gives its object an input focus group (see
/// engine/InputFocusGroup.h). Screens and modal pieces of the interface carry
/// one, and the components that listen to input actions make their handlers
/// in the group of the right object; a newer group takes the input from every
/// older one for as long as its object lives. With "fake" set the component
/// joins the group on top when it starts instead, so the object shares the
/// current focus rather than taking it (with an empty stack it makes its own).
///
/// Starts in phase 0, before the object's other components, so they can bind
/// handlers in the group from their own start.

#include "object/ComponentFamily.h"

class InputFocusGroup;

class CoFocusGroup : public ComponentT<CoFocusGroup> {
public:
    static constexpr const char* className = "CoFocusGroup";
    struct MyDef : ComponentDefT<CoFocusGroup> {
        MyDef();
    };

    CoFocusGroup();
    ~CoFocusGroup() override;

    void start(int phase) override;

    /// The group the object's handlers bind in; null until the component starts.
    InputFocusGroup* getGroup() const { return m_group.get(); }

    StrongPtr<InputFocusGroup> m_group;  ///< set at start
    bool m_fake = false;                 ///< join the top group instead of making one
};
using CoTemplCoFocusGroup = CoTemplT<CoFocusGroup>;
