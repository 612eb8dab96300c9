/*
 * Logs a formatting failure under "error", quoting the format text as given, unexpanded.
 */
#include "FormatString.h"

#include "engine/Log.h"

void logFormatFailure(const char* format, const char* what) {
    std::string line = std::string("formatString \"") + format + "\": " + what;
    logText("error", line.c_str());
}
