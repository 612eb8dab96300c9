#pragma once
/// `CoUiCheckBox` (tag "uiCheckBox"): a box on the object's "uiButton" that
/// flips its ticked flag on each click and fires the toggle event once the
/// new flag is in place. While ticked it shows a check mark: an object made
/// from "templCheck" as a child of the box, at the position of the box's
/// child "attachCheck" (the origin without one). The mark follows the flag
/// from the box's first update on (priority 100.0), so a box ticked before
/// it started shows its mark from then.
///
/// Without a "uiButton" beside it (looked up at post-start), or without a
/// "templCheck", the box is reported once and stays inert. Main thread only.

#include "object/ComponentFamily.h"
#include "object/GoEvent.h"
#include "object/GoTempl.h"

class CoUiCheckBox : public ComponentT<CoUiCheckBox> {
public:
    static constexpr const char* className = "CoUiCheckBox";
    struct MyDef : ComponentDefT<CoUiCheckBox> {
        MyDef();
    };

    CoUiCheckBox();
    ~CoUiCheckBox() override;

    /// Listens to the button's click and registers the thinker.
    void postStart(int phase) override;
    /// The first call shows the mark the flag calls for.
    void update(float dt) override;
    /// Stores the flag and shows or removes the mark.
    void setTicked(bool ticked);
    /// Makes or kills the mark to match the flag, once the box has started.
    void updateCheck();
    /// The button's click: flips the flag, updates the mark, fires the toggle event.
    void onClick();

    void setTemplCheck(GoTempl* templ) { m_templCheck = templ; }

    StrongPtr<GoTempl> m_templCheck;            ///< "templCheck": the mark's template; a template path in XML
    StrongPtr<GoEventT<void()>> m_toggleEvent;  ///< fired after each click has flipped the flag
    StrongPtr<GameObject> m_check;              ///< the mark while ticked
    bool m_firstUpdateDone = false;
    bool m_ticked = false;
};
using CoTemplCoUiCheckBox = CoTemplT<CoUiCheckBox>;
