#include "core/ConsoleLogImpl.h"

#include "core/ConsoleRing.h"
#include "platform/Socket.h"

#include <boost/thread/condition_variable.hpp>
#include <boost/thread/mutex.hpp>
#include <boost/thread/thread.hpp>

#include <atomic>
#include <cassert>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

std::atomic<int> g_consoleSock{0};

namespace {

// Everything the writers and the sender share. g_consoleSock changes only
// under `mutex`; the ring's positions are handed over through its atomics.
struct Console {
    boost::mutex mutex;
    boost::condition_variable wake;
    ConsoleRing ring;
    boost::thread sender;
    bool senderIdle = true;         // all queued lines sent; under mutex
    bool stopping = false;          // test seam only; under mutex
    uint32_t droppedSinceNote = 0;  // under mutex
    std::atomic<uint64_t> droppedTotal{0};
};

Console& console() {
    // Never destroyed: the sender may still be waiting on it while the
    // process ends.
    static Console* c = new Console;
    return *c;
}
// Made before main runs, so no log call has to build it.
Console& g_console = console();

const char kConnect[] = "MsgConnect";
const char kConsoleLog[] = "MsgConsoleLog";

void appendU32(std::string& out, uint32_t v) {
    const char bytes[4] = {char(v & 0xff), char((v >> 8) & 0xff), char((v >> 16) & 0xff), char((v >> 24) & 0xff)};
    out.append(bytes, 4);
}

void appendField(std::string& out, const char* data, size_t size) {
    appendU32(out, static_cast<uint32_t>(size));
    out.append(data, size);
}

// The sink's standard-output form. Only the log sink prints.
void printLine(const char* channel, size_t channelLength, const char* text, size_t textLength) {
    std::string line;
    line.reserve(channelLength + textLength + 4);
    line += '[';
    line.append(channel, channelLength);
    line += "] ";
    line.append(text, textLength);
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
}

void printLine(const std::string& channel, const std::string& text) {
    printLine(channel.data(), channel.size(), text.data(), text.size());
}

std::string droppedNote(uint32_t count) {
    char note[96];
    std::snprintf(note, sizeof note, "%u lines dropped: the console listener is not reading", count);
    return note;
}

// A send failed: the listener can no longer find the start of the next
// message, so the connection goes and the rest of the run prints to standard
// output, starting with the line that failed and the lines still queued.
void dropConnection(Console& c, const std::string& channel, const std::string& text) {
    boost::unique_lock<boost::mutex> lock(c.mutex);
    tcpClose(g_consoleSock);
    g_consoleSock = 0;
    if (c.stopping) return;  // test teardown: nobody wants the rest
    printLine(std::string("log"), std::string("console connection lost; logging to standard output"));
    printLine(channel, text);
    std::string ch, tx;
    while (c.ring.tryRead(ch, tx)) printLine(ch, tx);
    if (c.droppedSinceNote) {
        printLine(std::string("log"), droppedNote(c.droppedSinceNote));
        c.droppedSinceNote = 0;
    }
    c.senderIdle = true;
}

void senderLoop() {
    Console& c = console();
    const int sock = g_consoleSock;  // only this thread changes it from now on
    std::string channel, text, message;
    for (;;) {
        {
            boost::unique_lock<boost::mutex> lock(c.mutex);
            if (!c.ring.hasData()) c.senderIdle = true;
            while (!c.stopping && !c.ring.hasData()) c.wake.wait(lock);
            if (c.stopping) return;
            c.senderIdle = false;
        }
        while (c.ring.tryRead(channel, text)) {
            message.clear();
            buildConsoleLogMessages(channel, text, message);
            if (!tcpSendAll(sock, message.data(), message.size())) {
                dropConnection(c, channel, text);
                return;
            }
        }
    }
}

}  // namespace

void ConsoleLogImpl::write(const char* channel, const char* text) {
    Console& c = console();
    const size_t channelLength = std::strlen(channel);
    const size_t textLength = std::strlen(text);
    boost::unique_lock<boost::mutex> lock(c.mutex);
    if (g_consoleSock == 0) {
        printLine(channel, channelLength, text, textLength);
        return;
    }
    bool queued = false;
    if (c.droppedSinceNote) {
        const std::string note = droppedNote(c.droppedSinceNote);
        if (c.ring.tryWrite("log", 3, note.data(), note.size())) {
            c.droppedSinceNote = 0;
            queued = true;
        }
    }
    // A full ring drops the new line: unread lines are never overwritten and
    // the caller never waits for the listener.
    if (c.droppedSinceNote || !c.ring.tryWrite(channel, channelLength, text, textLength)) {
        ++c.droppedSinceNote;
        ++c.droppedTotal;
    } else {
        queued = true;
    }
    if (queued) {
        c.senderIdle = false;
        c.wake.notify_all();
    }
}

void buildConsoleLogMessages(const std::string& channel, const std::string& text, std::string& out) {
    const size_t channelLength = std::min(channel.size(), kMaxChannelBytes);
    const size_t fixed = 4 + (sizeof kConsoleLog - 1) + 4 + channelLength + 4;
    const size_t room = kMaxPayload - fixed;
    size_t start = 0;
    do {
        size_t n = std::min(room, text.size() - start);
        if (start + n < text.size()) {
            // Split between characters, not inside a UTF-8 sequence.
            size_t back = 0;
            while (back < 3 && back < n && (static_cast<unsigned char>(text[start + n - back]) & 0xC0) == 0x80) ++back;
            if (back < n && (static_cast<unsigned char>(text[start + n - back]) & 0xC0) != 0x80) n -= back;
        }
        appendU32(out, static_cast<uint32_t>(fixed + n));
        appendField(out, kConsoleLog, sizeof kConsoleLog - 1);
        appendField(out, channel.data(), channelLength);
        appendField(out, text.data() + start, n);
        start += n;
    } while (start < text.size());
}

void consoleStart(uint16_t port) {
    Console& c = console();
    // The socket does not exist yet, so held lines print to standard output.
    setLogImpl(StrongPtr<LogImpl>(new ConsoleLogImpl));
    assert(g_consoleSock == 0);
    if (g_consoleSock != 0) return;

    const int sock = tcpConnect("127.0.0.1", port);
    if (sock == 0) return;
    std::string connect;
    appendU32(connect, 4 + sizeof kConnect - 1);
    appendField(connect, kConnect, sizeof kConnect - 1);
    if (!tcpSendAll(sock, connect.data(), connect.size())) {
        tcpClose(sock);
        return;
    }
    {
        boost::unique_lock<boost::mutex> lock(c.mutex);
        g_consoleSock = sock;
    }
    c.sender = boost::thread(senderLoop);
}

bool consoleFlush(int timeoutMs) {
    Console& c = console();
    // Polled: only the fatal-error path calls this, once.
    for (int waited = 0;; ++waited) {
        {
            boost::unique_lock<boost::mutex> lock(c.mutex);
            if (g_consoleSock == 0 || c.senderIdle) return true;
        }
        if (waited >= timeoutMs) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void consoleShutdownForTest() {
    Console& c = console();
    {
        boost::unique_lock<boost::mutex> lock(c.mutex);
        c.stopping = true;
        tcpShutdown(g_consoleSock);  // wakes a sender blocked in a send
        c.wake.notify_all();
    }
    if (c.sender.joinable()) c.sender.join();
    boost::unique_lock<boost::mutex> lock(c.mutex);
    tcpClose(g_consoleSock);
    g_consoleSock = 0;
    c.ring.reset();
    c.stopping = false;
    c.senderIdle = true;
    c.droppedSinceNote = 0;
    c.droppedTotal = 0;
    lock.unlock();
    setLogImpl(StrongPtr<LogImpl>());
}

uint64_t consoleDroppedLines() { return console().droppedTotal.load(); }
