#pragma once
/// `CoStartScreen` (tag "startScreen"): the screen before the campaign. At
/// its start it plays the music "menu" and binds "buildSelect" (presses
/// only) in its object's focus group, so the object must carry a
/// "focusGroup"; a press asks the game for the level select, or first for
/// the "intro" cutscene while the first level has not been started. It
/// never starts the attract sequence. Main thread only.

#include "object/ComponentFamily.h"

class CoStartScreen : public ComponentT<CoStartScreen> {
public:
    static constexpr const char* className = "CoStartScreen";
    struct MyDef : ComponentDefT<CoStartScreen> {
        MyDef();
    };

    void start(int phase) override;
    /// The "buildSelect" handler.
    void onSelect();
};
using CoTemplCoStartScreen = CoTemplT<CoStartScreen>;
