#pragma once
/// Raw writes to the process's standard output, bypassing stdio buffering so
/// that nothing is left in a buffer for exit to flush (which would block on a
/// full pipe).

#include <cstddef>

/// Writes all size bytes to standard output, continuing after partial writes
/// and interruptions. May block while a pipe is full. False on any error (a
/// closed pipe gives EPIPE once SIGPIPE is ignored); the rest is then lost.
bool writeStandardOutput(const void* data, size_t size);
