#pragma once
/// `CoUiDispatch` (tag "uiDispatch"): drives the pointer targets below its
/// object. At every thinker pass (priority 2.0) it finds the topmost target
/// under the pointer and moves the hover there; "buildSelect" going down
/// does the same at once and presses the hovered target, and its release
/// ends the press on the target that took it, wherever the pointer is by
/// then. "buildAlt" going down fires the alt event.
///
/// The pick: the live descendants with a "uiTarget" in pre-order, then the
/// object itself when it is one. Active candidates are hit-tested at the
/// pointer in their own space ("default" ones at the pointer carried over
/// from "ui"). Of two hits with render layers the one drawn later wins;
/// otherwise the later candidate, except that a hit in "default" is never
/// displaced by one of another space.
///
/// It needs a "focusGroup" beside it: its handlers live in that group, and
/// while another group is on top it neither hears "buildSelect" nor moves the
/// hover. A target unfit for the hit test (no "placement", or none of
/// "swfRender", "spriteRender", "shapeSource") is reported once and passed
/// over. A killed target still tells the owners of its handlers that are
/// alive: the hovered one gets hover(false) at the dispatcher's next update
/// (or next "buildSelect"), when the dispatcher lets go of it; the pressed
/// one gets press(false) at the release, as a live one would. Environments
/// track the objects that carry one. Main thread only.

#include "core/Matrix.h"
#include "object/ComponentFamily.h"
#include "object/GoEvent.h"

#include <vector>

class CoFocusGroup;
class CoUiTarget;

class CoUiDispatch : public ComponentT<CoUiDispatch> {
public:
    static constexpr const char* className = "CoUiDispatch";
    struct MyDef : ComponentDefT<CoUiDispatch> {
        MyDef();
    };

    CoUiDispatch();
    ~CoUiDispatch() override;

    /// Binds "buildSelect" and "buildAlt" in the focus group and registers the thinker.
    void start(int phase) override;
    /// The pick and the hover change; `dt` is not used.
    void update(float dt) override;
    /// Press (true) or release (false) of "buildSelect".
    void onSelect(bool pressed);
    /// "buildAlt": fires the alt event when it goes down.
    void onAlt(bool pressed);
    /// Lets go of the hovered and pressed targets: they are often its own
    /// object's children, which would otherwise keep the dying level alive.
    void onKill() override;

    /// The topmost target under the pointer at `uiPoint` (a "ui" point; the
    /// "default" point is `worldPoint`), or null: the pick of `update`.
    GameObject* pick(const Vec2& uiPoint, const Vec2& worldPoint);
    /// The target under the pointer now, as the next update picks it; null
    /// while another focus group is on top, when no target of this
    /// dispatcher takes the pointer.
    GameObject* targetUnderPointer();

    CoFocusGroup* m_focusGroup = nullptr;    ///< sibling, wired at start; scopes the input and gates the update
    StrongPtr<GoEventT<void()>> m_altEvent;  ///< fired each time "buildAlt" goes down
    StrongPtr<GameObject> m_hoveredTarget;   ///< the target under the pointer, or null
    StrongPtr<GameObject> m_pressedTarget;   ///< the target that took the last press, until its release

private:
    /// Lets go of a killed hovered target: unhovers it and fires its hover
    /// event with false, and hides its cursor when that is still alive.
    void dropDeadTargets();
    /// Whether the candidate is hit; writes whether it lives in "default".
    /// False, after one report, for a target unfit for the hit test.
    bool hitTest(GameObject& candidate, CoUiTarget& target, const Vec2& uiPoint, const Vec2& worldPoint, bool& inWorld);
    void setHovered(GameObject* best);
    /// Whether its focus group is on top, so that the pointer is its own.
    bool hasFocus() const;
    /// The pick at the pointer and the hover change, while its group is on top.
    void updateHover();

    std::vector<GameObject*> m_candidates;  // scratch of `pick`, kept to spare an allocation per update
};
using CoTemplCoUiDispatch = CoTemplT<CoUiDispatch>;
