#pragma once
/// Splitting the plain-text data files (string tables, level scripts) into lines,
/// and the checks both make on each line before they trust it.

#include <functional>
#include <string>
#include <vector>

/// Reads a whole file of the virtual file system into `bytes`. False, without a
/// report, when it does not exist or cannot be read.
bool readWholeFile(const std::string& path, std::string& bytes);

/// One non-empty line of a text file, trimmed of white space at both ends.
struct TextLine {
    std::string text;
    int number = 0;  ///< 1-based line number in the file, for messages
};

/// The non-empty trimmed lines of a file's bytes; lines end at CR, LF or CRLF.
std::vector<TextLine> splitTextLines(const std::string& bytes);

/// True when the text is well-formed UTF-8 (no overlong forms, no surrogates).
bool isValidUtf8(const std::string& text);

/// Calls `visit` with each line of `splitTextLines(bytes)` that is valid UTF-8,
/// in file order. Every other line is passed over and logged on `channel` as
/// "<sourceName> line <n>: not valid UTF-8, skipped", in its place among what
/// `visit` logs.
void forEachTextLine(const std::string& bytes, const std::string& sourceName, const char* channel,
                     const std::function<void(const TextLine&)>& visit);

/// True when a "$(" in the text has no ")" after it (a backslash escapes the
/// next character, as in expansion).
bool hasUnterminatedKey(const std::string& text);
