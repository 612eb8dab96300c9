#include "fs/MountImplFopen.h"

#include "core/EngError.h"
#include "core/Log.h"
#include "core/Strings.h"
#include "fs/FileFopen.h"
#include "fs/FileSystem.h"
#include "fs/Node.h"
#include "platform/Paths.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <functional>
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

// The path with one "/" between names, as the log names a link.
std::string oneSlash(std::string path) {
    path.erase(std::unique(path.begin(), path.end(), [](char a, char b) { return a == '/' && b == '/'; }), path.end());
    return path;
}

// Deep enough for any data tree; a bound all the same.
const size_t kMaxCleanDepth = 32;

// Whether the real path `path` is the real folder `folder` or lies below it.
bool isWithin(const std::string& path, const std::string& folder) {
    if (folder.empty() || path.compare(0, folder.size(), folder) != 0) return false;
    return path.size() == folder.size() || folder.back() == '/' || path[folder.size()] == '/';
}

// Why a link must not be followed, or empty when it may: `real` is where it
// leads, `inside` holds the real paths of the folders being walked, outermost
// first; `top` is the real folder the link must stay within (empty: anywhere).
std::string followRefusal(const std::string& real, const std::vector<std::string>& inside, const std::string& top) {
    if (real.empty()) return "it leads nowhere";
    if (!top.empty() && !isWithin(real, top)) return "it leads outside " + top;
    for (const std::string& folder : inside) {
        if (isWithin(folder, real)) return "it leads back into a folder the walk is in, which would never end";
    }
    return std::string();
}

// Each link is named once a run, however many walks and reads meet it.
void logSkippedLink(const std::string& link, const std::string& why) {
    static std::set<std::string> reported;
    if (!reported.insert(link).second) return;
    const char* kind = platform::isFolder(link) ? "skipped the folder link " : "skipped the link ";
    logLine("error", (kind + link + ": " + why).c_str());
}

// The real path of the folder entry to descend into, or empty when it is a
// link that must not be followed. Only a link back into the walk is logged:
// one leading out or nowhere is passed by without a word, since passing it
// by fails nothing (a data tree's folder on another disk needs no sweep, and
// the save folder's own entries behind such links are moved aside, with
// a line, by what needs them).
std::string folderToEnter(const std::string& path, const platform::FolderEntry& entry,
                          const std::vector<std::string>& inside, const std::string& top) {
    if (!entry.link) return inside.back() + "/" + entry.name;
    const std::string real = platform::realPath(path);
    const std::string why = followRefusal(real, inside, top);
    if (why.empty()) return real;
    if (followRefusal(real, {}, top).empty()) logSkippedLink(path, why);
    return std::string();
}

void removeStaleTempFilesBelow(const std::string& folder, int64_t newestTime, const std::string& top,
                               std::vector<std::string>& inside) {
    std::vector<platform::FolderEntry> entries;
    if (inside.size() > kMaxCleanDepth || !platform::listFolder(folder, entries)) return;
    for (const platform::FolderEntry& e : entries) {
        const std::string path = folder + "/" + e.name;
        // What the game set aside is hidden, and it leaves a link aside as the
        // link (one leading back into the walk among them): never a folder it
        // writes into, and naming it at every start would tell again what its
        // set-aside told once.
        if (e.folder && e.link && e.name[0] == '.') continue;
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
        if (e.name[0] == '.') continue;
        if (!e.folder) {
            // A file link is listed unless it leads out: one leading nowhere reads as missing.
            const std::string real = e.link ? platform::realPath(folder + e.name) : std::string();
            if (real.empty() || top.empty() || isWithin(real, top)) info.fileFn(e.name);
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

// A link that must not be passed, and why.
struct BlockingLink {
    std::string link;  ///< empty when no link on the way is refused
    std::string why;   ///< "it leads outside ...", as the log says it
};

// The first symbolic link on the way from the mount's folder `root` down to
// `path` (which lies below it) for which `refusal` gives a reason. `last`:
// whether the path's own last name counts; it does not where the entry itself
// is used and not what it leads to (removing or renaming a link).
BlockingLink linkOnTheWay(const std::string& root, const std::string& path, bool last,
                          const std::function<std::string(const std::string& link)>& refusal) {
    std::string top = oneSlash(root);
    while (top.size() > 1 && top.back() == '/') top.pop_back();
    std::string way = oneSlash(path);
    while (way.size() > top.size() && way.back() == '/') way.pop_back();
    if (!last) way.erase(std::max(top.size(), way.rfind('/')));
    for (size_t at = top.size(); at < way.size();) {
        size_t next = way.find('/', at + 1);
        if (next == std::string::npos) next = way.size();
        const std::string link = way.substr(0, next);
        if (next > at + 1 && platform::isLink(link)) {
            std::string why = refusal(link);
            if (!why.empty()) return BlockingLink{link, why};
        }
        at = next;
    }
    return BlockingLink();
}

// A folder mount's rule for links below its folder `root` for every write
// (and, with LinksOut::Refused, every read): passed while they lead to a
// place inside it, never out.
BlockingLink linkOutOnTheWay(const std::string& root, const std::string& path, bool last) {
    return linkOnTheWay(root, path, last, [&root](const std::string& link) {
        return followRefusal(platform::realPath(link), {}, platform::realPath(root));
    });
}

// Takes the "/" off the end of the path of an entry used as itself (made,
// removed); EPERM, logged, when a link out of the mount's folder `root`
// lies on its way there.
int entryOnlyPath(const std::string& root, std::string& path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    const BlockingLink refused = linkOutOnTheWay(root, path, false);
    if (refused.link.empty()) return 0;
    logSkippedLink(refused.link, refused.why);
    return EPERM;
}

const char* kindName(platform::EntryKind kind) {
    switch (kind) {
    case platform::EntryKind::File: return "a file";
    case platform::EntryKind::Folder: return "a folder";
    case platform::EntryKind::Fifo: return "a FIFO";
    case platform::EntryKind::Socket: return "a socket";
    default: return "a device";
    }
}

// Why what an open reached cannot be read as a file of at most `maxBytes`;
// empty when it can. Anything but a regular file is never read: a FIFO
// would wait for a writer, a device may never end.
std::string notAFile(const platform::ReadOpen& opened, int64_t maxBytes) {
    if (opened.kind != platform::EntryKind::File) return std::string("it is ") + kindName(opened.kind) + ", not a file";
    if (opened.size <= maxBytes) return std::string();
    return formatMessage("it holds %lld bytes, more than the %lld it may", static_cast<long long>(opened.size),
                         static_cast<long long>(maxBytes));
}

}  // namespace

void removeStaleTempFiles(const std::string& osFolder, int64_t minAgeSeconds) {
    const std::string real = platform::realPath(osFolder);
    if (real.empty()) return;
    std::vector<std::string> inside{real};
    removeStaleTempFilesBelow(osFolder, static_cast<int64_t>(std::time(nullptr)) - minAgeSeconds, real, inside);
}

MountImplFopen::MountImplFopen(const std::string& rootFolder, LinksOut linksOut)
    : m_root(rootFolder), m_linksOut(linksOut) {}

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
    auto failWith = [&](const std::string& why) -> StrongPtr<File> {
        if (report) reportError(where + "os path " + path + " (" + why + ")");
        return nullptr;
    };
    auto fail = [&](int err) { return failWith(std::strerror(err)); };
    const bool everyLink = !opts.read && linkedWritesRefused();
    const BlockingLink refused =
        everyLink                                          ? linkOnTheWay(m_root, path, true,
                                                                          [](const std::string&) { return std::string("it is not written through here"); })
        : opts.read && m_linksOut == LinksOut::ReadThrough ? BlockingLink()
                                                           : linkOutOnTheWay(m_root, path, true);
    if (!refused.link.empty()) {
        if (report) {
            reportError(where + "os path " + path + " passes through the symbolic link " + refused.link + ": " +
                        refused.why);
        } else {
            logSkippedLink(refused.link, refused.why);
        }
        return nullptr;
    }
    if (opts.read) {
        platform::ReadOpen opened = platform::openToRead(path);
        if (opened.err != 0) return fail(opened.err);
        const std::string refusal = notAFile(opened, opts.maxBytes);
        if (!refusal.empty()) {
            if (opened.file) std::fclose(opened.file);
            return failWith(refusal);
        }
        return StrongPtr<File>(new FileFopen(opened.file, where));
    }
    // A folder opens under stdio but takes no writes; it is no file.
    if (platform::isFolder(path)) return fail(EISDIR);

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

void MountImplFopen::remove(Node* node, const std::string& rest) {
    std::string path = osPathOf(node, rest);
    if (entryOnlyPath(m_root, path) == 0) platform::removeFile(path);
}

int MountImplFopen::rename(Node* node, const std::string& rest, Node* toNode, const std::string& toRest,
                           RenameMode mode) {
    std::string to = osPathOf(toNode, toRest);
    std::string from = osPathOf(node, rest);
    // The link itself may be moved (aside, as the player's own entry); what it leads to may not.
    if (const int refused = entryOnlyPath(m_root, from)) return refused;
    if (const int refused = entryOnlyPath(m_root, to)) return refused;
    int err = mode == RenameMode::KeepExisting ? platform::renameNoReplace(from, to) : platform::renameFile(from, to);
    if (err == 0) platform::syncFolder(folderOf(to));
    return err;
}

int MountImplFopen::makeFolder(Node* node, const std::string& rest) {
    std::string path = osPathOf(node, rest);
    if (const int err = entryOnlyPath(m_root, path)) return err;
    if (const int err = makeDirs(folderOf(path))) return err;
    return platform::makeDir(path);
}

int MountImplFopen::removeTree(Node* node, const std::string& rest) {
    std::string path = osPathOf(node, rest);
    if (const int err = entryOnlyPath(m_root, path)) return err;
    return platform::removeTree(path);
}

bool MountImplFopen::isFolder(Node* node, const std::string& rest) { return platform::isFolder(osPathOf(node, rest)); }

void MountImplFopen::list(Node* node, const WalkInfo& info, const std::string& directory) {
    // One "/" between names: the paths below name skipped links in the log.
    const std::string folder = oneSlash(osPathOf(node, directory));
    std::vector<std::string> inside{platform::realPath(folder)};
    if (m_linksOut == LinksOut::ReadThrough) {
        listBelow(info, folder, std::string(), inside);
        return;
    }
    // The folder asked for may itself be a link out (a saved ship's folder linked elsewhere).
    const BlockingLink refused = linkOutOnTheWay(m_root, folder, true);
    if (!refused.link.empty()) {
        logSkippedLink(refused.link, refused.why);
        return;
    }
    listBelow(info, folder, platform::realPath(m_root), inside);
}

std::string folderRefusal(const std::string& osPath) {
    platform::ReadOpen opened = platform::openToRead(osPath);
    if (opened.file) std::fclose(opened.file);
    if (opened.err != 0) return platform::isLink(osPath) ? "it is a link that leads nowhere" : std::string();
    if (opened.kind == platform::EntryKind::Folder) return std::string();
    return std::string("it is ") + kindName(opened.kind) + ", not a folder";
}

std::string MountImplFopen::entryRefusal(Node* node, const std::string& rest, PlayerEntry entry, int64_t maxBytes) {
    // Without a "/" at its end: with one, what is no folder would read as nothing there.
    std::string path = osPathOf(node, rest);
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    if (entry == PlayerEntry::Folder) return folderRefusal(path);
    platform::ReadOpen opened = platform::openToRead(path);
    if (opened.file) std::fclose(opened.file);
    if (opened.err != 0) return std::string();
    return notAFile(opened, maxBytes);
}

std::string MountImplFopen::linkRefusal(Node* node, const std::string& rest, LinkUse use) {
    if (use == LinkUse::Read && m_linksOut == LinksOut::ReadThrough) return std::string();
    std::string path = oneSlash(osPathOf(node, rest));
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    if (!platform::isLink(path)) return std::string();
    const std::string why = followRefusal(platform::realPath(path), {}, platform::realPath(m_root));
    if (why.empty()) return why;
    return "the link " + path + (use == LinkUse::Read ? " is not followed: " : " is not written through: ") + why;
}

}  // namespace fs
