#include "core/CrashReport.h"

#include "core/ErrorHistory.h"
#include "platform/CrashHandler.h"

namespace {

const ErrorHistory* g_history = nullptr;

// Runs inside the signal handler: reads the history's published text only.
const char* errorHistoryComment(size_t* length) { return g_history->publishedText(length); }

}  // namespace

void installCrashHandler() {
    g_history = &errorHistory();
    installFatalSignalHandlers(&errorHistoryComment);
}

bool setCrashReportFolder(const std::string& osPath) {
    // A report file name is always appended after a slash.
    std::string folder = osPath;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return setCrashReportFolderPath(folder.c_str());
}
