#pragma once
/// Fatal errors: `engError` shows the message, prefixed by the context stack,
/// in a Retry/Cancel box; Cancel ends the process with a failure status,
/// Retry logs it on channel "engError" and returns so the caller can fall back.
/// Main thread only.

#include <string>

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
