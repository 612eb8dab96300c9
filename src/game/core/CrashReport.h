#pragma once
/// Crash reports: a fatal signal writes the `ErrorHistory` (the lines of log
/// channel "error") and a backtrace into a report file, then the process dies
/// of the signal as before.

#include <string>

/// Installs the fatal-signal handlers. Call first thing at start-up, on the
/// main thread.
void installCrashHandler();

/// Where reports go (the save folder, as an operating-system path). Until it
/// is set, reports go to standard error. Returns false for an unusable path.
bool setCrashReportFolder(const std::string& osPath);
