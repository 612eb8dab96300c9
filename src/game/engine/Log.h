#pragma once
/// Logging: every line has a channel ("startup", "fs", "error", ...) and a text.
/// Lines logged before a sink is installed are held and replayed into it.
/// Any thread may log.

#include <string>

/// Entry point of all logging: splits the text at newlines, skips empty lines.
void logText(const char* channel, const char* text);
/// One line without a newline inside.
void logLine(const char* channel, const char* line);
/// Formats the text printf-style with no arguments ("%%" prints "%"), then logs it.
void logMessage(const char* channel, const char* text);
/// The same with one argument.
void logChannelMessage(const char* channel, const char* format, int arg);
void logChannelMessage(const char* channel, const char* format, const char* arg);
