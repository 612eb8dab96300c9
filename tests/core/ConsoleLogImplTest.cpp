#include "core/ConsoleLogImpl.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

std::string u32(uint32_t v) {
    return std::string{char(v & 0xff), char((v >> 8) & 0xff), char((v >> 16) & 0xff), char((v >> 24) & 0xff)};
}

std::string field(const std::string& s) { return u32(uint32_t(s.size())) + s; }

std::string logMessageBytes(const std::string& channel, const std::string& text) {
    const std::string payload = field("MsgConsoleLog") + field(channel) + field(text);
    return u32(uint32_t(payload.size())) + payload;
}

const std::string kConnectBytes = u32(14) + field("MsgConnect");

// A console listener on an ephemeral loopback port.
class Listener {
public:
    explicit Listener(int receiveBuffer = 0) {
        m_fd = socket(AF_INET, SOCK_STREAM, 0);
        if (receiveBuffer > 0) setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(bind(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        EXPECT_EQ(listen(m_fd, 1), 0);
        socklen_t len = sizeof addr;
        getsockname(m_fd, reinterpret_cast<sockaddr*>(&addr), &len);
        m_port = ntohs(addr.sin_port);
    }
    ~Listener() {
        closeClient();
        close(m_fd);
    }
    uint16_t port() const { return m_port; }
    void accept() { m_client = ::accept(m_fd, nullptr, nullptr); }
    void closeClient() {
        if (m_client >= 0) close(m_client);
        m_client = -1;
    }
    // Reads until `count` bytes arrived or 60 s passed.
    std::string read(size_t count) {
        std::string out;
        readWhile([&] { return out.size() < count; }, out, count);
        return out;
    }
    // Reads until `needle` shows up or 60 s passed; returns everything read.
    std::string readUntil(const std::string& needle) {
        std::string out;
        readWhile(
            [&] {
                return out.find(needle, out.size() > 65536 + needle.size() ? out.size() - 65536 - needle.size() : 0) ==
                       std::string::npos;
            },
            out, SIZE_MAX);
        return out;
    }

private:
    void readWhile(const std::function<bool()>& more, std::string& out, size_t limit) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (more() && std::chrono::steady_clock::now() < deadline) {
            pollfd pfd{m_client, POLLIN, 0};
            if (poll(&pfd, 1, 100) <= 0) continue;
            char buf[65536];
            const ssize_t n = recv(m_client, buf, std::min(sizeof buf, limit - out.size()), 0);
            if (n <= 0) break;
            out.append(buf, size_t(n));
        }
    }

    int m_fd = -1;
    int m_client = -1;
    uint16_t m_port = 0;
};

// Each test starts with no sink and no connection, and puts the test main's
// sink back afterwards.
class ConsoleTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_previous = logImpl();
        setLogImpl(StrongPtr<LogImpl>());
    }
    void TearDown() override {
        consoleShutdownForTest();
        setLogImpl(m_previous);
    }
    StrongPtr<LogImpl> m_previous;
};

// A free port with nobody listening on it.
uint16_t deadPort() {
    Listener l;
    return l.port();
}

bool waitFor(const std::function<bool()>& condition, int seconds = 5) {
    for (int i = 0; i < seconds * 100 && !condition(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return condition();
}

// Standard output replaced by a full 4 KiB pipe that nobody reads until the
// test drains it. Nothing may be printed to standard output meanwhile (a
// failed expectation prints), so tests check their results after restore().
class FullPipeOnStdout {
public:
    FullPipeOnStdout() {
        std::fflush(stdout);
        if (pipe(m_fds) != 0) return;
        fcntl(m_fds[1], F_SETPIPE_SZ, 4096);
        fcntl(m_fds[0], F_SETFL, O_NONBLOCK);
        fcntl(m_fds[1], F_SETFL, O_NONBLOCK);
        const std::string filler(4096, 'x');
        while (write(m_fds[1], filler.data(), filler.size()) > 0) {}
        fcntl(m_fds[1], F_SETFL, 0);  // blocking again, as standard output is
        m_saved = dup(STDOUT_FILENO);
        dup2(m_fds[1], STDOUT_FILENO);
    }
    ~FullPipeOnStdout() {
        restore();
        close(m_fds[0]);
        close(m_fds[1]);
    }
    /// Reads what the pipe holds until `done` or 10 s passed; returns what
    /// this call read, without the filler.
    std::string drainUntil(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        bool finished = false;
        do {
            // Asked before reading, so what came before `done` is read too.
            finished = done();
            char buf[65536];
            ssize_t n;
            while ((n = read(m_fds[0], buf, sizeof buf)) > 0) m_read.append(buf, size_t(n));
            if (!finished) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        } while (!finished && std::chrono::steady_clock::now() < deadline);
        const size_t firstLine = m_read.find_first_not_of('x');
        if (firstLine == std::string::npos) return std::string();
        const size_t from = std::max(firstLine, m_returned);
        m_returned = m_read.size();
        return m_read.substr(from);
    }
    void restore() {
        if (m_saved < 0) return;
        dup2(m_saved, STDOUT_FILENO);
        close(m_saved);
        m_saved = -1;
    }

private:
    int m_fds[2] = {-1, -1};
    int m_saved = -1;
    std::string m_read;
    size_t m_returned = 0;  // how much of m_read earlier calls returned
};

// The (channel, text) lines of "[channel] text" output.
std::vector<std::pair<std::string, std::string>> printedLines(const std::string& out) {
    std::vector<std::pair<std::string, std::string>> lines;
    size_t at = 0;
    while (at < out.size()) {
        size_t end = out.find('\n', at);
        if (end == std::string::npos) end = out.size();
        const std::string line = out.substr(at, end - at);
        const size_t close = line.find("] ");
        if (!line.empty() && line[0] == '[' && close != std::string::npos)
            lines.emplace_back(line.substr(1, close - 1), line.substr(close + 2));
        at = end + 1;
    }
    return lines;
}

// The (channel, text) lines of log-line messages on the wire.
std::vector<std::pair<std::string, std::string>> sentLines(const std::string& wire) {
    std::vector<std::pair<std::string, std::string>> lines;
    auto readU32 = [&](size_t at) {
        uint32_t v = 0;
        std::memcpy(&v, wire.data() + at, 4);
        return v;
    };
    size_t pos = 0;
    while (pos + 4 <= wire.size()) {
        const size_t end = pos + 4 + readU32(pos);
        std::vector<std::string> fields;
        for (size_t at = pos + 4; at + 4 <= end && at + 4 <= wire.size(); at += 4 + readU32(at))
            fields.push_back(wire.substr(at + 4, readU32(at)));
        if (fields.size() == 3 && fields[0] == "MsgConsoleLog") lines.emplace_back(fields[1], fields[2]);
        pos = end;
    }
    return lines;
}

// Checks the notes about dropped lines: never two in a row (a note goes in
// only with the line after it), and together they count every dropped line.
void expectNotesAccountForDrops(const std::vector<std::pair<std::string, std::string>>& lines, uint64_t dropped) {
    uint64_t noted = 0;
    bool lastWasNote = false;
    for (const auto& line : lines) {
        const bool note = line.first == "log" && line.second.find(" lines dropped: ") != std::string::npos;
        EXPECT_FALSE(note && lastWasNote) << line.second;
        if (note) noted += std::stoull(line.second);
        lastWasNote = note;
    }
    EXPECT_EQ(noted, dropped);
}

}  // namespace

TEST_F(ConsoleTest, WithoutListenerLinesGoToStandardOutputInOrder) {
    testing::internal::CaptureStdout();
    logLine("startup", "held before the sink");
    consoleStart(deadPort());
    EXPECT_EQ(g_consoleSock, 0);
    logLine("fs", "after");
    logText("error", "e1\ne2");
    EXPECT_TRUE(consoleFlush(5000));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "[startup] held before the sink\n[fs] after\n[error] e1\n[error] e2\n");
}

TEST_F(ConsoleTest, ListenerReceivesConnectThenOneMessagePerLine) {
    Listener listener;
    testing::internal::CaptureStdout();
    logLine("startup", "held");
    consoleStart(listener.port());
    EXPECT_TRUE(consoleFlush(5000));
    const std::string held = testing::internal::GetCapturedStdout();
    ASSERT_NE(g_consoleSock, 0);
    listener.accept();
    EXPECT_EQ(held, "[startup] held\n");  // held lines print before the socket exists

    logLine("fs", "mounted");
    logText("error", "x\n\ny");
    logLine("c", "");
    const std::string expected = kConnectBytes + logMessageBytes("fs", "mounted") + logMessageBytes("error", "x") +
                                 logMessageBytes("error", "y") + logMessageBytes("c", "");
    EXPECT_EQ(kConnectBytes.size(), 18u);
    EXPECT_TRUE(consoleFlush(5000));
    EXPECT_EQ(listener.read(expected.size()), expected);
}

TEST_F(ConsoleTest, LongLinesAreSplitIntoWellFormedMessages) {
    Listener listener;
    consoleStart(listener.port());
    listener.accept();
    const std::string text = std::string(2000, 'q') + "end";
    logLine("render", text.c_str());
    std::string expected;
    buildConsoleLogMessages("render", text, expected);
    const std::string received = listener.read(kConnectBytes.size() + expected.size());
    EXPECT_EQ(received, kConnectBytes + expected);
}

TEST(ConsoleMessages, PayloadNeverExceedsTheLimit) {
    struct Case {
        std::string channel;
        std::string text;
        size_t messages;
    };
    const std::string channel64(64, 'c');
    const Case cases[] = {
        {"fs", "", 1},
        {"fs", std::string(993, 't'), 1},  // 25 + 2 + 993 = 1020
        {"fs", std::string(994, 't'), 2},
        {"fs", std::string(5000, 't'), 6},
        {std::string(300, 'c'), "cut channel", 1},
        {"fs", std::string(992, 't') + "\xC3\xA9" + "tail", 2},  // the two-byte character stays whole
    };
    for (const Case& c : cases) {
        std::string wire;
        buildConsoleLogMessages(c.channel, c.text, wire);
        // Parse the stream back: every message well formed, texts join up.
        size_t pos = 0, count = 0;
        std::string joined;
        while (pos < wire.size()) {
            auto readU32 = [&](size_t at) {
                uint32_t v;
                std::memcpy(&v, wire.data() + at, 4);
                return v;
            };
            const uint32_t payload = readU32(pos);
            EXPECT_LE(payload, kMaxPayload);
            size_t at = pos + 4;
            std::vector<std::string> fields;
            while (at < pos + 4 + payload) {
                const uint32_t n = readU32(at);
                fields.push_back(wire.substr(at + 4, n));
                at += 4 + n;
            }
            ASSERT_EQ(at, pos + 4 + payload);
            ASSERT_EQ(fields.size(), 3u);
            EXPECT_EQ(fields[0], "MsgConsoleLog");
            EXPECT_EQ(fields[1], c.channel.substr(0, kMaxChannelBytes));
            // No chunk starts inside a UTF-8 sequence.
            if (!fields[2].empty()) {
                EXPECT_NE(static_cast<unsigned char>(fields[2][0]) & 0xC0, 0x80);
            }
            joined += fields[2];
            pos = at;
            ++count;
        }
        EXPECT_EQ(joined, c.text);
        EXPECT_EQ(count, c.messages) << c.text.size();
    }
}

TEST_F(ConsoleTest, ListenerThatDisconnectsLeavesLoggingOnStandardOutput) {
    Listener listener;
    consoleStart(listener.port());
    listener.accept();
    EXPECT_EQ(listener.read(kConnectBytes.size()), kConnectBytes);
    listener.closeClient();

    testing::internal::CaptureStdout();
    // The first sends may still succeed; a later one fails once the reset arrives.
    for (int i = 0; i < 200 && g_consoleSock != 0; ++i) {
        logLine("game", "frame");
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const bool dropped = waitFor([] { return g_consoleSock == 0; });
    logLine("game", "still here");
    EXPECT_TRUE(consoleFlush(5000));
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(dropped);
    EXPECT_NE(out.find("[log] console connection lost; logging to standard output\n"), std::string::npos);
    EXPECT_NE(out.find("[game] frame\n"), std::string::npos);  // the line that failed is not lost
    EXPECT_EQ(out.substr(out.size() - 18), "[game] still here\n");
}

TEST_F(ConsoleTest, ListenerThatNeverReadsDoesNotBlockLogging) {
    Listener listener(4096);
    consoleStart(listener.port());
    listener.accept();

    // Far more than the ring and the socket buffers hold: the writer must
    // finish anyway, dropping what does not fit.
    const std::string text(1000, 'f');
    const int kLines = 20000;
    for (int i = 0; i < kLines; ++i) logLine("frame", text.c_str());
    const uint64_t dropped = consoleDroppedLines();
    EXPECT_GT(dropped, 0u);
    EXPECT_LT(dropped, uint64_t(kLines));

    // Once the listener reads again, lines flow again.
    std::string received;
    std::thread reader([&] { received = listener.readUntil(logMessageBytes("frame", "after the flood")); });
    // Through a 4 KiB receive buffer the megabyte in the ring takes a while
    // on a busy machine.
    bool through = false;
    waitFor(
        [&] {
            // Logs again only until one line got through.
            if (through) return true;
            const uint64_t before = consoleDroppedLines();
            logLine("frame", "after the flood");
            through = consoleDroppedLines() == before;
            return through;
        },
        60);
    reader.join();
    ASSERT_TRUE(through);
    EXPECT_NE(received.find(logMessageBytes("frame", "after the flood")), std::string::npos);
    // The notes on the way, each just ahead of a line that found room,
    // account for every dropped line.
    expectNotesAccountForDrops(sentLines(received.substr(kConnectBytes.size())), consoleDroppedLines());
}

TEST_F(ConsoleTest, StandardOutputThatNobodyReadsNeverHoldsUpLogging) {
    FullPipeOnStdout pipe;
    consoleStart(deadPort());
    const std::string text(1000, 'f');
    const int kLines = 20000;  // far more than the ring holds
    std::atomic<int> logged{0};
    std::thread game([&] {
        for (int i = 0; i < kLines; ++i) {
            logLine("frame", text.c_str());
            ++logged;
        }
    });
    const bool finished = waitFor([&] { return logged == kLines; });
    // Whatever happened, the pipe is read from now on, so the game can end.
    std::string out = pipe.drainUntil([&] { return logged == kLines; });
    game.join();
    const uint64_t droppedInTheFlood = consoleDroppedLines();
    bool through = false;
    out += pipe.drainUntil([&] {
        if (through) return true;
        const uint64_t before = consoleDroppedLines();
        logLine("frame", "after the flood");
        through = consoleDroppedLines() == before;
        return through;
    });
    out += pipe.drainUntil([] { return consoleFlush(0); });
    pipe.restore();

    EXPECT_TRUE(finished) << "logging waited for standard output";
    EXPECT_GT(droppedInTheFlood, 0u);
    EXPECT_TRUE(through);
    const auto lines = printedLines(out);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), std::make_pair(std::string("frame"), std::string("after the flood")));
    expectNotesAccountForDrops(lines, consoleDroppedLines());
}

TEST_F(ConsoleTest, ListenerThatNeverAcceptsDoesNotHoldUpStartUp) {
    // A listener whose queue is full: the kernel drops further connection
    // requests, and a plain connect would wait through minutes of retries.
    const int server = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(server, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(listen(server, 0), 0);
    socklen_t len = sizeof addr;
    getsockname(server, reinterpret_cast<sockaddr*>(&addr), &len);
    std::vector<int> queued;
    bool full = false;
    for (int i = 0; i < 64 && !full; ++i) {
        const int client = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        connect(client, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        pollfd pfd{client, POLLOUT, 0};
        full = poll(&pfd, 1, 300) == 0;
        if (full)
            close(client);
        else
            queued.push_back(client);
    }
    ASSERT_TRUE(full);

    // In a child process, so that a start-up that does wait cannot hold up
    // the test run: the alarm ends it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            alarm(5);
            consoleStart(ntohs(addr.sin_port));
            if (g_consoleSock != 0) std::_Exit(3);
            logLine("startup", "begin");
            std::_Exit(consoleFlush(1000) ? 0 : 4);
        },
        ::testing::ExitedWithCode(0), "");
    for (int fd : queued) close(fd);
    close(server);
}
