#include "core/ConsoleLogImpl.h"

#include "core/ConsoleRing.h"
#include "platform/Socket.h"
#include "platform/StandardOutput.h"

#include <boost/thread/condition_variable.hpp>
#include <boost/thread/mutex.hpp>
#include <boost/thread/thread.hpp>

#include <atomic>
#include <cassert>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

std::atomic<int> g_consoleSock{0};

namespace {

// One destination of log lines: a ring that the writers fill and one thread
// drains, so no writer ever waits for the destination. Everything but the
// ring itself is guarded by the console mutex.
struct Outlet {
    ConsoleRing ring;
    boost::thread thread;
    bool idle = true;               // nothing queued and nothing being written
    uint32_t droppedSinceNote = 0;  // lines lost since the last note about them went in
};

// Everything the writers and the two threads share. g_consoleSock changes
// only under `mutex`; the rings' positions are handed over through their atomics.
struct Console {
    boost::mutex mutex;
    boost::condition_variable wake;
    Outlet out;             // standard output
    Outlet socket;          // the console listener
    bool stopping = false;  // test seam only
    std::atomic<uint64_t> droppedTotal{0};
};

Console& console() {
    // Never destroyed: the threads may still be waiting on it while the
    // process ends.
    static Console* c = new Console;
    return *c;
}
// Made before main runs, so no log call has to build it.
Console& g_console = console();

const char kConnect[] = "MsgConnect";
const char kConsoleLog[] = "MsgConsoleLog";
const char kNoteChannel[] = "log";
// Long enough for a listener on this machine that accepts at all; a listener
// whose queue is full would otherwise hold start-up for minutes.
const int kConnectTimeoutMs = 500;

void appendU32(std::string& out, uint32_t v) {
    const char bytes[4] = {char(v & 0xff), char((v >> 8) & 0xff), char((v >> 16) & 0xff), char((v >> 24) & 0xff)};
    out.append(bytes, 4);
}

void appendField(std::string& out, const char* data, size_t size) {
    appendU32(out, static_cast<uint32_t>(size));
    out.append(data, size);
}

std::string droppedNote(const Console& c, const Outlet& o) {
    char note[112];
    std::snprintf(note, sizeof note, "%u lines dropped: %s", o.droppedSinceNote,
                  &o == &c.out ? "standard output is not being read" : "the console listener is not reading");
    return note;
}

// Queues one line (the caller holds the mutex), or drops it when the ring is
// full: unread lines are never overwritten and the caller never waits. After
// drops a note with their count goes in first, but only together with the
// line behind it, so a full ring never fills up with notes.
void queueLine(Console& c, Outlet& o, const char* channel, size_t channelLength, const char* text, size_t textLength) {
    std::string note;
    uint64_t need = ConsoleRing::recordSize(channelLength, textLength);
    if (o.droppedSinceNote) {
        note = droppedNote(c, o);
        need += ConsoleRing::recordSize(sizeof kNoteChannel - 1, note.size());
    }
    if (need > o.ring.writeAvail()) {
        ++o.droppedSinceNote;
        ++c.droppedTotal;
        return;
    }
    if (!note.empty()) o.ring.tryWrite(kNoteChannel, sizeof kNoteChannel - 1, note.data(), note.size());
    o.ring.tryWrite(channel, channelLength, text, textLength);
    o.droppedSinceNote = 0;
    o.idle = false;
    c.wake.notify_all();
}

void queueLine(Console& c, Outlet& o, const std::string& channel, const std::string& text) {
    queueLine(c, o, channel.data(), channel.size(), text.data(), text.size());
}

// Waits for the outlet's next lines; false when the console is stopping.
bool waitForLines(Console& c, Outlet& o) {
    boost::unique_lock<boost::mutex> lock(c.mutex);
    if (!o.ring.hasData()) o.idle = true;
    while (!c.stopping && !o.ring.hasData()) c.wake.wait(lock);
    if (c.stopping) return false;
    o.idle = false;
    return true;
}

// Standard output may be a pipe that nobody reads, or a closed one: only this
// thread ever waits on it, never a thread that logs.
void stdoutLoop() {
    Console& c = console();
    bool closed = false;  // once closed, nobody can read the rest
    std::string channel, text, line;
    while (waitForLines(c, c.out)) {
        while (c.out.ring.tryRead(channel, text)) {
            line.clear();
            line += '[';
            line += channel;
            line += "] ";
            line += text;
            line += '\n';
            if (!closed) closed = !writeStandardOutput(line.data(), line.size());
        }
    }
}

// Caller holds the mutex.
void startStdoutThread(Console& c) {
    if (!c.out.thread.joinable() && !c.stopping) c.out.thread = boost::thread(stdoutLoop);
}

// A send failed: the listener can no longer find the start of the next
// message, so the connection goes and the rest of the run goes to standard
// output, starting with the line that failed and the lines still queued.
void dropConnection(Console& c, const std::string& channel, const std::string& text) {
    boost::unique_lock<boost::mutex> lock(c.mutex);
    tcpClose(g_consoleSock);
    g_consoleSock = 0;
    c.socket.idle = true;
    if (c.stopping) return;  // test teardown: nobody wants the rest
    startStdoutThread(c);
    queueLine(c, c.out, kNoteChannel, "console connection lost; logging to standard output");
    queueLine(c, c.out, channel, text);
    std::string ch, tx;
    while (c.socket.ring.tryRead(ch, tx)) queueLine(c, c.out, ch, tx);
    if (c.socket.droppedSinceNote) {
        queueLine(c, c.out, kNoteChannel, droppedNote(c, c.socket));
        c.socket.droppedSinceNote = 0;
    }
}

void senderLoop() {
    Console& c = console();
    const int sock = g_consoleSock;  // only this thread changes it from now on
    std::string channel, text, message;
    while (waitForLines(c, c.socket)) {
        while (c.socket.ring.tryRead(channel, text)) {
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
        startStdoutThread(c);
        queueLine(c, c.out, channel, channelLength, text, textLength);
    } else {
        queueLine(c, c.socket, channel, channelLength, text, textLength);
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
    if (g_consoleSock != 0 || port == 0) return;

    const int sock = tcpConnect("127.0.0.1", port, kConnectTimeoutMs);
    if (sock == 0) return;
    std::string connect;
    appendU32(connect, 4 + sizeof kConnect - 1);
    appendField(connect, kConnect, sizeof kConnect - 1);
    if (!tcpSendAll(sock, connect.data(), connect.size())) {
        tcpClose(sock);
        return;
    }
    boost::unique_lock<boost::mutex> lock(c.mutex);
    g_consoleSock = sock;
    c.socket.thread = boost::thread(senderLoop);
}

uint16_t consolePortFromEnvironment() {
    const char* off = std::getenv("TARNWING_NO_CONSOLE");
    return off && std::strcmp(off, "1") == 0 ? 0 : kConsolePort;
}

bool consoleFlush(int timeoutMs) {
    Console& c = console();
    // Polled: only the fatal-error path calls this, once.
    for (int waited = 0;; ++waited) {
        {
            boost::unique_lock<boost::mutex> lock(c.mutex);
            if (c.out.idle && (g_consoleSock == 0 || c.socket.idle)) return true;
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
    if (c.socket.thread.joinable()) c.socket.thread.join();
    if (c.out.thread.joinable()) c.out.thread.join();
    boost::unique_lock<boost::mutex> lock(c.mutex);
    tcpClose(g_consoleSock);
    g_consoleSock = 0;
    for (Outlet* o : {&c.out, &c.socket}) {
        o->ring.reset();
        o->idle = true;
        o->droppedSinceNote = 0;
    }
    c.stopping = false;
    c.droppedTotal = 0;
    lock.unlock();
    setLogImpl(StrongPtr<LogImpl>());
}

uint64_t consoleDroppedLines() { return console().droppedTotal.load(); }
