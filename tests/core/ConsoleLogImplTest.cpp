#include "core/ConsoleLogImpl.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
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
    // Reads until `count` bytes arrived or 10 s passed.
    std::string read(size_t count) {
        std::string out;
        readWhile([&] { return out.size() < count; }, out, count);
        return out;
    }
    // Reads until `needle` shows up or 10 s passed; returns everything read.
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
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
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

bool waitFor(const std::function<bool()>& condition) {
    for (int i = 0; i < 500 && !condition(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return condition();
}

}  // namespace

TEST_F(ConsoleTest, WithoutListenerLinesGoToStandardOutputInOrder) {
    testing::internal::CaptureStdout();
    logLine("startup", "held before the sink");
    consoleStart(deadPort());
    EXPECT_EQ(g_consoleSock, 0);
    logLine("fs", "after");
    logText("error", "e1\ne2");
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "[startup] held before the sink\n[fs] after\n[error] e1\n[error] e2\n");
}

TEST_F(ConsoleTest, ListenerReceivesConnectThenOneMessagePerLine) {
    Listener listener;
    testing::internal::CaptureStdout();
    logLine("startup", "held");
    consoleStart(listener.port());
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
    ASSERT_TRUE(waitFor([] {
        const uint64_t before = consoleDroppedLines();
        logLine("frame", "after the flood");
        return consoleDroppedLines() == before;
    }));
    reader.join();
    const std::string noteEnd = " lines dropped: the console listener is not reading";
    EXPECT_NE(received.find(logMessageBytes("frame", "after the flood")), std::string::npos);
    // The notes on the way, the last one just ahead of the line that found
    // room, account for every dropped line.
    uint64_t noted = 0;
    for (size_t at = received.find(noteEnd); at != std::string::npos; at = received.find(noteEnd, at + 1)) {
        size_t digits = at;
        while (digits > 0 && isdigit(static_cast<unsigned char>(received[digits - 1]))) --digits;
        noted += std::stoull(received.substr(digits, at - digits));
    }
    EXPECT_EQ(noted, consoleDroppedLines());
}
