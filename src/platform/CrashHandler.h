#pragma once
/// Crash reports on fatal signals (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT).
/// The handler writes a text report, a comment followed by a backtrace, into
/// "crash-<unix time>-<pid>.txt" in the report folder (to standard error when
/// no folder is set or the file cannot be made), then lets the signal end the
/// process with its default action, as if nothing had caught it.
/// Everything the handler needs is prepared beforehand; in the handler itself
/// only async-signal-safe calls run.

#include <cstddef>

/// Returns the comment text and its length; called inside the signal handler,
/// so it must be async-signal-safe (no locks, no allocation).
using CrashCommentSource = const char* (*)(size_t* length);

/// Installs the handlers for the calling thread's process, with an alternate
/// signal stack for the calling thread so a stack overflow is reported too.
/// Call first thing at start-up, on the main thread.
void installFatalSignalHandlers(CrashCommentSource comment);

/// The folder for reports (an operating-system path, without trailing slash).
/// An empty path sends reports to standard error. Paths longer than 4000
/// bytes are refused (returns false).
bool setCrashReportFolderPath(const char* osPath);
