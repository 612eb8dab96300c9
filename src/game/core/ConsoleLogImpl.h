#pragma once
/// The program's log sink. When a console listener answered at start-up, lines
/// go into a 1 MiB ring that one sender thread drains to the listener over TCP
/// (127.0.0.1:7897); otherwise into a ring of the same size that another
/// thread drains to standard output, each line as "[channel] text". A log
/// call never touches the socket or standard output, so neither a listener
/// that does not read nor a pipe that nobody reads can hold up the game.
///
/// Wire format (little-endian): u32 payload length, then the payload's fields,
/// each a u32 byte count and the bytes. The connect message holds the one
/// field "MsgConnect"; a log line holds "MsgConsoleLog", channel, text. A
/// payload never exceeds kMaxPayload bytes: a longer line is split into
/// several messages on the same channel (channel names are cut to
/// kMaxChannelBytes first).
///
/// When a ring is full (the listener or standard output is not being read),
/// the new line is dropped; once there is room for the note and the next line
/// together, a line on channel "log" says how many were lost. When a send
/// fails, the connection is closed and every line from then on, those still in
/// the ring first, goes to standard output. When standard output is closed,
/// its lines are dropped.

#include "core/Log.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

class ConsoleLogImpl : public LogImpl {
public:
    void write(const char* channel, const char* text) override;
};

/// The console socket; 0 when there is no console connection. Changed only
/// under the console lock; atomic so any thread may ask.
extern std::atomic<int> g_consoleSock;

constexpr uint16_t kConsolePort = 7897;
constexpr size_t kMaxPayload = 1020;
constexpr size_t kMaxChannelBytes = 64;

/// Installs a `ConsoleLogImpl` (held lines go to standard output), then
/// connects to the listener on 127.0.0.1:port and, when one answers within a
/// short bound, sends the connect message and starts the sender thread. Call
/// once at start-up; the port parameter is a test seam. Port 0 connects to
/// nothing: every line goes to standard output.
void consoleStart(uint16_t port = kConsolePort);

/// The port start-up connects to: 0 (no console) when the environment
/// variable TARNWING_NO_CONSOLE is "1", so that a run whose log is read from
/// standard output (the end-to-end tests) keeps it whatever listens on the
/// machine; else kConsolePort.
uint16_t consolePortFromEnvironment();

/// Waits at most timeoutMs for every queued line to reach the socket or
/// standard output, so a process about to end does not lose its last lines.
/// True when nothing is left.
bool consoleFlush(int timeoutMs);

/// Appends to out the wire messages for one log line (several when it is too
/// long for one payload).
void buildConsoleLogMessages(const std::string& channel, const std::string& text, std::string& out);

/// Test seam: stops both threads, closes the connection, empties the rings
/// and removes the sink, so consoleStart may run again. Standard output must
/// not be a full pipe here (the thread may be in a write to it).
void consoleShutdownForTest();

/// Test seam: lines dropped because a ring was full, since start.
uint64_t consoleDroppedLines();
