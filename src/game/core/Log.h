#pragma once
/// Logging: every line has a channel ("startup", "fs", "error", ...) and a text.
/// Lines go to the one installed sink (`LogImpl`); lines logged before a sink
/// is installed are held and replayed into it, in order. Lines on channel
/// "error" are also kept in the `ErrorHistory` for crash reports.
/// Any thread may log; lines from one thread keep their order.

#include "core/RefCounted.h"

#include <string>

/// A log sink. The base swallows every line.
class LogImpl : public RefCounted {
public:
    ~LogImpl() override = default;
    virtual int logLevel() const { return 100; }
    /// One line, no newline inside. Called with the log lock held: a sink must
    /// not log from here.
    virtual void write(const char* channel, const char* text) {
        (void)channel;
        (void)text;
    }
};

/// Entry point of all logging: splits the text at newlines, skips empty lines.
/// Only the first 4095 bytes of the text are used.
void logText(const char* channel, const char* text);
/// One line without a newline inside.
void logLine(const char* channel, const char* line);
/// Formats the text printf-style with no arguments ("%%" prints "%"), then logs it.
void logMessage(const char* channel, const char* text);
/// The same with one argument.
void logChannelMessage(const char* channel, const char* format, int arg);
void logChannelMessage(const char* channel, const char* format, const char* arg);

/// Installs the sink (null removes it, so later lines are held again) and
/// replays every held line into it.
void setLogImpl(const StrongPtr<LogImpl>& sink);
/// The installed sink, or null.
StrongPtr<LogImpl> logImpl();
