/*
 * Writes log text to standard output, flushed line by line. The formatting functions build their
 * text first and pass it to `logText`, which splits it for `logLine`.
 */
#include "Log.h"

#include <cstdio>
#include <cstring>
#include <string>

// Plain standard output until the console sink lands.

void logLine(const char* channel, const char* line) {
    std::printf("[%s] %s\n", channel, line);
    std::fflush(stdout);
}

void logText(const char* channel, const char* text) {
    // Reads at most 4095 bytes; the rest of a longer text is dropped.
    std::string buf(text, strnlen(text, 4095));
    size_t start = 0;
    while (start <= buf.size()) {
        size_t end = buf.find('\n', start);
        if (end == std::string::npos) end = buf.size();
        if (end > start) logLine(channel, buf.substr(start, end - start).c_str());
        start = end + 1;
    }
}

void logMessage(const char* channel, const char* text) {
    std::string out;
    for (const char* p = text; *p; ++p) {
        if (p[0] == '%' && p[1] == '%') ++p;
        out += *p;
    }
    logText(channel, out.c_str());
}

// The format must hold no more than one conversion, and it must suit an int.
void logChannelMessage(const char* channel, const char* format, int arg) {
    char buf[4096];
    std::snprintf(buf, sizeof buf, format, arg);
    logText(channel, buf);
}

void logChannelMessage(const char* channel, const char* format, const char* arg) {
    char buf[4096];
    std::snprintf(buf, sizeof buf, format, arg);
    logText(channel, buf);
}
