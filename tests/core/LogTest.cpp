/*
 * Checks the path of a message from the logging calls to the installed sink, and the bounded
 * history that keeps error lines. The fixture swaps a recording sink into the process-wide slot
 * for each test, so the tests compare channel and text pairs. Replacing that sink with null shows
 * that lines are held until the next one arrives. The history is also tested alone, on objects of
 * its own.
 */
#include "core/ErrorHistory.h"
#include "core/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using Lines = std::vector<std::pair<std::string, std::string>>;

struct LogRecordingSink : LogImpl {
    void write(const char* channel, const char* text) override { lines.emplace_back(channel, text); }
    Lines lines;
};

// Installs a recording sink for the test and removes it afterwards.
class LogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Holding the earlier sink keeps it alive through the swap, so TearDown can put it back.
        m_previous = logImpl();
        m_sink = new LogRecordingSink;
        setLogImpl(m_sink);
        // The logging code appends to this shared history, so errors logged by earlier tests would
        // otherwise appear in text().
        errorHistory().clear();
    }
    void TearDown() override { setLogImpl(m_previous); }
    Lines& lines() { return m_sink->lines; }

    StrongPtr<LogImpl> m_previous;
    StrongPtr<LogRecordingSink> m_sink;
};

}  // namespace

TEST_F(LogTest, TextSplitsAtNewlinesAndSkipsEmptyLines) {
    struct Case {
        const char* text;
        Lines expected;
    };
    const Case cases[] = {
        {"a\n\nb\n", {{"c", "a"}, {"c", "b"}}}, {"single", {{"c", "single"}}}, {"\n\n", {}}, {"", {}},
        {"x\ny", {{"c", "x"}, {"c", "y"}}},
    };
    for (const Case& c : cases) {
        lines().clear();
        logText("c", c.text);
        EXPECT_EQ(lines(), c.expected) << c.text;
    }
}

TEST_F(LogTest, TextIsCutAt4095Bytes) {
    const std::string text = std::string(5000, 'x');
    logText("c", text.c_str());
    // The 905 bytes past the limit are dropped, not carried into a second line.
    ASSERT_EQ(lines().size(), 1u);
    EXPECT_EQ(lines()[0].second.size(), 4095u);
}

TEST_F(LogTest, FormattedMessages) {
    logMessage("c", "100%% sure");
    logChannelMessage("c", "count %d", 7);
    logChannelMessage("c", "name %s", "ship");
    EXPECT_EQ(lines(), (Lines{{"c", "100% sure"}, {"c", "count 7"}, {"c", "name ship"}}));
}

TEST_F(LogTest, HeldLinesAreReplayedInOrderIntoTheNextSink) {
    // With no sink installed, the next three lines are held; the text with a newline counts as two
    // of them.
    setLogImpl(StrongPtr<LogImpl>());
    logLine("a", "first");
    logText("b", "second\nthird");
    StrongPtr<LogRecordingSink> next(new LogRecordingSink);
    setLogImpl(next);
    logLine("c", "fourth");
    EXPECT_EQ(next->lines, (Lines{{"a", "first"}, {"b", "second"}, {"b", "third"}, {"c", "fourth"}}));
    // The fixture still owns the first sink, so it can be read here; it must not have received the
    // held lines.
    EXPECT_TRUE(lines().empty());
}

TEST_F(LogTest, ErrorLinesAreSentAndKeptInHistory) {
    logLine("error", "bad template");
    logLine("fs", "not an error");
    logText("error", "one\ntwo");
    // The sink gets lines of both channels, 1 + 1 + 2, while the history takes only those of
    // "error".
    EXPECT_EQ(lines().size(), 4u);
    EXPECT_EQ(errorHistory().text(), "bad template\none\ntwo\n");
}

TEST(ErrorHistory, KeepsTheNewestWholeLinesWithinCapacity) {
    ErrorHistory history;
    const std::string line(1000, 'x');
    for (int i = 0; i < 200; ++i) history.append((std::to_string(i) + line).c_str());
    const std::string text = history.text();
    EXPECT_LE(text.size(), ErrorHistory::kCapacity);
    // Dropping whole lines may leave a gap smaller than one line: at most 3 + 1000 + 1 = 1004
    // bytes, within the 1100 allowed.
    EXPECT_GT(text.size(), ErrorHistory::kCapacity - 1100);
    // Starts at the beginning of a line and ends with the newest.
    const std::string first = text.substr(0, text.find('\n'));
    // A three-digit number means the oldest line kept is 100 or later.
    EXPECT_EQ(first.size(), 3 + line.size());
    EXPECT_EQ(first.substr(3), line);
    EXPECT_EQ(text.substr(text.size() - line.size() - 4), "199" + line + "\n");
    size_t length = 0;
    const char* published = history.publishedText(&length);
    EXPECT_EQ(std::string(published, length), text);
}

TEST(ErrorHistory, OverlongLineKeepsItsEnd) {
    ErrorHistory history;
    history.append("old");
    std::string line(ErrorHistory::kCapacity + 10, 'a');
    // Marks the end, so the check can tell which part of the line was kept.
    line.back() = 'z';
    history.append(line.c_str());
    const std::string text = history.text();
    EXPECT_EQ(text.size(), ErrorHistory::kCapacity);
    EXPECT_EQ(text.substr(text.size() - 2), "z\n");
    history.clear();
    EXPECT_EQ(history.text(), "");
}
