#pragma once
/// Fatal errors: `engError` shows the message, prefixed by the context stack,
/// in a Retry/Cancel box; Cancel ends the process with a failure status,
/// Retry logs it on channel "engError" and returns so the caller can fall back.
/// Under a `CollectFatalReports` no box is shown: the error is collected.
/// Main thread only.

#include <functional>
#include <string>
#include <vector>

void pushErrorContext(const std::string& text);
/// Pushes a context whose text `describe(subject)` makes only when an error
/// shows the context: for a context pushed far more often than any error
/// reads it (every template an object is built from). The subject must
/// outlive the entry.
void pushLazyErrorContext(std::string (*describe)(const void* subject), const void* subject);
void popErrorContext();
void engError(const std::string& message);
/// The innermost context entry (what is being done now, such as the template
/// being loaded, with its file and line) without its line break; "" when none.
std::string innermostErrorContext();

/// While one exists, `engError` asks no one and never ends the process: the
/// message is logged on channel "engError" with its context, as an unattended
/// run logs it, kept here, and `engError` returns as after Retry. For a caller
/// that builds from a player's file and, when that build reports a fatal
/// error, sets the file aside and goes on without it: what the player saved
/// must not end the game each time it is read. The innermost one collects.
class CollectFatalReports {
public:
    CollectFatalReports();
    ~CollectFatalReports();
    CollectFatalReports(const CollectFatalReports&) = delete;
    CollectFatalReports& operator=(const CollectFatalReports&) = delete;

    /// Whether a fatal error was reported while this was the innermost collector.
    bool any() const { return !m_messages.empty(); }
    /// The messages reported, in order, without their context.
    const std::vector<std::string>& messages() const { return m_messages; }

private:
    friend void engError(const std::string& message);
    std::vector<std::string> m_messages;
    CollectFatalReports* m_previous;
};

/// Also hands every fatal error no collector takes (one that asks, and may end
/// the process) to `observer` before anyone is asked; empty: none. For tests
/// and fuzzers that count such an error as a failure.
void setFatalErrorObserverForTests(std::function<void(const std::string& message)> observer);

/// Pushes a context string for the life of the scope.
class ErrorContext {
public:
    explicit ErrorContext(const std::string& text) { pushErrorContext(text); }
    ~ErrorContext() { popErrorContext(); }
    ErrorContext(const ErrorContext&) = delete;
    ErrorContext& operator=(const ErrorContext&) = delete;
};

/// Pushes a lazily made context (`pushLazyErrorContext`) for the life of the scope.
class LazyErrorContext {
public:
    LazyErrorContext(std::string (*describe)(const void* subject), const void* subject) {
        pushLazyErrorContext(describe, subject);
    }
    ~LazyErrorContext() { popErrorContext(); }
    LazyErrorContext(const LazyErrorContext&) = delete;
    LazyErrorContext& operator=(const LazyErrorContext&) = delete;
};
