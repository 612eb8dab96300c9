#include "EngError.h"

#include "Log.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace {
std::vector<std::string>& contextStack() {
    static std::vector<std::string> s;
    return s;
}
}

void pushErrorContext(const std::string& text) { contextStack().push_back(text); }

void popErrorContext() {
    if (!contextStack().empty()) contextStack().pop_back();
}

void engError(const std::string& message) {
    // Until the platform message box lands, every error is answered as Retry.
    logChannelMessage("engError", "%s", message.c_str());
}

std::string formatMessage(const char* format, ...) {
    char buf[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buf, sizeof buf, format, args);
    va_end(args);
    return buf;
}

void splitPath(const std::string& path, std::vector<std::string>& out) {
    out.clear();
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        if (end > start) out.push_back(path.substr(start, end - start));
        start = end + 1;
    }
}
