#pragma once
/// Process-wide signal dispositions the game relies on. Call once at start-up,
/// on the main thread, before any thread is started.

/// Ignores SIGPIPE and SIGXFSZ, so a write to a closed pipe or socket and a
/// write past the file-size limit fail with an error (EPIPE, EFBIG) that the
/// writer handles, instead of ending the process.
void ignoreWriteSignals();
