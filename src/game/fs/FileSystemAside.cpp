// Setting aside what the game cannot use in the save folder: the entry is
// renamed, never copied, to a name no entry of any kind has, so neither what
// it held nor anything set aside before is ever lost, and a line says where it went.

#include "fs/FileSystem.h"

#include "core/Log.h"
#include "core/Strings.h"
#include "fs/MountImpl.h"
#include "fs/Node.h"

#include <cerrno>
#include <cstring>

namespace fs {

namespace {

// Names tried after the first: enough for every set-aside a save folder could gather, a bound all the same.
const int kMaxAsideNames = 1000;

// Renames `path` to `asideName` or the first free name after it; the name it
// has now, or empty after a report.
std::string moveToFreeName(const std::string& path, const std::string& asideName) {
    if (!checkPath(path) || !checkPath(asideName)) return std::string();
    auto [node, rest] = rootNode()->resolve(path, false);
    MountImpl* mountImpl = findMount(node);
    for (int n = 1; n <= kMaxAsideNames; ++n) {
        const std::string name = n == 1 ? asideName : asideName + "-" + std::to_string(n);
        auto [toNode, toRest] = rootNode()->resolve(name, false);
        if (findMount(toNode) != mountImpl) {
            reportError(
                formatMessage("Cannot rename %s to %s: they lie on different mounts", path.c_str(), name.c_str()));
            return std::string();
        }
        // Refused by the rename itself when the name is taken: no look before it can be outrun.
        const int err = mountImpl->rename(node, rest, toNode, toRest, RenameMode::KeepExisting);
        if (err == 0) return name;
        if (err != EEXIST) {
            reportError(formatMessage("Cannot rename %s to %s: %s", path.c_str(), name.c_str(), std::strerror(err)));
            return std::string();
        }
    }
    reportError(formatMessage("Cannot move %s aside: %s and the %d names after it are taken", path.c_str(),
                              asideName.c_str(), kMaxAsideNames - 1));
    return std::string();
}

}  // namespace

std::string hiddenAsideName(const std::string& path, const std::string& suffix) {
    std::string bare = path;
    while (bare.size() > 1 && isPathSeparator(bare.back())) bare.pop_back();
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
        keptAs = moveToFreeName(path, asideName);
    }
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

RefusedLink refusedEntry(const std::string& path, PlayerEntry entry) {
    const RefusedLink link = refusedLink(path);
    if (!link.path.empty() || !isSafePath(path)) return link;
    std::string bare = path;
    while (bare.size() > 1 && isPathSeparator(bare.back())) bare.pop_back();
    auto [node, rest] = rootNode()->resolve(bare, false);
    const std::string why = findMount(node)->entryRefusal(node, rest, entry, kMaxPlayerFileBytes);
    if (why.empty()) return RefusedLink();
    // Canonical, as a refused link's path: fs::rename then moves it whatever alias `path` went through.
    return RefusedLink{canonicalPath(node, rest), why};
}

InTheWay setAsideRefused(const std::string& path, PlayerEntry entry, const std::string& suffix, AsideNotice notice) {
    const RefusedLink refused = refusedEntry(path, entry);
    if (refused.path.empty()) return InTheWay::Nothing;
    if (notice.why.empty()) notice.why = refused.why;
    return setAside(refused.path, hiddenAsideName(refused.path, suffix), notice) ? InTheWay::MovedAside
                                                                                 : InTheWay::Stays;
}

}  // namespace fs
