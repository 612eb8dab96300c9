/*
 * Cuts log text into lines and passes each one to the installed sink, or queues it while there is
 * none. The formatting functions end in logText, which calls logLine for each non-empty line. The
 * sink and the queue live in one LogState and are touched only under its mutex.
 */
#include "core/Log.h"

#include "core/ErrorHistory.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

namespace {

struct LogState {
    std::mutex mutex;
    StrongPtr<LogImpl> sink;
    std::vector<std::pair<std::string, std::string>> pending;
};

LogState& state() {
    // Never destroyed: threads and static destructors may still log at exit.
    static LogState* s = new LogState;
    return *s;
}

const size_t kLineBufferSize = 4096;

}  // namespace

void logLine(const char* channel, const char* line) {
    // Errors enter the history whether or not a sink is installed, and before the log lock is
    // taken.
    if (std::strcmp(channel, "error") == 0) errorHistory().append(line);
    LogState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.sink)
        s.sink->write(channel, line);
    else
        s.pending.emplace_back(channel, line);
}

void logText(const char* channel, const char* text) {
    char buffer[kLineBufferSize];
    // Leaves one byte for the terminator. The copy is needed because the loop below overwrites
    // newlines in place.
    const size_t length = strnlen(text, kLineBufferSize - 1);
    std::memcpy(buffer, text, length);
    buffer[length] = '\0';

    char* start = buffer;
    // "a\n\nb" logs "a", finds an empty string at the second newline and skips it, then logs "b"
    // and stops.
    for (;;) {
        char* newline = std::strchr(start, '\n');
        if (newline) *newline = '\0';
        if (*start) logLine(channel, start);
        if (!newline) break;
        start = newline + 1;
    }
}

void logMessage(const char* channel, const char* text) {
    std::string out;
    for (const char* p = text; *p; ++p) {
        // Skips the first of two percent signs, so "100%%" becomes "100%". A single "%" stays as
        // it is.
        if (p[0] == '%' && p[1] == '%') ++p;
        out += *p;
    }
    logText(channel, out.c_str());
}

void logChannelMessage(const char* channel, const char* format, int arg) {
    char buffer[kLineBufferSize];
    std::snprintf(buffer, sizeof buffer, format, arg);
    logText(channel, buffer);
}

void logChannelMessage(const char* channel, const char* format, const char* arg) {
    char buffer[kLineBufferSize];
    std::snprintf(buffer, sizeof buffer, format, arg);
    logText(channel, buffer);
}

void setLogImpl(const StrongPtr<LogImpl>& sink) {
    StrongPtr<LogImpl> old;
    {
        LogState& s = state();
        std::lock_guard<std::mutex> lock(s.mutex);
        old = s.sink;
        s.sink = sink;
        // With a null sink the queue is left alone. Replaying under the lock keeps new lines from
        // other threads behind the held ones.
        if (s.sink) {
            for (const auto& line : s.pending) s.sink->write(line.first.c_str(), line.second.c_str());
            s.pending.clear();
        }
    }
    // The old sink goes outside the lock, in case its destructor logs.
}

StrongPtr<LogImpl> logImpl() {
    LogState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.sink;
}
