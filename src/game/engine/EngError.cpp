/*
 * Shows an error in a box and either ends the program or returns to the caller, depending on the
 * answer. Text pushed as context stays on one shared stack until popped, and engError puts it in
 * front of the message, oldest first.
 */
#include "engine/EngError.h"

#include "engine/ConsoleLogImpl.h"
#include "engine/Log.h"
#include "platform/MessageBox.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace {

const char kCaption[] = "Tarnwing error";

std::vector<std::string>& contextStack() {
    static std::vector<std::string> s;
    return s;
}

}  // namespace

void pushErrorContext(const std::string& text) { contextStack().push_back(text); }

void popErrorContext() {
    // An extra pop is ignored, since pop_back on an empty vector is undefined.
    if (!contextStack().empty()) contextStack().pop_back();
}

void engError(const std::string& message) {
    std::string text;
    for (const std::string& context : contextStack()) text += context;
    text += message;

    const BoxResult result = showRetryCancelBox(kCaption, text.c_str());
    if (!result.shown) {
        // Unattended: keep the whole text, since no one saw it.
        logText("engError", text.c_str());
        logLine("engError", "no one can answer the error box: cancelled");
    }
    if (result.answer == BoxAnswer::Cancel) {
        consoleFlush(1000);
        std::fflush(nullptr);
        // A cancelled fatal error is a failed run, never a success.
        std::exit(EXIT_FAILURE);
    }
    // Reached only when the answer was not Cancel. Passing the message through "%s" keeps its
    // percent signs from being read as a format.
    logChannelMessage("engError", "%s", message.c_str());
}

std::string formatMessage(const char* format, ...) {
    char buffer[1024];
    buffer[0] = '\0';
    va_list args;
    va_start(args, format);
    // A negative result means formatting failed, so any partial text is dropped.
    if (std::vsnprintf(buffer, sizeof buffer, format, args) < 0) buffer[0] = '\0';
    va_end(args);
    return buffer;
}

void splitPath(const std::string& path, std::vector<std::string>& out) { out = splitAt(path, '/'); }

std::vector<std::string> splitAt(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(separator, start);
        // The last part has no separator after it and runs to the end of the text.
        if (end == std::string::npos) end = text.size();
        if (end > start) parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}
