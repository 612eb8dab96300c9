/*
 * Checks how a fatal error travels: engError() logs the message, then either hands it to the
 * innermost CollectFatalReports or asks through a Retry/Cancel box, where Retry returns to the
 * caller and Cancel ends the process. Context entries pushed beforehand are put ahead of the
 * message in the box. The fixture swaps in a recording log sink and a fixed Retry answer, both
 * global, so TearDown has to put them back. Cases that end the process run as death tests. The
 * rest covers message formatting and path splitting.
 */
#include "core/EngError.h"
#include "core/Log.h"
#include "core/Strings.h"
#include "platform/MessageBox.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

// Copies each channel and text into strings, so the lines can be checked after the caller's
// buffers are gone.
struct RecordingSink : LogImpl {
    void write(const char* channel, const char* text) override { lines.emplace_back(channel, text); }
    std::vector<std::pair<std::string, std::string>> lines;
};

// The box answers Retry and log lines are recorded.
class EngErrorTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_previous = logImpl();
        // Held by the fixture as well as by the log, so a test can read the lines it caused.
        m_sink = new RecordingSink;
        setLogImpl(m_sink);
        setBoxAnswerForTest(BoxAnswer::Retry);
    }
    void TearDown() override {
        setBoxAnswerForTest(BoxAnswer::Retry);  // what the test main sets for every test
        setLogImpl(m_previous);
    }
    StrongPtr<LogImpl> m_previous;
    StrongPtr<RecordingSink> m_sink;
};

}  // namespace

TEST_F(EngErrorTest, RetryLogsTheMessageWithoutContextAndReturns) {
    ErrorContext context("/templs/ship/hull\n");
    engError("Requested missing component body");
    using Line = std::pair<std::string, std::string>;
    // The whole list is compared, so a "context:" line would fail the test. When the box is
    // answered with Retry, the context appears only in the box text.
    EXPECT_EQ(m_sink->lines, (std::vector<Line>{{"engError", "Requested missing component body"}}));
}

TEST_F(EngErrorTest, ContextStackIsPoppedInPairs) {
    // The box shows the context entries in push order, then the message.
    pushErrorContext("a\n");
    {
        // Lives until the end of the block, where its destructor takes "b\n" off again and leaves
        // "a\n" in place.
        ErrorContext inner("b\n");
        engError("inside");
        EXPECT_EQ(lastBoxTextForTest(), "a\nb\ninside");
    }
    engError("after the scope");
    EXPECT_EQ(lastBoxTextForTest(), "a\nafter the scope");
    popErrorContext();
    popErrorContext();  // extra pops are harmless
    engError("done");
    EXPECT_EQ(lastBoxTextForTest(), "done");
    // A push after the surplus pop must count as the first entry again. If the extra pop had
    // driven a depth below zero, "c\n" would be missing from the next box.
    pushErrorContext("c\n");
    engError("again");
    EXPECT_EQ(lastBoxTextForTest(), "c\nagain");
    popErrorContext();
}

TEST_F(EngErrorTest, LazyContextIsMadeOnlyWhenAnErrorReadsIt) {
    struct Subject {
        std::string name;
        int made = 0;
    } subject{"/templs/ship/weld", 0};
    // The callback gets its subject as a const pointer. Casting that away to count calls is
    // allowed because the subject itself is not const.
    auto describe = [](const void* s) {
        auto* subject = static_cast<Subject*>(const_cast<void*>(s));
        ++subject->made;
        return "Loading " + subject->name + "\n";
    };
    {
        LazyErrorContext context(describe, &subject);
        EXPECT_EQ(subject.made, 0);
        // The text is made when read, so it says what the subject is then.
        subject.name = "/templs/ship/motor";
        // Reading the innermost entry drops its trailing newline, while the box text below keeps
        // it as the separator before the message.
        EXPECT_EQ(innermostErrorContext(), "Loading /templs/ship/motor");
        engError("inside");
        EXPECT_EQ(lastBoxTextForTest(), "Loading /templs/ship/motor\ninside");
    }
    // Takes the count as it stands, since how often a read calls the callback is not fixed here.
    // What matters is that it stops growing once the context is gone.
    const int made = subject.made;
    engError("after the scope");
    EXPECT_EQ(lastBoxTextForTest(), "after the scope");
    EXPECT_EQ(subject.made, made);
}

TEST(EngErrorDeathTest, CancelEndsTheProcessWithFailure) {
    // The threadsafe style starts the test program afresh for the child instead of only forking,
    // so threads left by other tests cannot upset it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            setBoxAnswerForTest(BoxAnswer::Cancel);
            engError("fatal");
        },
        ::testing::ExitedWithCode(EXIT_FAILURE), "");
}

TEST(EngErrorDeathTest, UnattendedRunCancelsWithoutShowingABox) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Exit code 3 marks a wrong box result and differs from EXIT_FAILURE, so the two outcomes
    // cannot be confused.
    EXPECT_EXIT(
        {
            setenv("TARNWING_NO_DIALOGS", "1", 1);
            setBoxAnswerForTest(std::nullopt);
            const BoxResult result = showRetryCancelBox("caption", "text");
            if (result.shown || result.answer != BoxAnswer::Cancel) std::_Exit(3);
            engError("nobody is here");
        },
        ::testing::ExitedWithCode(EXIT_FAILURE), "");
}

TEST_F(EngErrorTest, ACollectedErrorIsLoggedAndKeptByTheInnermostCollectorAndAsksNoOne) {
    std::vector<std::string> asked;
    // Records any message that gets as far as asking someone; a collected error must not reach it.
    setFatalErrorObserverForTests([&asked](const std::string& message) { asked.push_back(message); });
    ErrorContext context("/save/playerShips/levelShip_x/ship\n");
    CollectFatalReports outer;
    {
        CollectFatalReports inner;
        engError("Template directory not found in path /nope/joint");
        EXPECT_TRUE(inner.any());
        EXPECT_EQ(inner.messages(), std::vector<std::string>{"Template directory not found in path /nope/joint"});
    }
    EXPECT_FALSE(outer.any()) << "the inner collector took it";
    // With the inner collector destroyed, the outer one is innermost again and takes this error.
    engError("second");
    EXPECT_EQ(outer.messages(), std::vector<std::string>{"second"});
    EXPECT_TRUE(asked.empty()) << "no one is asked";
    using Line = std::pair<std::string, std::string>;
    // Each collected error logs its message and then its context, without the newline, because no
    // box will show that context.
    EXPECT_EQ(m_sink->lines, (std::vector<Line>{{"engError", "Template directory not found in path /nope/joint"},
                                                {"engError", "context: /save/playerShips/levelShip_x/ship"},
                                                {"engError", "second"},
                                                {"engError", "context: /save/playerShips/levelShip_x/ship"}}));
    // The observer holds a reference to the local list, so it must be removed before this function
    // returns.
    setFatalErrorObserverForTests(nullptr);
}

TEST(EngErrorDeathTest, ACollectedErrorNeverEndsTheProcessButOneAfterTheCollectorDoes) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Code 3 means the collector got nothing, and 4 means the second engError() returned despite
    // the Cancel answer.
    EXPECT_EXIT(
        {
            setBoxAnswerForTest(BoxAnswer::Cancel);
            {
                CollectFatalReports reports;
                engError("collected");
                if (!reports.any()) std::_Exit(3);
            }
            engError("after the collector");
            std::_Exit(4);
        },
        ::testing::ExitedWithCode(EXIT_FAILURE), "");
}

TEST(FormatMessage, FormatsAndCutsAt1023Bytes) {
    EXPECT_EQ(formatMessage("%s %d", "slot", 4), "slot 4");
    const std::string longText(2000, 'x');
    // Text past the limit is dropped without a sign: 2000 bytes go in and 1023 come out.
    EXPECT_EQ(formatMessage("%s", longText.c_str()), std::string(1023, 'x'));
}

TEST(SplitPath, DropsEmptyComponents) {
    struct Case {
        const char* path;
        std::vector<std::string> parts;
    };
    const Case cases[] = {
        {"/a//b/", {"a", "b"}},
        {"", {}},
        {"/", {}},
        {"activeLevel/ship", {"activeLevel", "ship"}},
        {"/templs/ui/../hud", {"templs", "ui", "..", "hud"}},
    };
    for (const Case& c : cases) {
        // Starts with a leftover entry to show that splitPath() replaces the contents of the
        // vector instead of adding to them. For "/a//b/" only "a" and "b" may remain, and ".." is
        // kept as an ordinary component, not resolved.
        std::vector<std::string> out{"stale"};
        splitPath(c.path, out);
        EXPECT_EQ(out, c.parts) << c.path;
    }
}

TEST_F(EngErrorTest, ALongMessageIsLoggedWhole) {
    // 6010 bytes, far past the 1023 that formatMessage() keeps. The ending would be the first
    // thing lost if engError() shortened the message, and a split would give more than one line.
    const std::string message = std::string(6000, 'm') + " ends here";
    engError(message);
    ASSERT_EQ(m_sink->lines.size(), 1u);
    EXPECT_EQ(m_sink->lines[0].second, message);
}

// With nobody to answer, the log is all there is: the message must be in it
// whole, ahead of a context shortened to what fits.
TEST(EngErrorDeathTest, UnattendedErrorLogsTheMessageFirstAndShortensTheContext) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A death test matches the child's standard error, so the log lines have to go there; a list
    // in memory would vanish with the child.
    struct StderrSink : LogImpl {
        void write(const char* channel, const char* text) override { std::fprintf(stderr, "[%s] %s\n", channel, text); }
    };
    // Of the 45 context entries the log keeps the first two (0 and 1) and the last six (39 to 44),
    // and one line stands for the other 45 - 8 = 37. The leading ^ requires the message to come
    // before all of them.
    EXPECT_EXIT(
        {
            setLogImpl(StrongPtr<LogImpl>(new StderrSink));
            setenv("TARNWING_NO_DIALOGS", "1", 1);
            setBoxAnswerForTest(std::nullopt);
            for (int i = 0; i < 45; ++i)
                pushErrorContext("/templs/nested/level" + std::to_string(i) + std::string(90, '.') + "\n");
            engError("Template /templs/nested nests more than 64 levels");
        },
        ::testing::ExitedWithCode(EXIT_FAILURE),
        "^\\[engError\\] Template /templs/nested nests more than 64 levels\n"
        "\\[engError\\] context: /templs/nested/level0\\.+\n"
        "\\[engError\\] context: /templs/nested/level1\\.+\n"
        "\\[engError\\] context: \\.\\.\\. 37 more context lines \\.\\.\\.\n"
        "(\\[engError\\] context: /templs/nested/level(39|4[0-4])\\.+\n){6}"
        "\\[engError\\] no one can answer the error box: cancelled\n");
}
