// The level timer on the text of its object: the time format, when the count
// starts, a clock that stands still, and a clock set back.

#include "LogCapture.h"
#include "app/Startup.h"
#include "flow/hud/CoLevelTimer.h"
#include "fs/FileSystem.h"
#include "fs/FsTestSupport.h"
#include "fs/MountImplFopen.h"
#include "object/Env.h"
#include "object/EnvDir.h"
#include "object/GameObject.h"
#include "object/TemplDir.h"
#include "render/CoTextRender.h"

#include <gtest/gtest.h>

namespace {

const char* kClock =
    "<go name=\"clock\"><placement><spaceName>ui</spaceName></placement><renderLayer/>"
    "<textRender><font><face>/fonts/DejaVuSans.ttf</face><size>20</size></font></textRender><levelTimer/></go>";

// A level holding the objects; the test sets its clock and runs its thinkers.
class TimerLevel {
public:
    explicit TimerLevel(const std::string& gos) {
        fs::resetForTests();
        m_scratch.write("objects.xml", "<gos>" + gos + "</gos>");
        fs::mount("/objects", new fs::MountImplFopen(m_scratch.path()));
        mountFonts();
        m_templates = new TemplDir;
        m_templates->open("/objects/");
        m_env = new Env(m_templates.get());
        m_env->m_rootDir->populate();
    }
    ~TimerLevel() {
        m_env->destroyAllObjects();
        fs::resetForTests();
    }
    TimerLevel(const TimerLevel&) = delete;
    TimerLevel& operator=(const TimerLevel&) = delete;

    // One thinker pass with the clock at `time`.
    void step(float time) {
        m_env->m_time = time;
        m_env->think(1.0f / 60.0f);
    }
    // The same; the clock's text after it.
    std::string at(float time) {
        step(time);
        return text();
    }
    std::string text() { return m_env->findGo("/clock")->co<CoTextRender>()->getText(); }
    Env& env() { return *m_env; }

private:
    ScratchFolder m_scratch;
    StrongPtr<TemplDir> m_templates;
    StrongPtr<Env> m_env;
};

TEST(CoLevelTimer, ShowsMinutesSecondsAndHundredthsOfTheLevelTime) {
    struct Case {
        float elapsed;
        const char* text;
    };
    const Case cases[] = {
        {75.456f, "1:15.45"}, {0.5f, "0:00.50"},   {3600.0f, "60:00.00"},
        {59.99f, "0:59.99"},  {61.25f, "1:01.25"}, {0.0f, "0:00.00"},
    };
    for (const Case& c : cases) {
        TimerLevel level(kClock);
        // The count starts at the first update with the clock past 0.
        EXPECT_EQ(level.at(2.0f), "0:00.00");
        EXPECT_EQ(level.at(2.0f + c.elapsed), c.text) << c.elapsed;
    }
}

// The text is written digit by digit: minutes of any width, seconds and
// hundredths always two digits, zeros in front.
TEST(CoLevelTimer, FormatsMinutesOfAnyWidthWithTwoDigitSecondsAndHundredths) {
    struct Case {
        float seconds;
        const char* text;
    };
    const Case cases[] = {
        {0.0f, "0:00.00"},      {9.07f, "0:09.07"},        {600.0f, "10:00.00"},
        {6000.5f, "100:00.50"}, {123456.0f, "2057:36.00"}, {59.995f, "0:59.99"},
    };
    for (const Case& c : cases) EXPECT_EQ(CoLevelTimer::formatTime(c.seconds), c.text) << c.seconds;
}

TEST(CoLevelTimer, AClockStillAtZeroStartsTheCountAtTheNextUpdate) {
    TimerLevel level(kClock);
    EXPECT_EQ(level.at(0.0f), "0:00.00");
    EXPECT_EQ(level.at(1.0f), "0:00.00") << "the count starts here, not at 0";
    EXPECT_EQ(level.at(1.5f), "0:00.50");
    EXPECT_EQ(level.env().findGo("/clock")->co<CoLevelTimer>()->m_startTime, 1.0f);
}

TEST(CoLevelTimer, StandsStillWhileTheClockDoesAndWhenStopped) {
    TimerLevel level(kClock);
    level.at(1.0f);
    EXPECT_EQ(level.at(3.5f), "0:02.50");
    // Paused: the thinkers may run, the level clock does not move.
    for (int i = 0; i < 30; ++i) EXPECT_EQ(level.at(3.5f), "0:02.50");
    CoLevelTimer* timer = level.env().findGo("/clock")->co<CoLevelTimer>();
    timer->stop();
    EXPECT_EQ(level.at(10.0f), "0:02.50") << "stopped";
    timer->setStopped(false);
    EXPECT_EQ(level.at(10.0f), "0:09.00");
}

TEST(CoLevelTimer, AClockSetBackStartsTheCountAgain) {
    TimerLevel level(kClock);
    level.at(1.0f);
    EXPECT_EQ(level.at(9.0f), "0:08.00");
    // The battle's start sets the level clock back to 0.
    level.env().resetTime();
    EXPECT_EQ(level.at(0.0f), "0:00.00");
    EXPECT_EQ(level.at(0.25f), "0:00.00");
    EXPECT_EQ(level.at(1.25f), "0:01.00");
}

TEST(CoLevelTimer, WithoutATextRenderItIsReportedAndShowsNothing) {
    LogCapture log;
    TimerLevel level("<go name=\"bare\"><placement/><levelTimer/></go>");
    level.step(1.0f);
    level.step(2.0f);
    EXPECT_TRUE(log.saw("error", "levelTimer on")) << "reported";
    EXPECT_EQ(log.lines("error").size(), 1u);
    EXPECT_EQ(level.env().objectsWithComponent(CoLevelTimer::typeName()).size(), 1u) << "tracked";
}

}  // namespace
