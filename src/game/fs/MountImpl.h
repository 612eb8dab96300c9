#pragma once
/// A back end of the virtual file system, placed on a node by fs::mount. In
/// every operation `node` is the deepest existing node of the requested path
/// and `rest` the path below it (empty when the path names the node itself).
/// Paths reaching a mount have already passed fs::isSafePath.

#include "core/RefCounted.h"
#include "fs/File.h"
#include "fs/FileSystem.h"
#include "fs/OpenOpts.h"
#include "fs/WalkInfo.h"

#include <cstdint>
#include <functional>
#include <string>

namespace fs {

class Node;

/// Whether a rename may replace an entry that has the new name.
enum class RenameMode { Replace, KeepExisting };

class MountImpl : public RefCounted {
public:
    ~MountImpl() override = default;

    /// Null on failure, reported through engError when the options ask for it.
    virtual StrongPtr<File> open(Node* node, const std::string& rest, const OpenOpts& opts) = 0;
    virtual bool exists(Node* node, const std::string& rest);
    virtual std::string osPath(Node* node, const std::string& rest);
    /// Seconds since 1970-01-01 UTC; 0 when there is no such file.
    virtual int64_t modTime(Node* node, const std::string& rest);
    virtual void remove(Node* node, const std::string& rest);
    /// Gives the file or folder (node, rest) the name (toNode, toRest) below
    /// the same mount, replacing nothing that holds data, and with
    /// RenameMode::KeepExisting nothing at all (EEXIST when any entry has the
    /// name); returns 0 or an errno value. The base mount cannot rename.
    virtual int rename(Node* node, const std::string& rest, Node* toNode, const std::string& toRest, RenameMode mode);
    /// Makes the folder (node, rest), and the missing folders above it, only
    /// where no entry of any kind has its name (EEXIST then: nothing that
    /// stood there is used); returns 0 or an errno value. The base mount
    /// cannot make folders.
    virtual int makeFolder(Node* node, const std::string& rest);
    /// Removes the entry (node, rest), a folder with everything below it,
    /// following no link (a link goes as the link); returns 0 when nothing is
    /// left, or an errno value. The base mount cannot remove.
    virtual int removeTree(Node* node, const std::string& rest);
    /// Whether (node, rest) names an existing folder.
    virtual bool isFolder(Node* node, const std::string& rest);
    /// Lists the folder `directory` ("/" or "/" + folders + "/") below `node`
    /// through the walk information's callbacks.
    virtual void list(Node* node, const WalkInfo& info, const std::string& directory);
    /// Why the entry (node, rest) itself is a symbolic link that this mount
    /// does not pass for `use`; empty when it is none (the base mount has no
    /// links).
    virtual std::string linkRefusal(Node* node, const std::string& rest, LinkUse use);
    /// Why (node, rest), where a player's `entry` belongs (for a file, one of
    /// at most `maxBytes`), cannot be used as one ("it is a FIFO, not a
    /// file"); empty when it can or when nothing is there. The base mount
    /// holds nothing a player could have put there.
    virtual std::string entryRefusal(Node* node, const std::string& rest, PlayerEntry entry, int64_t maxBytes);

    WeakPtr<Node> m_node;  ///< the node the mount is placed on
};

/// The root's mount: every open fails.
class MountImplError : public MountImpl {
public:
    StrongPtr<File> open(Node* node, const std::string& rest, const OpenOpts& opts) override;
};

/// The first entry on the way down to `path` (the path itself the last,
/// `last` true) for which `refusal`, asked of the mount that serves it, gives
/// a reason: its canonical path and that reason; empty for an unsafe path or
/// when none is refused.
RefusedLink firstRefusedOnTheWay(
    const std::string& path,
    const std::function<std::string(MountImpl& mountImpl, Node* node, const std::string& rest, bool last)>& refusal);

/// Reports a failure of the file system through engError, or to the log while
/// a ReportToLog exists (and to the test observer).
void reportError(const std::string& message);

/// Whether a RefuseLinkedWrites exists.
bool linkedWritesRefused();

/// Why a path was refused by fs::isSafePath.
extern const char* const kUnsafePath;

/// fs::isSafePath, reporting a refused path as "Bad path %s: " + kUnsafePath.
bool checkPath(const std::string& path);

/// "/" + the node's canonical path + "/" + rest: how failure messages name a file.
std::string describePath(const Node* node, const std::string& rest);

/// "/" + the node's canonical path, + "/" + rest when there is one: the one
/// virtual path of (node, rest), whatever alias a caller reached it through.
std::string canonicalPath(const Node* node, const std::string& rest);

/// "Bad File at %s, %d %d %d: " + cause, filled for one open.
std::string badFileMessage(const Node* node, const std::string& rest, const OpenOpts& opts, const std::string& cause);

}  // namespace fs
