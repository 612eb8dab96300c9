#include "InputTestSupport.h"
#include "engine/Joypad.h"
#include "platform/Joystick.h"
#include "platform/Pointer.h"

#include <cstdlib>
#include <functional>
#include <map>
#include <set>

namespace {

using InputBindings = InputTest;

// The table as a whole: its size, and actions held by the keys the game's
// own parts read.
TEST(InputBindingTable, HoldsTheFixedRows) {
    const std::vector<ButtonBinding>& table = buttonBindings();
    ASSERT_EQ(table.size(), 47u);
    EXPECT_STREQ(table.front().action, "buildLeft");
    EXPECT_EQ(table.front().key, 97);
    EXPECT_STREQ(table[19].action, "mousePan");
    EXPECT_EQ(table[19].key, kNoKey);
    EXPECT_EQ(table[19].mouseButton, 2);
    EXPECT_STREQ(table.back().action, "buildRotate");
    EXPECT_EQ(table.back().key, 279);
    EXPECT_EQ(table.back().mouseButton, 3);
    for (const ButtonBinding& row : table) {
        SCOPED_TRACE(row.action);
        EXPECT_TRUE(row.key >= 0 && row.key <= kNoKey);
        EXPECT_TRUE(row.mouseButton == kNoMouseButton || (row.mouseButton >= 1 && row.mouseButton <= 5));
    }
}

// Every key press of a focused frame queues the rows bound to it, in table order.
TEST_F(InputBindings, AKeyReportsEveryActionBoundToItInTableOrder) {
    struct Case {
        int key;
        std::vector<std::string> actions;
    } cases[] = {
        {106, {"buildSelect", "villageJump", "fire"}},            // J
        {27, {"buildStartMenu", "cutsceneSkip", "buildCancel"}},  // Escape
        {306, {"buildModDelete", "cheatSelectWinLevel"}},         // left Ctrl
        {32, {"buildAutoRivet", "buildNewPieceMenu"}},            // Space
        {304, {"editorSelectToggleMod", "buildGrabModSelect"}},   // left Shift
        {293, {}},                                                // F12: no action
    };
    StrongPtr<GameObject> owner = makeObject();
    InputFocusGroup* group = new InputFocusGroup(owner.get());
    std::set<std::string> all;
    for (const ButtonBinding& row : buttonBindings()) all.insert(row.action);
    for (const std::string& action : all) listen(action, action, group, owner.get());

    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        m_calls.clear();
        keyDown(c.key);
        updateInput();
        std::vector<std::string> expected;
        for (const std::string& a : c.actions) expected.push_back(a + ":press");
        EXPECT_EQ(m_calls, expected);
        for (const std::string& a : c.actions) EXPECT_TRUE(isButtonDown(a)) << a;
        keyUp(c.key);
        updateInput();
        for (const std::string& a : c.actions) EXPECT_FALSE(isButtonDown(a)) << a;
    }
}

// Held states change only in `updateInput`, and hold while any of the
// action's rows holds.
TEST_F(InputBindings, AnActionIsHeldWhileAnyOfItsRowsIs) {
    keyDown(97);  // A
    EXPECT_FALSE(isButtonDown("buildLeft")) << "not before the frame's update";
    updateInput();
    EXPECT_TRUE(isButtonDown("buildLeft"));
    keyDown(276);  // Left
    keyUp(97);
    updateInput();
    EXPECT_TRUE(isButtonDown("buildLeft"));
    keyUp(276);
    updateInput();
    EXPECT_FALSE(isButtonDown("buildLeft"));

    mouseButtonDown(3);
    updateInput();
    for (const char* action : {"buildAlt", "recall", "buildRotate"}) EXPECT_TRUE(isButtonDown(action)) << action;
    mouseButtonUp(3);
    updateInput();
    EXPECT_FALSE(isButtonDown("buildAlt"));

    EXPECT_FALSE(isButtonDown("noSuchAction"));
    EXPECT_FALSE(isButtonDown(""));
}

// A press and a release within one frame are both delivered, press first,
// each to its handlers in order; the held state misses the short press.
TEST_F(InputBindings, PressAndReleaseInOneFrameAreDeliveredInOrder) {
    StrongPtr<GameObject> owner = makeObject();
    InputFocusGroup* group = new InputFocusGroup(owner.get());
    listen("select", "buildSelect", group, owner.get());
    listen("fire", "fire", group, owner.get());
    listen("jump", "villageJump", group, owner.get());

    keyDown(106);
    keyUp(106);
    EXPECT_EQ(pendingInputEvents(), 6u);
    EXPECT_TRUE(m_calls.empty()) << "nothing is called before the frame's update";
    updateInput();
    EXPECT_EQ(m_calls, (std::vector<std::string>{"select:press", "jump:press", "fire:press", "select:release",
                                                 "jump:release", "fire:release"}));
    EXPECT_FALSE(isButtonDown("buildSelect"));
    EXPECT_EQ(pendingInputEvents(), 0u);

    // Two keys of one action interleave as they happened.
    m_calls.clear();
    keyDown(13);  // Return
    mouseButtonDown(1);
    keyUp(13);
    updateInput();
    EXPECT_EQ(m_calls, (std::vector<std::string>{"select:press", "select:press", "fire:press", "select:release"}));
    EXPECT_TRUE(isButtonDown("buildSelect")) << "the mouse button still holds it";
}

TEST_F(InputBindings, AWheelStepIsAPressAndAReleaseThatIsNeverHeld) {
    StrongPtr<GameObject> owner = makeObject();
    InputFocusGroup* group = new InputFocusGroup(owner.get());
    listen("zoomIn", "cameraZoomIn", group, owner.get());
    listen("prev", "levelSelectPrev", group, owner.get());
    listen("zoomOut", "cameraZoomOut", group, owner.get());

    mouseButtonDown(4);
    mouseButtonUp(4);
    updateInput();
    EXPECT_EQ(m_calls, (std::vector<std::string>{"zoomIn:press", "prev:press", "zoomIn:release", "prev:release"}));
    EXPECT_FALSE(isButtonDown("cameraZoomIn"));
    EXPECT_EQ(g_mouseButtons, 0u);
}

TEST_F(InputBindings, WithoutAFocusGroupKeysHoldActionsButCallNoHandler) {
    StrongPtr<GameObject> owner = makeObject();
    listen("global", "buildSelect", nullptr, owner.get());
    keyDown(106);
    EXPECT_EQ(pendingInputEvents(), 0u);
    updateInput();
    EXPECT_TRUE(isButtonDown("buildSelect"));
    EXPECT_TRUE(m_calls.empty());
}

TEST_F(InputBindings, OutOfRangeKeysAndButtonsAreIgnored) {
    for (int code : {-1, 323, 100000}) {
        keyDown(code);
        EXPECT_FALSE(isKeyHeld(code));
    }
    for (int button : {0, -1, 33}) mouseButtonDown(button);
    EXPECT_EQ(g_mouseButtons, 0u);
    mouseButtonDown(32);
    EXPECT_EQ(g_mouseButtons, 1u << 31);
}

// The player's activity counts acts, not states: a press, a wheel step, a
// pointer that moved; releases, held keys, a pointer standing still and
// ignored codes count nothing.
TEST_F(InputBindings, ActivityCountsThePlayersActs) {
    struct Case {
        const char* what;
        std::function<void()> act;
        unsigned counted;
    };
    const Case cases[] = {
        {"a key press", [] { keyDown(121); }, 1},
        {"its release", [] { keyUp(121); }, 0},
        {"a key held over frames",
         [] {
             updateInput();
             updateInput();
         },
         0},
        {"a mouse button",
         [] {
             mouseButtonDown(1);
             mouseButtonUp(1);
         },
         1},
        {"a wheel step",
         [] {
             mouseButtonDown(5);
             mouseButtonUp(5);
         },
         1},
        {"a key out of range", [] { keyDown(323); }, 0},
        {"the pointer standing", [] { updateInput(); }, 0},
        {"the pointer moving",
         [] {
             platform::setPointerClientPosForTest(std::make_pair(11, 10));
             updateInput();
         },
         1},
        {"and moving on",
         [] {
             platform::setPointerClientPosForTest(std::make_pair(11, 12));
             updateInput();
         },
         1},
    };
    platform::setPointerClientPosForTest(std::make_pair(10, 10));
    updateInput();  // the first sight of the pointer is no move
    EXPECT_EQ(inputActivity(), 0u);
    for (const Case& c : cases) {
        const unsigned before = inputActivity();
        c.act();
        EXPECT_EQ(inputActivity() - before, c.counted) << c.what;
    }
    resetInput();
    EXPECT_EQ(inputActivity(), 0u);
    platform::setPointerClientPosForTest(std::nullopt);
}

// Start-up clears what a previous run of the loop left behind.
TEST_F(InputBindings, InitInputClearsKeysAndHeldActions) {
    keyDown(106);
    updateInput();
    ASSERT_TRUE(isButtonDown("fire"));
    initInput();
    EXPECT_FALSE(isKeyHeld(106));
    EXPECT_FALSE(isButtonDown("fire"));
}

// Nothing on the first screen reads a pad: start-up leaves the joystick
// subsystem alone, and the pads are listed when the frame loop asks, once.
TEST(InputTest, JoypadsAreListedWhenFirstLoggedNotAtStart) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process: no test before has started them
    EXPECT_EXIT(
        {
            initInput();
            if (platform::joysticksStarted()) std::_Exit(2);
            logJoypads();
            if (!platform::joysticksStarted()) std::_Exit(3);
            const int count = joypadCount();
            if (count != int(platform::joystickNames().size())) std::_Exit(4);
            logJoypads();
            std::_Exit(joypadCount() == count ? 0 : 5);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(InputTest, KeysOutsideTheTableAreIgnored) {
    initInput();
    for (int code : {-1, 323, 100000}) {
        keyDown(code);
        EXPECT_FALSE(isKeyHeld(code));
    }
    keyDown(322);
    EXPECT_TRUE(isKeyHeld(322));
    initInput();
    EXPECT_FALSE(isKeyHeld(322));
}

}  // namespace
