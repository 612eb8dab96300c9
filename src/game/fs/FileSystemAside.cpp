// The save folder's own working names: an entry the game cannot use is
// renamed, never copied, to a name no entry of any kind has, and a folder the
// game works in is made where nothing stood, so neither what it held, nor
// anything set aside before, nor what stands at a name and what it leads to,
// is ever lost or written through; a line says where a set-aside entry went.

#include "fs/FileSystem.h"

#include "core/Log.h"
#include "core/Strings.h"
#include "fs/FileWriter.h"
#include "fs/MountImpl.h"
#include "fs/MountImplFopen.h"
#include "fs/Node.h"
#include "platform/Paths.h"

#include <cerrno>
#include <cstring>

namespace fs {

namespace {

// Names tried after the first: enough for every set-aside a save folder could gather, a bound all the same.
const int kMaxAsideNames = 1000;

std::string withoutEndSeparators(std::string path) {
    while (path.size() > 1 && isPathSeparator(path.back())) path.pop_back();
    return path;
}

// Tries `take` on `name`, then on name + "-2", "-3"... while it answers
// EEXIST (an entry of any kind has the name): the name taken, or empty with
// `err` saying why (EEXIST when every name is taken). Refused by the step
// itself when the name is taken: no look before it can be outrun.
std::string takeFreeName(const std::string& name, const std::function<int(const std::string& name)>& take, int& err) {
    for (int n = 1; n <= kMaxAsideNames; ++n) {
        const std::string candidate = n == 1 ? name : name + "-" + std::to_string(n);
        err = take(candidate);
        if (err == 0) return candidate;
        if (err != EEXIST) return std::string();
    }
    return std::string();
}

// Why `takeFreeName` on `name` failed with `err`, for a report.
std::string takeFailure(const std::string& name, int err) {
    if (err == EEXIST) return formatMessage("%s and the %d names after it are taken", name.c_str(), kMaxAsideNames - 1);
    if (err == EXDEV) return "they lie on different mounts";
    return std::strerror(err);
}

// Renames `from` to `to` where no entry of any kind has the name `to`: 0 or
// an errno value (EXDEV when they lie on different mounts, where it would be a copy).
int renameKeeping(const std::string& from, const std::string& to) {
    auto [node, rest] = rootNode()->resolve(from, false);
    auto [toNode, toRest] = rootNode()->resolve(to, false);
    MountImpl* mountImpl = findMount(node);
    if (findMount(toNode) != mountImpl) return EXDEV;
    return mountImpl->rename(node, rest, toNode, toRest, RenameMode::KeepExisting);
}

// Renames `path` to `asideName` or the first free name after it: the name it
// has now, or empty with `err` saying why (ENOENT: nothing stands at `path`).
std::string moveToFreeName(const std::string& path, const std::string& asideName, int& err) {
    return takeFreeName(
        asideName, [&path](const std::string& name) { return renameKeeping(path, name); }, err);
}

// The one line of a set-aside (AsideNotice), `keptAs` the name the entry has
// now, or empty when it could not be moved, for `cause`. Whether it was moved.
bool tellAside(const AsideNotice& notice, const std::string& keptAs, const std::string& cause) {
    const std::string unusable = notice.what + " cannot be used (" + notice.why + ")";
    if (!keptAs.empty()) {
        logLine("error", (unusable + "; kept as " + keptAs + ", " + notice.then).c_str());
        return true;
    }
    if (notice.thenStays.empty()) {
        reportError(cause);
    } else {
        logLine("error", (unusable + " and could not be moved aside (" + cause + "); " + notice.thenStays).c_str());
    }
    return false;
}

// Moves what stands at the operating-system path `folder`, where a folder
// belongs, aside beside it, with its line: 0, or the errno value of the move.
int setAsideOsFolder(const std::string& folder, const std::string& what, const std::string& why) {
    std::string cause;
    int err = 0;
    std::string keptAs;
    {
        CollectReports reports(cause);
        const std::string asideName = hiddenAsideName(folder, ".unreadable");
        keptAs = takeFreeName(
            asideName, [&folder](const std::string& name) { return platform::renameNoReplace(folder, name); }, err);
        if (keptAs.empty())
            reportError(formatMessage("Cannot move %s aside: %s", folder.c_str(), takeFailure(asideName, err).c_str()));
    }
    tellAside(AsideNotice{what + " " + folder, why, "a fresh one is made", "nothing is saved this run"}, keptAs, cause);
    return keptAs.empty() ? err : 0;
}

}  // namespace

std::string hiddenAsideName(const std::string& path, const std::string& suffix) {
    const std::string bare = withoutEndSeparators(path);
    const size_t cut = bare.find_last_of("/\\");
    const size_t start = cut == std::string::npos ? 0 : cut + 1;
    return bare.substr(0, start) + "." + bare.substr(start) + suffix;
}

bool setAside(const std::string& path, const std::string& asideName, const AsideNotice& notice) {
    std::string cause;
    std::string keptAs;
    {
        // A save folder that cannot be written must not end the game: the entry then stays.
        CollectReports reports(cause);
        if (checkPath(path) && checkPath(asideName)) {
            int err = 0;
            keptAs = moveToFreeName(path, asideName, err);
            if (keptAs.empty())
                reportError(
                    formatMessage("Cannot move %s aside: %s", path.c_str(), takeFailure(asideName, err).c_str()));
        }
    }
    return tellAside(notice, keptAs, cause);
}

RefusedLink refusedEntry(const std::string& path, PlayerEntry entry) {
    return firstRefusedOnTheWay(path, [entry](MountImpl& mountImpl, Node* node, const std::string& rest, bool last) {
        std::string why = mountImpl.linkRefusal(node, rest, LinkUse::Read);
        // The mount's own folder is where its way starts; what stands there is no player's entry.
        if (!why.empty() || (!last && rest.empty() && mountImpl.m_node.get() == node)) return why;
        why = mountImpl.entryRefusal(node, rest, last ? entry : PlayerEntry::Folder, kMaxPlayerFileBytes);
        return why.empty() || last ? why : canonicalPath(node, rest) + ": " + why;
    });
}

InTheWay setAsideRefused(const std::string& path, PlayerEntry entry, const std::string& suffix, AsideNotice notice) {
    const RefusedLink refused = refusedEntry(path, entry);
    if (refused.path.empty()) return InTheWay::Nothing;
    // A folder above the path is told by what is wrong with it, not with the path.
    auto [node, rest] = rootNode()->resolve(withoutEndSeparators(path), false);
    if (notice.why.empty() || refused.path != canonicalPath(node, rest)) notice.why = refused.why;
    return setAside(refused.path, hiddenAsideName(refused.path, suffix), notice) ? InTheWay::MovedAside
                                                                                 : InTheWay::Stays;
}

std::string makeFreshFolder(const std::string& name) {
    const std::string bare = withoutEndSeparators(name);
    if (!checkPath(bare)) return std::string();
    int err = 0;
    const std::string made = takeFreeName(
        bare,
        [](const std::string& candidate) {
            auto [node, rest] = rootNode()->resolve(candidate, false);
            return findMount(node)->makeFolder(node, rest);
        },
        err);
    if (made.empty()) {
        reportError(formatMessage("Cannot make the folder %s: %s", bare.c_str(), takeFailure(bare, err).c_str()));
        return std::string();
    }
    return made + "/";
}

bool removeTree(const std::string& path) {
    const std::string bare = withoutEndSeparators(path);
    if (!checkPath(bare)) return false;
    auto [node, rest] = rootNode()->resolve(bare, false);
    const int err = findMount(node)->removeTree(node, rest);
    if (err == 0) return true;
    reportError(formatMessage("Cannot remove %s: %s", bare.c_str(), std::strerror(err)));
    return false;
}

bool renewFolder(const std::string& path, const FolderRenewal& how,
                 const std::function<bool(const std::string& fresh)>& fill) {
    const std::string bare = withoutEndSeparators(path);
    if (!checkPath(bare)) return false;
    // A save handed to the file writer holds its temporary file in the folder
    // and renames it in place later: it lands before the folder moves, or it
    // would land nowhere and leave its temporary file in the moved folder.
    drainWrites();
    const std::string fresh = makeFreshFolder(hiddenAsideName(bare, how.freshSuffix));
    if (fresh.empty()) return false;
    const std::string freshBare = withoutEndSeparators(fresh);
    if (!fill(fresh)) {
        removeTree(freshBare);
        return false;
    }
    const std::string asideName = hiddenAsideName(bare, how.asideSuffix);
    int err = 0;
    const std::string aside = moveToFreeName(bare, asideName, err);
    if (aside.empty() && err != ENOENT) {
        const std::string cause =
            formatMessage("Cannot move %s aside: %s", bare.c_str(), takeFailure(asideName, err).c_str());
        if (how.keepOld) {
            tellAside(how.notice, aside, cause);
        } else {
            reportError(cause);
        }
        removeTree(freshBare);
        return false;
    }
    if (!aside.empty() && how.keepOld) tellAside(how.notice, aside, std::string());
    err = renameKeeping(freshBare, bare);
    if (err == 0) {
        if (!aside.empty() && !how.keepOld) removeTree(aside);
        return true;
    }
    reportError(formatMessage("Cannot move %s to %s: %s", freshBare.c_str(), bare.c_str(), std::strerror(err)));
    removeTree(freshBare);
    if (!aside.empty() && !how.keepOld) {
        err = renameKeeping(aside, bare);
        if (err != 0)
            reportError(
                formatMessage("Cannot move %s back to %s: %s", aside.c_str(), bare.c_str(), std::strerror(err)));
    }
    return false;
}

int prepareSaveFolder() {
    const std::string save = saveDir();
    const std::string game = save.substr(0, save.rfind('/'));
    const std::pair<std::string, std::string> folders[] = {{game, "the game's folder"}, {save, "the save folder"}};
    for (const auto& [folder, what] : folders) {
        const std::string why = folderRefusal(folder);
        if (!why.empty()) {
            if (const int err = setAsideOsFolder(folder, what, why)) return err;
        }
        if (const int err = makeDirs(folder)) return err;
    }
    return 0;
}

}  // namespace fs
