#pragma once
/// `CoUiButton` (tag "uiButton"): a push or drag button on the object's
/// "uiTarget". A push button clicks when a press that began on it ends,
/// wherever the pointer is then, and plays "buttonPress"; a drag button
/// fires its click when the press goes down and its release event when it
/// ends. A disabled button ignores presses and shows "idle". Its look is a
/// looping animation of the object's "animator" (none: no look), chosen from
/// the disabled, pressed, hovered and selected flags (`animNameFor`).
///
/// Without a "uiTarget" beside it the button is reported once at start and
/// stays inert. Main thread only.

#include "object/ComponentFamily.h"
#include "object/GoEvent.h"

class CoAnimator;
class CoUiTarget;

class CoUiButton : public ComponentT<CoUiButton> {
public:
    static constexpr const char* className = "CoUiButton";
    struct MyDef : ComponentDefT<CoUiButton> {
        MyDef();
    };

    CoUiButton();
    ~CoUiButton() override;

    /// Listens to the target's hover and press events and shows the first look.
    void start(int phase) override;
    /// Plays the look that the flags call for.
    void updateAnim();
    /// Property "selected": stores the flag and shows the look.
    void setSelected(bool selected);
    /// Stores the flag and shows the look.
    void setDisabled(bool disabled);
    GoEventT<void()>& clickEvent() { return *m_clickEvent; }
    bool isDisabled() const { return m_disabled; }
    bool isSelected() const { return m_selected; }
    void onHover(bool hovered);
    void onPress(bool pressed);

    CoUiTarget* m_uiTarget = nullptr;            ///< sibling, wired at start; its events drive the button
    CoAnimator* m_animator = nullptr;            ///< sibling, wired at start; shows the look
    StrongPtr<GoEventT<void()>> m_clickEvent;    ///< the button's click
    StrongPtr<GoEventT<void()>> m_releaseEvent;  ///< a drag button's release
    bool m_selected = false;                     ///< "selected": shows the selected look
    bool m_dragButton = false;                   ///< "dragButton": click on press-down, release event on release
    bool m_disabled = false;                     ///< ignores presses and shows "idle"; set by code
    bool m_held = false;                         ///< a drag button went down and its release is due
};
using CoTemplCoUiButton = CoTemplT<CoUiButton>;

/// The look of a button: "idle" when disabled; else "depressed" when pressed
/// and hovered; else "selected" when selected; else "hover" when hovered
/// and not pressed; else "idle".
const char* animNameFor(bool disabled, bool pressed, bool hovered, bool selected);

/// Plays the named look on the animator as a looping request that replaces its queue.
void playLook(CoAnimator& animator, const char* name);

/// Reports once, for a widget of the kind on the object, that the sibling
/// `what` it needs is missing and that the widget stays inert.
void reportInertWidget(const char* kind, const char* what, GameObject* object);
