#pragma once
/// `CoStartScreen` (tag "startScreen"): the screen before the campaign. At
/// its start it plays the music "menu" and binds "buildSelect" (presses
/// only) in its object's focus group, so the object must carry a
/// "focusGroup"; a press asks the game for the level select, or first for
/// the "intro" cutscene while the first level has not been started.
///
/// Left alone, it shows the game playing itself: once the player has done
/// nothing (no key, no mouse button, no pointer move: `inputActivity`) for
/// "attractDelay" seconds of its updates, it asks the game for the first
/// battle of the attract sequence, once. Thinks at priority 2.0. Main thread
/// only.

#include "object/ComponentFamily.h"

class CoStartScreen : public ComponentT<CoStartScreen> {
public:
    static constexpr const char* className = "CoStartScreen";
    struct MyDef : ComponentDefT<CoStartScreen> {
        MyDef();
    };

    void start(int phase) override;
    /// Counts the idle time and starts the attract sequence when it is up.
    void update(float dt) override;
    /// The "buildSelect" handler.
    void onSelect();

    /// Property "attractDelay": seconds without input before the attract
    /// sequence starts; 0 never starts it.
    float m_attractDelay = 30.0f;
    float m_idleTime = 0.0f;          ///< seconds since the player last acted
    unsigned m_seenActivity = 0;      ///< `inputActivity` when the idle time was last cleared
    bool m_attractRequested = false;  ///< the attract sequence was asked for; the switch is pending
};
using CoTemplCoStartScreen = CoTemplT<CoStartScreen>;
