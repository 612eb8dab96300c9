#include "core/EngError.h"

#include "core/ConsoleLogImpl.h"
#include "core/Log.h"
#include "platform/MessageBox.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

const char kCaption[] = "Tarnwing error";

std::vector<std::string>& contextStack() {
    static std::vector<std::string> s;
    return s;
}

}  // namespace

void pushErrorContext(const std::string& text) { contextStack().push_back(text); }

void popErrorContext() {
    if (!contextStack().empty()) contextStack().pop_back();
}

std::string innermostErrorContext() {
    if (contextStack().empty()) return "";
    std::string text = contextStack().back();
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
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
    logChannelMessage("engError", "%s", message.c_str());
}
