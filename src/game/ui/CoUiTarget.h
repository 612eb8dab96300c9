#pragma once
/// `CoUiTarget` (tag "uiTarget"): a clickable thing of the interface. It does
/// nothing by itself: the `CoUiDispatch` on an ancestor writes its hovered
/// and pressed flags and fires its hover and press events (each flag is
/// written before its event fires), and it may own a cursor object that the
/// dispatcher shows while the pointer is over it (`setCursor`).
///
/// The object needs a "placement" (its space decides which pointer point is
/// tested) and one of "swfRender", "spriteRender" or "shapeSource" to answer
/// the hit test. Main thread only.

#include "object/ComponentFamily.h"
#include "object/GoEvent.h"

class CoUiTarget : public ComponentT<CoUiTarget> {
public:
    static constexpr const char* className = "CoUiTarget";
    struct MyDef : ComponentDefT<CoUiTarget> {
        MyDef();
    };

    CoUiTarget();
    ~CoUiTarget() override;

    /// Makes the object the target's cursor object: it takes the visibility
    /// of the cursor it replaces (a first cursor starts hidden), the old one
    /// is killed, and the new one goes on the cursor-object stack.
    void setCursor(GameObject* cursor);
    bool isHovered() const { return m_hovered; }

    /// Fired by the dispatcher with true when the pointer comes over the target, false when it leaves.
    StrongPtr<GoEventT<void(bool)>> m_hoverEvent;
    /// Fired with true when "buildSelect" goes down over the target, with false when that press ends.
    StrongPtr<GoEventT<void(bool)>> m_pressEvent;
    bool m_hovered = false;          ///< the pointer is over the target
    bool m_pressed = false;          ///< a press that began on the target has not ended
    StrongPtr<GameObject> m_cursor;  ///< shown while hovered; null for none
    /// The dispatcher found the object unfit for the hit test and said so;
    /// it is passed over from then on without another report.
    bool m_reportedUnfit = false;
};
using CoTemplCoUiTarget = CoTemplT<CoUiTarget>;
