/*
 * Checks how many simulation steps a frame takes, how long it waits, and that logging cannot hold
 * it up. The first tests call the pure rules with tables of cases; the later ones drive `simulate`
 * and read the steps back from `Env::m_time`. Held keys and the fast-forward holder are global, so
 * tests set them up afresh and clear what they leave.
 */
#include "app/FrameLoop.h"
#include "core/ConsoleLogImpl.h"
#include "core/Log.h"
#include "engine/Input.h"
#include "flow/campaign/GameFrame.h"
#include "object/Env.h"
#include "object/GameObject.h"
#include "render/WoGraphical.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>

namespace {

// The table holds all eight combinations: freeze gives 0 whatever else is set, and the two
// fast-forward inputs together still give 5, not 25.
TEST(FrameLoopTest, SubStepRule) {
    struct Case {
        bool freeze, fastForward, fastKey;
        int steps;
    } cases[] = {
        {false, false, false, 1}, {false, false, true, 5}, {false, true, false, 5}, {false, true, true, 5},
        {true, false, false, 0},  {true, false, true, 0},  {true, true, false, 0},  {true, true, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.freeze << c.fastForward << c.fastKey);
        EXPECT_EQ(subStepCount(c.freeze, c.fastForward, c.fastKey), c.steps);
    }
}

// The division rounds down: 1000 / 60 is 16.67 and gives 16. Above 1000 frames a second the wait
// becomes 0.
TEST(FrameLoopTest, FrameWaitIsWholeMilliseconds) {
    EXPECT_EQ(frameWaitMs(60), 16u);
    EXPECT_EQ(frameWaitMs(30), 33u);
    EXPECT_EQ(frameWaitMs(1), 1000u);
    EXPECT_EQ(frameWaitMs(2000), 0u);
}

// In the wrap case, 5 - 0xFFFFFFF8 in unsigned 32-bit arithmetic is 13, which leaves 16 - 13 = 3.
// A late frame, 30 ms after the last, must give 0 and not a huge unsigned number.
TEST(FrameLoopTest, AFrameWaitsOutThePeriodSinceThePreviousOneButTheFirstWaitsForNothing) {
    struct Case {
        bool first;
        uint32_t now, last, period, left;
    } cases[] = {
        {false, 100, 100, 16, 16}, {false, 110, 100, 16, 6},       {false, 116, 100, 16, 0},
        {false, 130, 100, 16, 0},  {false, 5, 0xFFFFFFF8u, 16, 3},  // across the clock's wrap
        {true, 100, 100, 16, 0},   {true, 110, 100, 16, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "first " << c.first << " now " << c.now << " last " << c.last);
        EXPECT_EQ(frameWaitLeftMs(c.first, c.now, c.last, c.period), c.left);
    }
}

// The held keys decide how far one frame moves the environment's clock.
TEST(FrameLoopTest, HeldKeysSetHowFarAFrameAdvancesTheClock) {
    struct Case {
        bool f12, backQuote;
        int steps;
    } cases[] = {{false, false, 1}, {false, true, 5}, {true, false, 0}, {true, true, 0}};
    const float dt = 1.0f / 60;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "F12 " << c.f12 << " back-quote " << c.backQuote);
        // Clears the keys of the previous round, which are never released here. A back-quote left
        // down would also spoil the release check after the loop, giving five steps for one.
        initInput();
        if (c.f12) keyDown(kKeyFreeze);
        if (c.backQuote) keyDown(kKeyFastForward);
        StrongPtr<Env> env = new Env();
        simulate(*env, dt);
        float expected = 0;
        // Added up step by step, as the clock is, so that both round alike.
        for (int i = 0; i < c.steps; ++i) expected += dt;
        EXPECT_FLOAT_EQ(env->m_time, expected);
    }
    // Releasing the keys goes back to one step.
    initInput();
    keyDown(kKeyFreeze);
    keyUp(kKeyFreeze);
    StrongPtr<Env> env = new Env();
    simulate(*env, dt);
    EXPECT_FLOAT_EQ(env->m_time, dt);
}

// The fast-forward button runs five steps a frame while its holder lives.
TEST(FrameLoopTest, FastForwardLastsWhileItsHolderLives) {
    // A half is exact in binary, so the sums 2.5, 3 and 3.5 carry no rounding.
    const float dt = 0.5f;
    initInput();
    StrongPtr<GameObject> hud = new GameObject();
    g_fastForwardHolder = hud;
    StrongPtr<Env> env = new Env();
    simulate(*env, dt);
    EXPECT_FLOAT_EQ(env->m_time, 5 * dt);

    keyDown(kKeyFreeze);  // F12 wins over fast-forward
    simulate(*env, dt);
    EXPECT_FLOAT_EQ(env->m_time, 5 * dt);
    keyUp(kKeyFreeze);

    // `hud` and the global still refer to the object, so it is the kill that must end
    // fast-forward.
    hud->kill();
    simulate(*env, dt);
    EXPECT_FLOAT_EQ(env->m_time, 6 * dt);

    g_fastForwardHolder = nullptr;
    simulate(*env, dt);
    EXPECT_FLOAT_EQ(env->m_time, 7 * dt);
}

// The frame loop never waits for standard output: with it a full pipe that
// nobody reads, and every frame logging, frames keep coming.
TEST(FrameLoopTest, FramesKeepAdvancingWhileStandardOutputIsAFullPipe) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    fcntl(fds[1], F_SETPIPE_SZ, 4096);
    fcntl(fds[0], F_SETFL, O_NONBLOCK);
    fcntl(fds[1], F_SETFL, O_NONBLOCK);
    const std::string filler(4096, 'x');
    while (write(fds[1], filler.data(), filler.size()) > 0) {}
    // Filling needed a write end that fails when full; now it must block, or a stuck writer would
    // go unseen.
    fcntl(fds[1], F_SETFL, 0);
    // Sends buffered text to the real output before the descriptor is swapped.
    std::fflush(stdout);
    const int savedStdout = dup(STDOUT_FILENO);
    dup2(fds[1], STDOUT_FILENO);
    // The suite's own sink prints on the calling thread and would block on this pipe, so it is put
    // aside and restored at the end.
    const StrongPtr<LogImpl> testSink = logImpl();
    consoleStart(1);  // nobody listens on port 1: lines go to standard output

    initInput();
    StrongPtr<Env> env = new Env();
    const int kFrames = 600;
    const std::string line(200, 'l');
    std::atomic<int> frames{0};
    std::thread game([&] {
        for (int i = 0; i < kFrames; ++i) {
            simulate(*env, 1.0f / 60);
            for (int n = 0; n < 20; ++n) logLine("frame", line.c_str());
            ++frames;
        }
    });
    // Generous: the frames themselves take a few milliseconds in all.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (frames < kFrames && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Taken before the pipe is drained; later frames would prove nothing.
    const int framesInTime = frames;
    // Read the pipe from now on, so that everything can end.
    char buf[65536];
    // Draining goes on until the frames are done and the console has flushed, so that `join`
    // cannot hang even when the test fails.
    while (frames < kFrames || !consoleFlush(0)) {
        while (read(fds[0], buf, sizeof buf) > 0) {}
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    game.join();
    // The console stops before standard output is restored, so none of its lines land in the real
    // output.
    consoleShutdownForTest();
    dup2(savedStdout, STDOUT_FILENO);
    close(savedStdout);
    close(fds[0]);
    close(fds[1]);
    setLogImpl(testSink);

    EXPECT_EQ(framesInTime, kFrames);
    EXPECT_NEAR(env->m_time, kFrames / 60.0, 1e-3);
}

}  // namespace
