#pragma once
/// String helpers used across the engine: printf-style formatting into a
/// fixed buffer, and splitting at a separator. Any thread.

#include <string>
#include <vector>

/// printf-style formatting; the result is cut at 1023 bytes.
std::string formatMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));

/// Every "/"-separated component of the path in order; empty components dropped.
void splitPath(const std::string& path, std::vector<std::string>& out);
/// The parts of the text between separators, in order; empty parts dropped.
std::vector<std::string> splitAt(const std::string& text, char separator);
/// Whether the text ends with `ending` (case-sensitive).
bool endsWith(const std::string& text, const std::string& ending);
