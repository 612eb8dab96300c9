// Drives the running game with real key presses and mouse clicks through the
// X server (xdotool) and checks in the game's input trace what they did: F12
// stops the level clock, back-quote runs five steps a frame, mouse buttons and
// the wheel arrive as buttons at the right game point, and a click on an
// interface button clicks it.

#include "GameHarness.h"

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace e2e;

// One line of the game's input trace.
struct TraceLine {
    std::string what;  // "key" or "button"
    int code = 0;
    bool down = false;
    int frame = 0;
    double time = 0;
    double pointerX = 0, pointerY = 0;
};

std::vector<TraceLine> inputTrace(const std::string& log) {
    std::vector<TraceLine> out;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);) {
        char what[16], state[8];
        TraceLine t;
        if (std::sscanf(line.c_str(), "[input] %15s %d %7s frame %d time %lf pointer %lf %lf", what, &t.code, state,
                        &t.frame, &t.time, &t.pointerX, &t.pointerY) == 7) {
            t.what = what;
            t.down = std::string(state) == "down";
            out.push_back(t);
        }
    }
    return out;
}

// The first trace line of that key or button going down or up.
const TraceLine* findTrace(const std::vector<TraceLine>& trace, const std::string& what, int code, bool down) {
    for (const TraceLine& t : trace) {
        if (t.what == what && t.code == code && t.down == down) return &t;
    }
    return nullptr;
}

class InputEndToEnd : public GameWindowTest {
protected:
    void SetUp() override {
        GameWindowTest::SetUp();
        // Inherited by the game: log every key and button change.
        setenv("TARNWING_INPUT_TRACE", "1", 1);
    }
    void TearDown() override {
        unsetenv("TARNWING_INPUT_TRACE");
        GameWindowTest::TearDown();
    }

    static bool xdotool(const std::string& args) { return std::system(("xdotool " + args).c_str()) == 0; }
    static void pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

    // Waits until the trace holds that line.
    bool waitForTrace(GameProcess& game, const std::string& what, int code, bool down) {
        auto end = Clock::now() + std::chrono::seconds(10);
        while (Clock::now() < end) {
            if (findTrace(inputTrace(game.log()), what, code, down)) return true;
            pause(50);
        }
        return false;
    }

    // Holds the key for a while and returns its down and up trace lines.
    bool holdKey(GameProcess& game, const char* keyName, int code, TraceLine& down, TraceLine& up) {
        if (!xdotool(std::string("keydown ") + keyName)) return false;
        pause(700);
        if (!xdotool(std::string("keyup ") + keyName)) return false;
        if (!waitForTrace(game, "key", code, false)) return false;
        std::vector<TraceLine> trace = inputTrace(game.log());
        const TraceLine* d = findTrace(trace, "key", code, true);
        const TraceLine* u = findTrace(trace, "key", code, false);
        if (!d || !u) return false;
        down = *d;
        up = *u;
        return true;
    }
};

TEST_F(InputEndToEnd, KeysAndMouseReachTheGame) {
    // The sample level: the start screen would take the mouse button below
    // for its own and switch levels, restarting the clock.
    GameProcess game(m_dataHome);
    game.openLevel("/levels/demo");
    Window w = startGame(game, "");
    ASSERT_NE(w, 0u) << game.log();
    ASSERT_EQ(clientSize(w), std::make_pair(1280, 720));
    int rgb[3];
    ASSERT_TRUE(waitForGrey(w, 640, 360, rgb, 10)) << "the frame loop does not run";

    // Keys go to the window under the pointer.
    ASSERT_TRUE(xdotool("mousemove --sync --window " + std::to_string(w) + " 640 360"));
    pause(200);

    // F12 held: frames go by, the level clock stands still.
    TraceLine down, up;
    ASSERT_TRUE(holdKey(game, "F12", 293, down, up)) << game.log();
    EXPECT_GT(up.frame - down.frame, 5) << "held over several frames";
    EXPECT_DOUBLE_EQ(up.time, down.time) << "the clock moved while F12 was held";
    EXPECT_NEAR(down.pointerX, 960, 1.0) << "the pointer is at the window's centre";
    EXPECT_NEAR(down.pointerY, 540, 1.0);

    // Back-quote held: five steps of 1/60 s a frame.
    ASSERT_TRUE(holdKey(game, "grave", 96, down, up)) << game.log();
    int frames = up.frame - down.frame;
    EXPECT_GT(frames, 5);
    EXPECT_NEAR(up.time - down.time, frames * 5.0 / 60.0, 2e-3) << frames << " frames";

    // A mouse button held: one step a frame, at the game point under the pointer.
    ASSERT_TRUE(xdotool("mousemove --sync --window " + std::to_string(w) + " 320 180"));
    pause(200);
    ASSERT_TRUE(xdotool("mousedown 1"));
    pause(500);
    ASSERT_TRUE(xdotool("mouseup 1"));
    ASSERT_TRUE(waitForTrace(game, "button", 1, false)) << game.log();
    std::vector<TraceLine> trace = inputTrace(game.log());
    const TraceLine* press = findTrace(trace, "button", 1, true);
    const TraceLine* release = findTrace(trace, "button", 1, false);
    ASSERT_TRUE(press && release);
    frames = release->frame - press->frame;
    EXPECT_GT(frames, 2);
    EXPECT_NEAR(release->time - press->time, frames / 60.0, 2e-3);
    EXPECT_NEAR(press->pointerX, 480, 1.0);  // a 1280 by 720 window shows the game area at 2/3 scale
    EXPECT_NEAR(press->pointerY, 270, 1.0);

    // A wheel notch forward is a click of button 4 within one frame.
    ASSERT_TRUE(xdotool("click 4"));
    ASSERT_TRUE(waitForTrace(game, "button", 4, false)) << game.log();
    trace = inputTrace(game.log());
    press = findTrace(trace, "button", 4, true);
    release = findTrace(trace, "button", 4, false);
    ASSERT_TRUE(press && release);
    EXPECT_EQ(press->frame, release->frame);

    closeAndExpectCleanExit(game, w);
}

// The sample level's build phase: the pointer over the builder's Go button,
// a real click of the left button, and the button clicks once.
TEST_F(InputEndToEnd, AClickOnTheGoButtonClicksItOnce) {
    GameProcess game(m_dataHome);
    game.openLevel("/levels/demo");
    // A player who has been here before: no first visit's dialogue takes the input.
    std::system(("mkdir -p '" + m_dataHome + "/tarnwing/save/objects/playerData'").c_str());
    writeFile(m_dataHome + "/tarnwing/save/objects/playerData/objects.xml",
              "<gos><go name=\"playerData\"><playerData><startedLevels><entry>laserBoss</entry></startedLevels>"
              "</playerData></go></gos>");
    Window w = startGame(game, "");
    ASSERT_NE(w, 0u) << game.log();
    ASSERT_EQ(clientSize(w), std::make_pair(1280, 720));
    int rgb[3];
    ASSERT_TRUE(waitForGrey(w, 640, 360, rgb, 10)) << "the frame loop does not run";

    // The Go button sits at logical (1800, 940); the window shows the game at
    // 2/3 scale. It is there once the intro's flight has handed over to the
    // build phase: its green face shows.
    bool goShows = false;
    for (auto end = Clock::now() + std::chrono::seconds(20); !goShows && Clock::now() < end; pause(50)) {
        int c[3] = {0, 0, 0};
        goShows = readPixel(w, 1200, 627, c) && c[1] > c[0] + 40 && c[1] > c[2] + 40;
    }
    ASSERT_TRUE(goShows) << "no Go button; log:\n" << game.log();
    ASSERT_TRUE(xdotool("mousemove --sync --window " + std::to_string(w) + " 1200 627"));
    pause(300);
    ASSERT_TRUE(xdotool("mousedown 1"));
    pause(150);
    ASSERT_TRUE(xdotool("mouseup 1"));
    ASSERT_TRUE(waitForTrace(game, "button", 1, false)) << game.log();
    const std::string click = "[input] click /templs/builder/shipBuilder.hud.go";
    auto end = Clock::now() + std::chrono::seconds(5);
    while (game.log().find(click) == std::string::npos && Clock::now() < end) pause(50);
    pause(300);
    std::string log = game.log();
    size_t first = log.find(click);
    ASSERT_NE(first, std::string::npos) << log;
    EXPECT_EQ(log.find(click, first + 1), std::string::npos) << "clicked more than once:\n" << log;
    EXPECT_EQ(log.find("[input] click", first + 1), std::string::npos) << "another widget clicked:\n" << log;
    EXPECT_EQ(log.find("[error] "), std::string::npos) << log;

    closeAndExpectCleanExit(game, w);
}

}  // namespace
