#include "object/UnsavedFiles.h"

#include "core/FormatString.h"
#include "core/Log.h"
#include "fs/FileWriter.h"
#include "object/contracts/Services.h"

#include <cstdint>
#include <iterator>
#include <map>
#include <set>
#include <utility>

namespace {

// A save that did not land: the bytes the run meant the file to hold, and why they are not there.
struct UnsavedFile {
    std::string bytes;
    std::string cause;
};

// By path: the latest failed save of each file, and none of a file whose
// newer save was handed before the failure was told.
std::map<std::string, UnsavedFile> g_unsavedFiles;

// By path, while a handed save of the file is not yet told: the number of
// the newest one. A failure is told a frame or more after its write was
// handed, and a newer save of the file may be on its way by then; the older
// bytes must not be handed again behind it.
std::map<std::string, uint64_t> g_newestHanded;
uint64_t g_handedCount = 0;

// The files whose failure was logged: a full disk or a read-only folder
// fails every save alike, and one line says it.
std::set<std::string> g_reportedFiles;

std::string causeOrUnknown(const std::string& cause) { return cause.empty() ? std::string("no cause given") : cause; }

// Whether the save numbered `handed` is the newest handed of `path`; the
// newest, once told, leaves no save of the file on its way.
bool toldNewestHanded(const std::string& path, uint64_t handed) {
    auto newest = g_newestHanded.find(path);
    if (newest == g_newestHanded.end() || newest->second != handed) return false;
    g_newestHanded.erase(newest);
    return true;
}

void handSave(const std::string& path, std::string bytes) {
    const uint64_t handed = ++g_handedCount;
    g_newestHanded[path] = handed;
    std::string kept = bytes;
    fs::writeFileLater(path, std::move(bytes), [path, kept, handed](bool written, const std::string& cause) {
        const bool newest = toldNewestHanded(path, handed);
        if (written) {
            noteFileSaved(path);
        } else if (newest) {
            noteFileUnsaved(path, cause, kept);
        } else {
            // The newer save holds the file's latest state and tells its own outcome.
            reportUnsavedFile(path, cause);
        }
    });
}

}  // namespace

void saveFileLater(const std::string& path, std::string bytes) {
    retryUnsavedFilesBut(path);
    handSave(path, std::move(bytes));
}

void retryUnsavedFilesBut(const std::string& path) {
    // The caller's save is the file's latest state: its older bytes are not written again.
    g_unsavedFiles.erase(path);
    // Taken out first: a write that fails again puts its file back when told.
    std::map<std::string, UnsavedFile> unsaved;
    unsaved.swap(g_unsavedFiles);
    for (auto& entry : unsaved) handSave(entry.first, std::move(entry.second.bytes));
}

void noteFileSaved(const std::string& path) {
    g_unsavedFiles.erase(path);
    g_reportedFiles.erase(path);
    services().templSaved(path);
}

void noteFileUnsaved(const std::string& path, const std::string& cause, const std::string& bytes) {
    g_unsavedFiles[path] = UnsavedFile{bytes, causeOrUnknown(cause)};
    reportUnsavedFile(path, cause);
}

void reportUnsavedFile(const std::string& path, const std::string& cause) {
    if (!g_reportedFiles.insert(path).second) return;
    logLine("error", formatString("%s not saved (%s); the file keeps what it held, and the next save tries again", path,
                                  causeOrUnknown(cause))
                         .c_str());
}

void landAllSaves() {
    fs::drainWrites();
    if (g_unsavedFiles.empty()) return;
    retryUnsavedFilesBut(std::string());
    fs::drainWrites();
}

void landAllSavesAtQuit() {
    landAllSaves();
    for (const auto& entry : g_unsavedFiles) {
        logLine("error", formatString("%s could not be saved before the game closed (%s); the file keeps what it "
                                      "held, and this run's last changes to it are lost",
                                      entry.first, entry.second.cause)
                             .c_str());
    }
    g_unsavedFiles.clear();
    g_reportedFiles.clear();
}

void forgetUnsavedFilesIn(const std::string& folder) {
    for (auto it = g_unsavedFiles.begin(); it != g_unsavedFiles.end();) {
        it = it->first.rfind(folder, 0) == 0 ? g_unsavedFiles.erase(it) : std::next(it);
    }
    // A later failure of the new file is news.
    for (auto it = g_reportedFiles.begin(); it != g_reportedFiles.end();) {
        it = it->rfind(folder, 0) == 0 ? g_reportedFiles.erase(it) : std::next(it);
    }
}

void forgetUnsavedFilesForTests() {
    g_unsavedFiles.clear();
    g_newestHanded.clear();
    g_reportedFiles.clear();
}
