#include "core/EngError.h"

#include "core/ConsoleLogImpl.h"
#include "core/Log.h"
#include "core/Strings.h"
#include "platform/MessageBox.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

const char kCaption[] = "Tarnwing error";

// An entry's text is made when read, for an entry pushed lazily.
struct ContextEntry {
    std::string text;
    std::string (*describe)(const void*) = nullptr;
    const void* subject = nullptr;

    std::string read() const { return describe ? describe(subject) : text; }
};

CollectFatalReports* g_fatalCollector = nullptr;

std::function<void(const std::string&)>& fatalErrorObserver() {
    static std::function<void(const std::string&)> observer;
    return observer;
}

std::vector<ContextEntry>& contextStack() {
    static std::vector<ContextEntry> s;
    return s;
}

// Enough to show where the error happened without burying the message.
const size_t kContextLinesKept = 8;
const size_t kContextLineBytes = 240;

// The lines of a text, empty ones skipped, none cut.
std::vector<std::string> linesOf(const std::string& text) { return splitAt(text, '\n'); }

// The message whole, one log line per line of it: the log's own line buffer
// would cut a long one.
void logWholeMessage(const std::string& message) {
    for (const std::string& line : linesOf(message)) logLine("engError", line.c_str());
}

// The context, shortened: its first and last lines, each cut, with a count of
// what was left out between them.
void logShortContext() {
    std::vector<std::string> lines;
    for (const ContextEntry& context : contextStack()) {
        for (std::string& line : linesOf(context.read())) lines.push_back(std::move(line));
    }
    const size_t head = 2;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines.size() > kContextLinesKept && i == head) {
            const size_t skipped = lines.size() - kContextLinesKept;
            logLine("engError", ("context: ... " + std::to_string(skipped) + " more context lines ...").c_str());
            i += skipped - 1;
            continue;
        }
        std::string line = lines[i];
        if (line.size() > kContextLineBytes) line = line.substr(0, kContextLineBytes) + "...";
        logLine("engError", ("context: " + line).c_str());
    }
}

}  // namespace

CollectFatalReports::CollectFatalReports() : m_previous(g_fatalCollector) { g_fatalCollector = this; }

CollectFatalReports::~CollectFatalReports() { g_fatalCollector = m_previous; }

void setFatalErrorObserverForTests(std::function<void(const std::string&)> observer) {
    fatalErrorObserver() = std::move(observer);
}

void pushErrorContext(const std::string& text) { contextStack().push_back({text}); }

void pushLazyErrorContext(std::string (*describe)(const void*), const void* subject) {
    contextStack().push_back({std::string(), describe, subject});
}

void popErrorContext() {
    if (!contextStack().empty()) contextStack().pop_back();
}

std::string innermostErrorContext() {
    if (contextStack().empty()) return "";
    std::string text = contextStack().back().read();
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

void engError(const std::string& message) {
    if (g_fatalCollector) {
        // The collector's owner sets aside what caused it; no one is asked.
        logWholeMessage(message);
        logShortContext();
        g_fatalCollector->m_messages.push_back(message);
        return;
    }
    if (fatalErrorObserver()) fatalErrorObserver()(message);
    std::string text;
    for (const ContextEntry& context : contextStack()) text += context.read();
    text += message;

    const BoxResult result = showRetryCancelBox(kCaption, text.c_str());
    if (!result.shown) {
        // Unattended: the log is all anyone will see. The message comes first
        // and is never cut; the context is what gets shortened.
        logWholeMessage(message);
        logShortContext();
        logLine("engError", "no one can answer the error box: cancelled");
    }
    if (result.answer == BoxAnswer::Cancel) {
        consoleFlush(1000);
        std::fflush(nullptr);
        // A cancelled fatal error is a failed run, never a success.
        std::exit(EXIT_FAILURE);
    }
    logWholeMessage(message);
}
