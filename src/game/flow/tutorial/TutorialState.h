#pragma once
/// `TutorialState`: one step of a scripted tutorial (`CoTutorial`). While it
/// is the tutorial's current state it shows one popup, an object made from a
/// template under "/templs/tutorial/" as a child of the tutorial's object,
/// whose tutorial box points at what the step explains, and it watches one
/// condition of the build phase in its update. When that holds it calls its
/// own `leave(true)`, which removes the popup and posts the next state of the
/// chain to the tutorial, entered at the tutorial's next update.
///
/// States live only through the tutorial's strong pointers. Releasing a
/// state lets go of its popup without killing it. Main thread only.

#include "core/RefCounted.h"

#include <string>

class CoTutorialBox;
class GameObject;

class TutorialState : public RefCounted {
public:
    TutorialState();
    ~TutorialState() override;

    /// Shows the popup and places it; nothing in the base.
    virtual void enter();
    /// Kills the popup, if any; when finished and the state has a successor,
    /// posts a new successor as the tutorial's next state (replacing one
    /// posted before). May run again after the state finished: it then only
    /// meets a popup already gone.
    virtual void leave(bool finished);
    /// Tests the state's condition; nothing in the base.
    virtual void update(float dt);

    GameObject* m_owner = nullptr;  ///< the tutorial's object; set before `enter`
    StrongPtr<GameObject> m_popup;  ///< the popup shown; null at first

protected:
    /// A new state of the chain's next step; null for the last step.
    virtual StrongPtr<TutorialState> makeSuccessor();
    /// Makes the popup from the template as a child of the tutorial's object,
    /// hands the target (when not null) to its tutorial box, starts it and
    /// keeps it. A missing template is logged once per tutorial and shows nothing.
    void showPopup(const std::string& templPath, GameObject* target);
    /// The tutorial box of the popup shown; null without one.
    CoTutorialBox* popupBox() const;
    /// `CoTutorialBox::placeAt` on the popup's box. A missing anchor leaves
    /// the popup where its template puts it (logged once per tutorial).
    void placePopup(GameObject* anchor, const char* anchorName, float alignX, float alignY, float offsetX,
                    float offsetY);
};
