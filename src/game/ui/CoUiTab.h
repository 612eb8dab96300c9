#pragma once
/// `CoUiTab` (tag "uiTab"): a tab on the object's "uiTarget". A press
/// selects it and fires the select event on each press-down; only its owner
/// clears it again (`setSelected`, as a row of tabs does for the others when
/// one is pressed). Its look is "selected" while selected, else "hover" while
/// hovered, else "idle" (a looping animation of the object's "animator";
/// none: no look), shown from its start on.
///
/// Without a "uiTarget" beside it the tab is reported once at start and
/// stays inert. Main thread only.

#include "object/ComponentFamily.h"
#include "object/GoEvent.h"

class CoAnimator;
class CoUiTarget;

class CoUiTab : public ComponentT<CoUiTab> {
public:
    static constexpr const char* className = "CoUiTab";
    struct MyDef : ComponentDefT<CoUiTab> {
        MyDef();
    };

    CoUiTab();
    ~CoUiTab() override;

    /// Listens to the target's hover and press events.
    void start(int phase) override;
    /// Plays the look that the flags call for.
    void updateAnim();
    /// Selects or clears the tab and shows its look.
    void setSelected(bool selected);
    void onHover(bool hovered);
    void onPress(bool pressed);

    CoUiTarget* m_uiTarget = nullptr;           ///< sibling, wired at start
    CoAnimator* m_animator = nullptr;           ///< sibling, wired at start
    StrongPtr<GoEventT<void()>> m_selectEvent;  ///< fired on each press-down
    bool m_selected = false;                    ///< set by a press; cleared only through `setSelected`
};
using CoTemplCoUiTab = CoTemplT<CoUiTab>;
