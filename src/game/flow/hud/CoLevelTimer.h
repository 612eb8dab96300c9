#pragma once
/// `CoLevelTimer` (tag "levelTimer"): shows how long the level has run, as
/// "minutes:seconds.hundredths" ("1:15.45"; minutes are not wrapped into
/// hours), on the "textRender" of its own object. It reads the environment's
/// clock, so it counts only the steps the level ran and stands still while
/// the game is paused. The count starts at the first update that finds the
/// clock past 0 (a level's clock is 0 until its first step), and starts
/// again should the clock be set back, as it is when the battle begins.
///
/// Thinks at priority 2.0. Without a "textRender" beside it the timer shows
/// nothing (the missing sibling is logged on "error" at start). The environment
/// tracks the objects that carry one. Main thread only.

#include "object/ComponentFamily.h"

#include <string>

class CoTextRender;

class CoLevelTimer : public ComponentT<CoLevelTimer> {
public:
    static constexpr const char* className = "CoLevelTimer";
    struct MyDef : ComponentDefT<CoLevelTimer> {
        MyDef();
    };

    /// Clears the stopped flag and registers the thinker.
    void start(int phase) override;
    /// Refreshes the text from the environment's clock (dt is not needed).
    void update(float dt) override;
    /// Freezes the display where it is.
    void stop() { m_stopped = true; }
    void setStopped(bool stopped) { m_stopped = stopped; }

    /// The text shown for `seconds` of level time.
    static std::string formatTime(float seconds);

    CoTextRender* m_textRender = nullptr;  ///< "textRender" sibling, wired at start
    bool m_stopped = false;                ///< while set the display is not updated
    float m_startTime = 0.0f;              ///< clock at which counting began; 0 while not yet taken
};
using CoTemplCoLevelTimer = CoTemplT<CoLevelTimer>;
