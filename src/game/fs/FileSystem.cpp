/*
 * Turns virtual paths into calls on mounts: a path is checked for unsafe components, resolved from
 * the root node into a node and a remaining path, and both go to the mount found for that node.
 * The node tree behind rootNode() is the shared state; mount and alias create missing nodes in it,
 * while the lookups resolve without creating any. init builds the table the game's paths rely on,
 * and its later aliases run through earlier ones. A refused path yields null, false, 0 or an empty
 * result.
 */
#include "fs/FileSystem.h"

#include "core/EngError.h"
#include "core/Log.h"
#include "core/Strings.h"
#include "fs/FileWriter.h"
#include "fs/MountImpl.h"
#include "fs/MountImplFopen.h"
#include "fs/Node.h"
#include "platform/Paths.h"

#include <cstdlib>
#include <cstring>

namespace fs {

namespace {

// A copy holds the whole file in memory.
const int64_t kCopyMaxBytes = int64_t(1) << 32;

// The caller passes the line, since __LINE__ written in here would give the same number for each
// call.
void logTrace(int line) { logLine("tlog", formatMessage("%s %d", __FILE__, line).c_str()); }

}  // namespace

// The reporting form of isSafePath, for callers that have no report of their own to make.
bool checkPath(const std::string& path) {
    if (isSafePath(path)) return true;
    reportError(formatMessage("Bad path %s: ", path.c_str()) + kUnsafePath);
    return false;
}

bool isSafePath(const std::string& path) {
    // A std::string can carry a NUL, but a C call would stop there and act on a shorter path than
    // the one checked.
    if (path.find('\0') != std::string::npos) return false;
    for (const std::string& part : splitFsPath(path)) {
        // Whole components are compared, so "/a/../b" is refused while "/a..b/c" passes.
        if (part == "." || part == "..") return false;
    }
    return true;
}

StrongPtr<File> open(const OpenOpts& opts) {
    // Uses the silent check because the report here also carries the open flags.
    if (!isSafePath(opts.path)) {
        reportError(formatMessage("Bad File at %s, %d %d %d: ", opts.path.c_str(), opts.read ? 1 : 0,
                                  opts.m_textMode ? 1 : 0, opts.m_newFile ? 1 : 0) +
                    kUnsafePath);
        return nullptr;
    }
    auto [node, rest] = rootNode()->resolve(opts.path, false);
    return findMount(node)->open(node, rest, opts);
}

int64_t modTime(const std::string& path) {
    if (!checkPath(path)) return 0;
    auto [node, rest] = rootNode()->resolve(path, false);
    return findMount(node)->modTime(node, rest);
}

std::string pastBound(const std::string& path, int64_t maxBytes) {
    OpenOpts opts(path);
    // A missing file is an ordinary answer here: it counts as 0 bytes below and needs no report.
    opts.errorIfMissing = false;
    StrongPtr<File> file = open(opts);
    const int64_t size = file ? file->size() : 0;
    // The bound is inclusive: a file of exactly maxBytes passes.
    if (size <= maxBytes) return std::string();
    return formatMessage("it holds %lld bytes, more than the %lld the game writes there", static_cast<long long>(size),
                         static_cast<long long>(maxBytes));
}

void remove(const std::string& path) {
    if (!checkPath(path)) return;
    auto [node, rest] = rootNode()->resolve(path, false);
    findMount(node)->remove(node, rest);
}

bool rename(const std::string& from, const std::string& to) {
    // Both names are checked before either is resolved; the first bad one ends the call, so one
    // report is made.
    if (!checkPath(from) || !checkPath(to)) return false;
    auto [node, rest] = rootNode()->resolve(from, false);
    auto [toNode, toRest] = rootNode()->resolve(to, false);
    MountImpl* mountImpl = findMount(node);
    // A rename is atomic only inside one mount; across mounts it would be a copy.
    if (findMount(toNode) != mountImpl) {
        reportError(formatMessage("Cannot rename %s to %s: they lie on different mounts", from.c_str(), to.c_str()));
        return false;
    }
    // Replace lets the new name take over an existing entry, unlike the KeepExisting mode that
    // set-asides use.
    int err = mountImpl->rename(node, rest, toNode, toRest, RenameMode::Replace);
    if (err != 0) {
        reportError(formatMessage("Cannot rename %s to %s: %s", from.c_str(), to.c_str(), std::strerror(err)));
        return false;
    }
    return true;
}

bool isFolder(const std::string& path) {
    if (!isSafePath(path)) return false;
    // Separators at the end are dropped before resolving, but a lone "/" stays so that the root
    // can still be asked about.
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
    auto [node, rest] = rootNode()->resolve(trimmed, false);
    return findMount(node)->isFolder(node, rest);
}

RefusedLink firstRefusedOnTheWay(
    const std::string& path,
    const std::function<std::string(MountImpl& mountImpl, Node* node, const std::string& rest, bool last)>& refusal) {
    if (!isSafePath(path)) return RefusedLink();
    const std::vector<std::string> parts = splitFsPath(path);
    std::string way;
    // Asks about each prefix in turn, from the top down: "/save/config/a.xml" gives "/save",
    // "/save/config", then the whole path, and only the third call has `last` true. The first
    // refusal ends the walk, so nothing below a refused entry is looked at. A path without
    // components asks nothing.
    for (size_t i = 0; i < parts.size(); ++i) {
        way += "/" + parts[i];
        auto [node, rest] = rootNode()->resolve(way, false);
        std::string why = refusal(*findMount(node), node, rest, i + 1 == parts.size());
        // Canonical, so that fs::rename can move it even when `path` reaches it through an alias.
        if (!why.empty()) return RefusedLink{canonicalPath(node, rest), why};
    }
    return RefusedLink();
}

RefusedLink refusedLink(const std::string& path, LinkUse use) {
    return firstRefusedOnTheWay(path, [use](MountImpl& mountImpl, Node* node, const std::string& rest, bool) {
        return mountImpl.linkRefusal(node, rest, use);
    });
}

void mount(const std::string& path, MountImpl* mountImpl) {
    // Holds a reference before the path check, so a mount given with a refused path is released on
    // return.
    StrongPtr<MountImpl> keep(mountImpl);
    if (!checkPath(path)) return;
    Node* node = rootNode()->resolve(path, true).first;
    node->m_mount = mountImpl;
    // The link back to the node is what refusedEntry compares to recognise a mount's own folder. A
    // null mount just clears the node's.
    if (mountImpl) mountImpl->m_node = node;
}

void alias(const std::string& path, const std::string& target) {
    if (!checkPath(path) || !checkPath(target)) return;
    // The entry to replace is the one the path names, in the node the path
    // runs through: when the path already reaches an aliased node, that
    // node's creating parent must keep its own entry.
    size_t end = path.find_last_not_of("/\\");
    if (end == std::string::npos) return;  // the root itself cannot be replaced
    // For "/assetsSrc/swfSprites" the last separator is at 10, so start is 11, the name is
    // "swfSprites" and the parent is resolved from "/assetsSrc/". Without a separator, start is 0
    // and the parent is the root.
    size_t start = path.find_last_of("/\\", end);
    start = start == std::string::npos ? 0 : start + 1;
    std::string name = path.substr(start, end + 1 - start);
    Node* parent = rootNode()->resolve(path.substr(0, start), true).first;
    StrongPtr<Node> keep(parent);
    Node* t = rootNode()->resolve(target, true).first;
    parent->m_children[name] = t;
}

bool copyFile(const std::string& destination, const std::string& source) {
    StrongPtr<File> in = open(OpenOpts(source));
    if (!in) return false;
    // The whole source is read before the destination is opened, so a source
    // that fails midway never replaces a good destination with a cut copy.
    const int64_t size = in->size();
    // A negative size is turned away too, before the cast to size_t could make it a huge
    // allocation.
    if (size < 0 || size > kCopyMaxBytes) {
        reportError(formatMessage("Copy of %s to %s failed: ", source.c_str(), destination.c_str()) +
                    std::to_string(size) + " bytes is more than a copy takes");
        return false;
    }
    std::vector<char> buffer(static_cast<size_t>(size));
    const int64_t got = in->readAll(buffer.data(), size);
    in = nullptr;
    if (got != size) {
        reportError(formatMessage("Copy of %s to %s failed: read ", source.c_str(), destination.c_str()) +
                    std::to_string(got) + " of " + std::to_string(size) + " bytes");
        return false;
    }
    // From here on the source is released and its bytes are all in memory.
    OpenOpts outOpts(destination);
    outOpts.read = false;
    StrongPtr<File> out = open(outOpts);
    if (!out) return false;
    // Kept in a variable so that close runs even after a failed write; success needs both.
    const bool written = out->writeAll(buffer.data(), size);
    // A failed write makes close keep the old destination and report it.
    return out->close() && written;
}

std::string rootDir() {
    std::string root;
    const char* env = std::getenv("VELMOR_DIR");
    // A variable that is set but empty counts as unset, and the executable's folder is used.
    if (env && env[0]) {
        root = std::string(env, strnlen(env, 1000));
    } else {
        root = platform::executablePath();
        size_t cut = root.find_last_of("/\\");
        root = cut == std::string::npos ? std::string() : root.substr(0, cut + 1);
    }
    // parentDir relies on this final separator: it removes one character without looking.
    if (root.empty() || !isPathSeparator(root.back())) root += '/';
    return root;
}

std::string parentDir() {
    std::string dir = rootDir();
    // "/opt/game/" loses its last separator, then its last name, leaving "/opt/"; a root of "/"
    // leaves an empty string.
    dir.pop_back();
    while (!dir.empty() && !isPathSeparator(dir.back())) dir.pop_back();
    return dir;
}

// Has no separator at the end: prepareSaveFolder cuts at the last "/" to find the folder above.
std::string saveDir() { return platform::userDataFolder() + "/tarnwing/save"; }

void init() {
    logLine("fs", "init start");
    logTrace(__LINE__);
    // The data tree's links are its installer's or developer's own (a folder
    // kept on another disk); the save folder's may come from anyone.
    mount("/root", new MountImplFopen(rootDir(), LinksOut::ReadThrough));
    std::string save = saveDir();
    logChannelMessage("fs", "save path %s", save.c_str());
    mount("/save", new MountImplFopen(save, LinksOut::Refused));
    mount("/projRoot", new MountImplFopen(parentDir(), LinksOut::ReadThrough));
    // Must precede the aliases whose targets start with "/data". Resolved earlier, those targets
    // would create a plain "/data" node, which this alias would then replace, leaving them on a
    // node outside the data root.
    alias("/data", "/root/data");
    alias("/assets", "/data/assets");
    alias("/objects", "/data/objects");
    logTrace(__LINE__);
    alias("/swfCache", "/data/swfCache");
    alias("/shaderCache", "/data/shaderCache");
    logTrace(__LINE__);
    alias("/buildTemp", "/projRoot/code/temp");
    // Resolves through the "/buildTemp" alias made just before, so it ends up below
    // "/projRoot/code/temp".
    alias("/spritePack", "/buildTemp/spritePackWindows");
    alias("/dataSrc", "/projRoot/data");
    logTrace(__LINE__);
    alias("/objectsSrc", "/projRoot/objects");
    logTrace(__LINE__);
    alias("/assetsSrc", "/projRoot/assets");
    // "/assetsSrc" already reaches the node of "/projRoot/assets", so the entry is put there and
    // "/projRoot/assets/swfSprites" leads to the same place. Made before the "/assetsSrc" alias,
    // it would be lost with the node that alias replaces.
    alias("/assetsSrc/swfSprites", "/projRoot/swfSprites/windows");
    // Leads to a save folder below the data root, not to the per-user folder mounted on "/save".
    alias("/thumbnails", "/root/save/thumbnails");
    logTrace(__LINE__);
    alias("/config", "/save/config");
    logTrace(__LINE__);
    alias("/pyCo", "/root/pyCo");
    alias("/pyCoSrc", "/projRoot/code/game/src/pyCo");
    alias("/util", "/root/util");
    alias("/utilSrc", "/projRoot/code/game/src/util");
    alias("/pngifiedSwfs", "/save/pngifiedSwfs");
}

void resetForTests() {
    // A write still going must not land in the next test's folders.
    drainWrites();
    resetRootForTests();
}

}  // namespace fs
