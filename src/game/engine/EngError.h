#pragma once
/// Fatal errors: `engError` shows the message, prefixed by the context stack,
/// in a Retry/Cancel box; Cancel ends the process with a failure status,
/// Retry logs it on channel "engError" and returns so the caller can fall back.
/// Main thread only.

#include <string>
#include <vector>

void pushErrorContext(const std::string& text);
void popErrorContext();
void engError(const std::string& message);

/// Pushes a context string for the life of the scope.
class ErrorContext {
public:
    explicit ErrorContext(const std::string& text) { pushErrorContext(text); }
    ~ErrorContext() { popErrorContext(); }
    ErrorContext(const ErrorContext&) = delete;
    ErrorContext& operator=(const ErrorContext&) = delete;
};

/// printf-style formatting; the result is cut at 1023 bytes.
std::string formatMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));

/// Every "/"-separated component of the path in order; empty components dropped.
void splitPath(const std::string& path, std::vector<std::string>& out);
/// The parts of the text between separators, in order; empty parts dropped.
std::vector<std::string> splitAt(const std::string& text, char separator);
