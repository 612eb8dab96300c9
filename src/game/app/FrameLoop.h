#pragma once
/// The main loop: one frame after another until the window is closed. A frame
/// but the first waits (spinning) for the frame period, runs the game's per-frame hook,
/// handles window events, input and sound, advances the current environment by
/// a fixed step and draws it. The simulation always advances by the fixed
/// period, never by the measured frame time. Every 100 frames a statistics
/// line goes to channel "fps". Main thread only.

#include <cstdint>

class Env;

/// Frames per second (setting "maxFrameRate"); at least 1.
extern int g_maxFrameRate;
/// 1 / `g_maxFrameRate` seconds: the fixed step of sound and simulation.
extern float g_framePeriod;
/// Setting "mouseControl": true for mouse-and-keyboard control.
extern bool g_mouseControl;

/// Key codes the frame step watches.
constexpr int kKeyFreeze = 293;      ///< F12: while held, the simulation stands still
constexpr int kKeyFastForward = 96;  ///< back-quote: while held, five sub-steps per frame

/// Runs frames until the window is closed, then returns. Each presented frame
/// ends a hold on the audio device (`holdAudio`); the first also names the
/// joypads (`logJoypads`). With `firstPictureOnly` it
/// returns after the first frame is presented, having logged "first picture"
/// on "startup": how start-up time is measured.
void mainLoop(bool firstPictureOnly = false);
/// One frame: pacing, game hook, events, input, sound, `frameStep`.
void runFrame();
/// The simulation and render part of a frame; needs `g_currentEnv`.
void frameStep(float dt);

/// The fixed-step part of a frame on one environment: none, one or five
/// sub-steps of think, physics and clock, by the held keys and the game's
/// fast-forward request.
void simulate(Env& env, float dt);
/// Sub-steps of one frame: 0 while frozen, 5 in fast mode, else 1.
int subStepCount(bool freezeHeld, bool fastForward, bool fastKeyHeld);
/// Milliseconds a frame waits at that frame rate (whole milliseconds).
uint32_t frameWaitMs(int maxFrameRate);
/// Milliseconds still to wait, at `now`, before a frame runs: what is left of
/// `period` since the previous frame began at `lastFrameStart` (both on the
/// millisecond clock, which may wrap between them). The first frame of the run
/// waits for nothing: there is no frame before it to keep pace with, and the
/// first picture should not come later than it must.
uint32_t frameWaitLeftMs(bool firstFrame, uint32_t now, uint32_t lastFrameStart, uint32_t period);
