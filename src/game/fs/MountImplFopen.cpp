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
#include <set>
#include <vector>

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

// Deep enough for any data tree; a bound all the same.
const size_t kMaxCleanDepth = 32;

// Whether the real path `path` is the real folder `folder` or lies below it.
bool isWithin(const std::string& path, const std::string& folder) {
    if (folder.empty() || path.compare(0, folder.size(), folder) != 0) return false;
    return path.size() == folder.size() || folder.back() == '/' || path[folder.size()] == '/';
}

// Why a folder link must not be followed, or empty when it may: `inside`
// holds the real paths of the folders being walked, outermost first; `top` is
// the real folder the link must stay within (empty: anywhere).
std::string linkRefusal(const std::string& real, const std::vector<std::string>& inside, const std::string& top) {
    if (real.empty()) return "it leads nowhere";
    if (!top.empty() && !isWithin(real, top)) return "it leads outside " + top;
    for (const std::string& folder : inside) {
        if (isWithin(folder, real)) return "it leads back into a folder the walk is in, which would never end";
    }
    return std::string();
}

// Each link is named once a run, however many walks meet it.
void logSkippedLink(const std::string& link, const std::string& why) {
    static std::set<std::string> reported;
    if (reported.insert(link).second) logLine("error", ("skipped the folder link " + link + ": " + why).c_str());
}

// The real path of the folder entry to descend into, or empty (after a log
// line) when it is a link that must not be followed.
std::string folderToEnter(const std::string& path, const platform::FolderEntry& entry,
                          const std::vector<std::string>& inside, const std::string& top) {
    if (!entry.link) return inside.back() + "/" + entry.name;
    const std::string real = platform::realPath(path);
    const std::string why = linkRefusal(real, inside, top);
    if (why.empty()) return real;
    logSkippedLink(path, why);
    return std::string();
}

void removeStaleTempFilesBelow(const std::string& folder, int64_t newestTime, const std::string& top,
                               std::vector<std::string>& inside) {
    std::vector<platform::FolderEntry> entries;
    if (inside.size() > kMaxCleanDepth || !platform::listFolder(folder, entries)) return;
    for (const platform::FolderEntry& e : entries) {
        const std::string path = folder + "/" + e.name;
        if (e.folder) {
            const std::string real = folderToEnter(path, e, inside, top);
            if (real.empty()) continue;
            inside.push_back(real);
            removeStaleTempFilesBelow(path, newestTime, top, inside);
            inside.pop_back();
        } else if (isTempName(e.name)) {
            const int64_t written = platform::modTime(path);
            if (written != 0 && written <= newestTime && platform::removeFile(path) == 0) {
                logLine("fs", ("removed the leftover temporary file " + path).c_str());
            }
        }
    }
}

void listBelow(const WalkInfo& info, const std::string& folder, const std::string& top,
               std::vector<std::string>& inside) {
    if (info.skip) return;
    std::vector<platform::FolderEntry> entries;
    platform::listFolder(folder, entries);
    std::sort(entries.begin(), entries.end(),
              [](const platform::FolderEntry& a, const platform::FolderEntry& b) { return a.name < b.name; });
    for (const platform::FolderEntry& e : entries) {
        if (e.name[0] == '.' && !(info.hiddenFiles && !e.folder)) continue;
        if (!e.folder) {
            info.fileFn(e.name);
            continue;
        }
        const std::string real = folderToEnter(folder + e.name, e, inside, top);
        if (real.empty()) continue;
        WalkInfo sub = info.folderFn(e.name);
        inside.push_back(real);
        listBelow(sub, folder + e.name + "/", top, inside);
        inside.pop_back();
    }
}

// The first symbolic link on the way from the mount's folder `root` down to
// `path` (which lies below it), the file itself included; empty when none.
std::string linkOnTheWay(const std::string& root, const std::string& path) {
    for (size_t at = root.size(); at < path.size();) {
        size_t next = path.find('/', at + 1);
        if (next == std::string::npos) next = path.size();
        if (next > at + 1 && platform::isLink(path.substr(0, next))) return path.substr(0, next);
        at = next;
    }
    return std::string();
}

}  // namespace

void removeStaleTempFiles(const std::string& osFolder, int64_t minAgeSeconds, LinksOut linksOut) {
    const std::string real = platform::realPath(osFolder);
    if (real.empty()) return;
    std::vector<std::string> inside{real};
    removeStaleTempFilesBelow(osFolder, static_cast<int64_t>(std::time(nullptr)) - minAgeSeconds,
                              linksOut == LinksOut::Follow ? std::string() : real, inside);
}

MountImplFopen::MountImplFopen(const std::string& rootFolder) : m_root(rootFolder) {}

std::string MountImplFopen::osPathOf(Node* node, const std::string& rest) const {
    std::string path = m_root + "/" + node->relativePath(m_node.get()) + "/" + rest;
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

int makeDirs(const std::string& path) {
    if (path.empty()) return 0;
    const int err = platform::makeDir(path);
    if (err == 0 || err == EEXIST) return 0;
    if (err != ENOENT) return err;
    std::string parent = path.substr(0, path.size() - 1);
    while (!parent.empty() && parent.back() != '/') parent.pop_back();
    if (parent.empty() || parent == path) return err;
    const int parentErr = makeDirs(parent);
    if (parentErr != 0) return parentErr;
    const int again = platform::makeDir(path);
    return again == EEXIST ? 0 : again;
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

    if (linkedWritesRefused()) {
        const std::string link = linkOnTheWay(m_root, path);
        if (!link.empty()) {
            reportError(where + "os path " + path + " passes through the symbolic link " + link +
                        ", which is not written through here");
            return nullptr;
        }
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
            // A folder that cannot be made says why (a read-only tree), not
            // that the file's folder is missing.
            const int made = makeDirs(folderOf(path));
            if (made != 0) {
                err = made;
                break;
            }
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
    // One "/" between names: the paths below name skipped links in the log.
    std::string folder = osPathOf(node, directory);
    folder.erase(std::unique(folder.begin(), folder.end(), [](char a, char b) { return a == '/' && b == '/'; }),
                 folder.end());
    std::vector<std::string> inside{platform::realPath(folder)};
    listBelow(info, folder, platform::realPath(m_root), inside);
}

}  // namespace fs
