// libFuzzer target for what a player does in the builder: each input is a
// list of pointer moves, button presses and releases, keys and pauses, played
// into the first level's build phase on the sample data (the pointer read as
// the frame loop reads it, through a 1920 by 1080 window); then the battle
// begins, runs for a second, and the level select follows. Whatever the
// input, the game must never crash, and every ship file the builder saved
// must parse. An error the game cannot go on from ends the process (nobody
// answers the box), which libFuzzer reports as a finding.
//
// Runs on the sample data of the repository; needs no display.

#include "GameFuzzSupport.h"
#include "engine/Display.h"
#include "engine/Input.h"
#include "flow/campaign/GameFrame.h"
#include "flow/director/CoDirector.h"
#include "object/Env.h"
#include "platform/Pointer.h"

#include <stdlib.h>

#include <cmath>
#include <cstdint>
#include <string>

namespace {

// Long enough for the level to start and the builder to show.
const int kLevelFrames = 6;
// Actions read from one input, at most: enough to drag and drop many pieces.
const size_t kMaxActions = 300;
const int kBattleFrames = 60;

// Keys the builder and its tools listen to: the arrows and WASD, select,
// cancel, the alternate button, auto rivet, the start menu, the rivet mode,
// the grab modifiers (shift, alt, ctrl, right shift), the grab tool, rotate.
const int kKeys[] = {97,  100, 119, 115, 276, 275, 273, 274, 106, 13, 120,
                     107, 32,  27,  109, 116, 304, 308, 306, 303, 49, 279};
const size_t kKeyCount = sizeof(kKeys) / sizeof(kKeys[0]);

Vec2 g_pointer(960, 540);
bool g_held[kKeyCount];

// The pointer where the actions put it, read as the frame loop reads input.
void readInput() {
    platform::setPointerClientPosForTest(
        std::make_pair(int(std::lround(g_pointer.x())), int(std::lround(g_pointer.y()))));
    updateInput();
}

void frame() { gamefuzz::frame(&readInput); }

void setKey(size_t index, bool down) {
    if (g_held[index] == down) return;
    g_held[index] = down;
    if (down)
        keyDown(kKeys[index]);
    else
        keyUp(kKeys[index]);
}

Vec2 pointAt(uint8_t x, uint8_t y) { return Vec2(float(x) * 1920.0f / 255.0f, float(y) * 1080.0f / 255.0f); }

// Three bytes an action: what, and two arguments.
void play(const uint8_t* data, size_t size) {
    for (size_t i = 0, actions = 0; i + 3 <= size && actions < kMaxActions; i += 3, ++actions) {
        const uint8_t what = data[i], a = data[i + 1], b = data[i + 2];
        switch (what % 8) {
        case 0:  // the pointer moves there
            g_pointer = pointAt(a, b);
            frame();
            break;
        case 1:  // the left button goes down there, after a hover
            g_pointer = pointAt(a, b);
            frame();
            mouseButtonDown(1);
            frame();
            break;
        case 2:  // the left button comes up
            mouseButtonUp(1);
            frame();
            break;
        case 3:  // the right button is clicked there
            g_pointer = pointAt(a, b);
            frame();
            mouseButtonDown(3);
            frame();
            mouseButtonUp(3);
            frame();
            break;
        case 4:  // a key goes down
            setKey(a % kKeyCount, true);
            frame();
            break;
        case 5:  // a key comes up
            setKey(a % kKeyCount, false);
            frame();
            break;
        case 6:  // a wheel notch, forward or back
            mouseButtonDown(a % 2 ? 4 : 5);
            mouseButtonUp(a % 2 ? 4 : 5);
            frame();
            break;
        default:  // a pause
            for (int n = 0; n < 1 + b % 30; ++n) frame();
            break;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // An error box must never wait for an answer: an error the game cannot
    // go on from ends the run.
    setenv("TARNWING_NO_DIALOGS", "1", 1);
    if (!gamefuzz::startGame(false)) return 1;
    // Client pixels are game units, as in a 1920 by 1080 window.
    g_windowSize = Vec2(1920, 1080);
    g_viewportPos = Vec2(0, 0);
    g_viewportSize = Vec2(1920, 1080);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    gamefuzz::clearSaveFolder();
    g_pointer = Vec2(960, 540);
    gamefuzz::enterLevel(0, 1, &readInput);
    if (Env* env = g_currentEnv.get()) directorSetState(env, "build");
    for (int i = 0; i < kLevelFrames; ++i) frame();
    play(data, size);
    // Whatever is held comes up, as when the player lets go.
    mouseButtonUp(1);
    for (size_t key = 0; key < kKeyCount; ++key) setKey(key, false);
    frame();
    gamefuzz::playBattle(kBattleFrames, &readInput);
    gamefuzz::leaveForLevelSelect(&readInput);
    gamefuzz::checkSavedXmlParses();
    return 0;
}
