#include "FormatString.h"

#include "core/Log.h"

void logFormatFailure(const char* format, const char* what) {
    std::string line = std::string("formatString \"") + format + "\": " + what;
    logText("error", line.c_str());
}
