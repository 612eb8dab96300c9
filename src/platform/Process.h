#pragma once
/// Running external tools (the data build's helpers) and waiting for them.

#include <string>
#include <vector>

/// Starts `arguments[0]` with the given argument list and waits for it to end.
/// The program is started directly, never through a shell, so no argument is
/// ever parsed as a command; a program name without "/" is looked up on PATH.
/// The child inherits standard input, output and error only: every other
/// descriptor of this process is closed for it. An empty `workingDir` keeps the
/// current one. True exactly when the program started and exited with status 0;
/// `error` (when given) says what went wrong otherwise.
bool runProcess(const std::vector<std::string>& arguments, const std::string& workingDir, std::string* error = nullptr);
