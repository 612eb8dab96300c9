/*
 * Formats text through a stack buffer and splits or tests strings by plain searching.
 */
#include "core/Strings.h"

#include <cstdarg>
#include <cstdio>

std::string formatMessage(const char* format, ...) {
    char buffer[1024];
    buffer[0] = '\0';
    va_list args;
    va_start(args, format);
    if (std::vsnprintf(buffer, sizeof buffer, format, args) < 0) buffer[0] = '\0';
    va_end(args);
    return buffer;
}

void splitPath(const std::string& path, std::vector<std::string>& out) { out = splitAt(path, '/'); }

std::vector<std::string> splitAt(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    // With "/a//b" start runs 0, 1, 3, 4, then 6, which is past the size and ends the loop.
    while (start <= text.size()) {
        size_t end = text.find(separator, start);
        if (end == std::string::npos) end = text.size();
        if (end > start) parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

bool endsWith(const std::string& text, const std::string& ending) {
    // The length goes first: the unsigned subtraction would wrap for a text shorter than the
    // ending.
    return text.size() >= ending.size() && text.compare(text.size() - ending.size(), ending.size(), ending) == 0;
}
