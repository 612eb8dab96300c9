/*
 * Supplies the answers a mount gives when its class overrides nothing, and the shared route by
 * which file system failures are told. Mounts build a message from a node, a remainder and the
 * open's options, then pass it to reportError. Where it ends up depends on scope objects alive at
 * that moment, which set a collector or raise a counter and undo that when destroyed.
 */
#include "fs/MountImpl.h"

#include "core/EngError.h"
#include "core/Log.h"
#include "core/Strings.h"
#include "fs/FileSystem.h"
#include "fs/Node.h"

#include <cerrno>
#include <functional>

namespace fs {

bool MountImpl::exists(Node*, const std::string&) { return false; }
std::string MountImpl::osPath(Node*, const std::string& rest) { return rest; }
int64_t MountImpl::modTime(Node*, const std::string&) { return 0; }
void MountImpl::remove(Node*, const std::string&) {}
// ENOTSUP tells the caller that nothing was changed, unlike the silent remove above.
int MountImpl::rename(Node*, const std::string&, Node*, const std::string&, RenameMode) { return ENOTSUP; }
int MountImpl::makeFolder(Node*, const std::string&) { return ENOTSUP; }
int MountImpl::removeTree(Node*, const std::string&) { return ENOTSUP; }
bool MountImpl::isFolder(Node*, const std::string&) { return false; }
void MountImpl::list(Node*, const WalkInfo&, const std::string&) {}
// An empty string means no objection, so a mount without links passes this check.
std::string MountImpl::linkRefusal(Node*, const std::string&, LinkUse) { return std::string(); }
std::string MountImpl::entryRefusal(Node*, const std::string&, PlayerEntry, int64_t) { return std::string(); }

StrongPtr<File> MountImplError::open(Node* node, const std::string& rest, const OpenOpts& opts) {
    // An optional read fails silently; a failed write is reported whatever errorIfMissing says.
    if (!opts.read || opts.errorIfMissing) reportError(badFileMessage(node, rest, opts, "no mount for path"));
    return nullptr;
}

const char* const kUnsafePath = "\".\" and \"..\" components and NUL bytes are not allowed";

// The function-local static is built on first use, so a report made during static initialization
// still finds a valid, empty observer.
static std::function<void(const std::string&)>& errorObserver() {
    static std::function<void(const std::string&)> s_observer;
    return s_observer;
}

void setErrorObserverForTests(std::function<void(const std::string&)> observer) {
    errorObserver() = std::move(observer);
}

// A counter and not a flag, so that nested scopes work: the inner one's end leaves 1, and reports
// still go to the log.
static int g_reportToLog = 0;

ReportToLog::ReportToLog() { ++g_reportToLog; }
ReportToLog::~ReportToLog() { --g_reportToLog; }

// Each thread collects its own: the file writer's thread reports into its write's cause.
static thread_local std::string* g_collectedReports = nullptr;

// Keeps the outer collector and restores it at the end, so nested scopes must end in reverse
// order, on the thread that began them. `out` must outlive the scope.
CollectReports::CollectReports(std::string& out) : m_previous(g_collectedReports) { g_collectedReports = &out; }
CollectReports::~CollectReports() { g_collectedReports = m_previous; }

static int g_refuseLinkedWrites = 0;

RefuseLinkedWrites::RefuseLinkedWrites() { ++g_refuseLinkedWrites; }
RefuseLinkedWrites::~RefuseLinkedWrites() { --g_refuseLinkedWrites; }

// MountImplFopen::open asks this before a write, and while it holds refuses a path through any
// link below its root.
bool linkedWritesRefused() { return g_refuseLinkedWrites > 0; }

void reportError(const std::string& message) {
    // A collected report is its collector's to tell (and may come from the
    // file writer's thread, which must not call into a test's observer).
    if (errorObserver() && !g_collectedReports) errorObserver()(message);
    // A collector wins over the log, and the log over engError. Two collected reports "a" and "b"
    // become "a; b".
    if (g_collectedReports) {
        if (!g_collectedReports->empty()) *g_collectedReports += "; ";
        *g_collectedReports += message;
    } else if (g_reportToLog > 0)
        logLine("error", message.c_str());
    else
        engError(message);
}

std::string canonicalPath(const Node* node, const std::string& rest) {
    return "/" + node->relativePath(nullptr) + (rest.empty() ? "" : "/" + rest);
}

// Unlike canonicalPath, keeps the slash when `rest` is empty: node "a/b" gives "/a/b/" here and
// "/a/b" there.
std::string describePath(const Node* node, const std::string& rest) {
    return "/" + node->relativePath(nullptr) + "/" + rest;
}

// The numbers are the read, text mode and new file options. An empty cause yields a prefix that a
// mount can finish later.
std::string badFileMessage(const Node* node, const std::string& rest, const OpenOpts& opts, const std::string& cause) {
    return formatMessage("Bad File at %s, %d %d %d: ", describePath(node, rest).c_str(), opts.read ? 1 : 0,
                         opts.m_textMode ? 1 : 0, opts.m_newFile ? 1 : 0) +
           cause;
}

}  // namespace fs
