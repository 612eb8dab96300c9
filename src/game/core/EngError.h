#pragma once
/// Fatal errors: `engError` shows the message, prefixed by the context stack,
/// in a Retry/Cancel box; Cancel ends the process with a failure status,
/// Retry logs it on channel "engError" and returns so the caller can fall back.
/// Main thread only.

#include <string>

void pushErrorContext(const std::string& text);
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
