#include "fs/MountImplFopen.h"

#include "core/EngError.h"
#include "core/Log.h"
#include "fs/FileFopen.h"
#include "fs/FileSystem.h"
#include "fs/Node.h"
#include "platform/Paths.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>

namespace fs {

namespace {

// Errors that may clear up if we wait a little; anything else fails at once.
bool isTransient(int err) {
    return err == EINTR || err == EAGAIN || err == EBUSY || err == ETXTBSY || err == EMFILE || err == ENFILE;
}

std::string folderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// A file replacing "name" is first written as ".name.tmpXXXXXX" beside it.
const char kTempMark[] = ".tmp";
const size_t kTempRandomChars = 6;  // what makeTempFile appends

std::string tempPrefixFor(const std::string& path) {
    const std::string folder = folderOf(path);
    return folder + "." + path.substr(folder.size()) + kTempMark;
}

bool isTempName(const std::string& name) {
    const size_t markLength = sizeof kTempMark - 1;
    if (name.size() < 2 + markLength + kTempRandomChars || name[0] != '.') return false;
    const size_t mark = name.size() - kTempRandomChars - markLength;
    if (name.compare(mark, markLength, kTempMark) != 0) return false;
    for (size_t i = mark + markLength; i < name.size(); ++i) {
        if (!std::isalnum(static_cast<unsigned char>(name[i]))) return false;
    }
    return true;
}

// The save folder is shallow; the bound keeps a folder link loop finite.
const int kMaxCleanDepth = 8;

void removeStaleTempFilesBelow(const std::string& folder, int64_t newestTime, int depth) {
    std::vector<platform::FolderEntry> entries;
    if (depth > kMaxCleanDepth || !platform::listFolder(folder, entries)) return;
    for (const platform::FolderEntry& e : entries) {
        const std::string path = folder + "/" + e.name;
        if (e.folder) {
            removeStaleTempFilesBelow(path, newestTime, depth + 1);
        } else if (isTempName(e.name)) {
            const int64_t written = platform::modTime(path);
            if (written != 0 && written <= newestTime && platform::removeFile(path) == 0) {
                logLine("fs", ("removed the leftover temporary file " + path).c_str());
            }
        }
    }
}

}  // namespace

void removeStaleTempFiles(const std::string& osFolder, int64_t minAgeSeconds) {
    removeStaleTempFilesBelow(osFolder, static_cast<int64_t>(std::time(nullptr)) - minAgeSeconds, 0);
}

MountImplFopen::MountImplFopen(const std::string& rootFolder) : m_root(rootFolder) {}

std::string MountImplFopen::osPathOf(Node* node, const std::string& rest) const {
    std::string path = m_root + "/" + node->relativePath(m_node.get()) + "/" + rest;
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

void makeDirs(const std::string& path) {
    if (path.empty()) return;
    if (platform::makeDir(path) != ENOENT) return;
    std::string parent = path.substr(0, path.size() - 1);
    while (!parent.empty() && parent.back() != '/') parent.pop_back();
    if (parent.empty() || parent == path) return;
    makeDirs(parent);
    platform::makeDir(path);
}

StrongPtr<File> MountImplFopen::open(Node* node, const std::string& rest, const OpenOpts& opts) {
    std::string path = osPathOf(node, rest);
    std::string where = badFileMessage(node, rest, opts, std::string());
    bool report = !opts.read || opts.errorIfMissing;
    auto fail = [&](int err) -> StrongPtr<File> {
        if (report) reportError(where + "os path " + path + " (" + std::strerror(err) + ")");
        return nullptr;
    };
    // A folder opens under stdio but reads nothing; it is no file.
    if (platform::isFolder(path)) return fail(EISDIR);

    if (opts.read) {
        std::FILE* f = std::fopen(path.c_str(), "rb");
        if (!f) return fail(errno);
        return StrongPtr<File>(new FileFopen(f, where));
    }

    bool replace = opts.m_newFile;
    const char* mode = opts.append ? "a+b" : "r+b";
    std::string tempPath;
    std::string tempPrefix = tempPrefixFor(path);
    std::FILE* f = nullptr;
    int err = 0;
    for (int attempt = 0; attempt <= 50; ++attempt) {
        f = replace ? platform::makeTempFile(tempPrefix, tempPath) : std::fopen(path.c_str(), mode);
        if (f) break;
        err = errno;
        if (attempt == 0 && (err == ENOENT)) {
            makeDirs(folderOf(path));
            continue;
        }
        if (!isTransient(err) || attempt == 50) break;
        platform::sleepMs(100);
    }
    if (!f) return fail(err);
    if (!replace) return StrongPtr<File>(new FileFopen(f, where));
    platform::matchPermissions(f, path);
    return StrongPtr<File>(new FileFopen(f, where, tempPath, path));
}

int64_t MountImplFopen::modTime(Node* node, const std::string& rest) { return platform::modTime(osPathOf(node, rest)); }

void MountImplFopen::remove(Node* node, const std::string& rest) { platform::removeFile(osPathOf(node, rest)); }

int MountImplFopen::rename(Node* node, const std::string& rest, Node* toNode, const std::string& toRest) {
    std::string to = osPathOf(toNode, toRest);
    while (to.size() > 1 && to.back() == '/') to.pop_back();
    std::string from = osPathOf(node, rest);
    while (from.size() > 1 && from.back() == '/') from.pop_back();
    int err = platform::renameFile(from, to);
    if (err == 0) platform::syncFolder(folderOf(to));
    return err;
}

bool MountImplFopen::isFolder(Node* node, const std::string& rest) { return platform::isFolder(osPathOf(node, rest)); }

void MountImplFopen::list(Node* node, const WalkInfo& info, const std::string& directory) {
    if (info.skip) return;
    std::vector<platform::FolderEntry> entries;
    platform::listFolder(osPathOf(node, directory), entries);
    std::sort(entries.begin(), entries.end(),
              [](const platform::FolderEntry& a, const platform::FolderEntry& b) { return a.name < b.name; });
    for (const platform::FolderEntry& e : entries) {
        if (e.name[0] == '.') continue;
        if (e.folder) {
            WalkInfo sub = info.folderFn(e.name);
            list(node, sub, directory + e.name + "/");
        } else {
            info.fileFn(e.name);
        }
    }
}

}  // namespace fs
