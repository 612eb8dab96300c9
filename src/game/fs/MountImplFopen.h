#pragma once
/// The mount that serves a folder of the operating system. A virtual path
/// below its node becomes root folder + "/" + the node's path relative to the
/// mount's node + "/" + rest, with "\" read as "/". Files opened for writing
/// replace their target only when closed whole (see FileFopen); missing
/// folders are created on the way.
///
/// A read opens only a regular file (of at most OpenOpts::maxBytes), and
/// never waits on what stands at the path: a FIFO, device, socket or folder
/// fails the open as a missing file does, its report saying what it is.
///
/// Symbolic links below the folder that stay inside it are followed. A path
/// that passes through a link leading out of the folder or nowhere, or is
/// one, is never written, no folder is made through it, and nothing is
/// removed or renamed through it, though the link itself may be; whether it
/// is read and listed is the mount's `LinksOut`. A failed open is reported as
/// any failed open; a quiet read, a remove or a rename logs the link once on
/// "error"; a listing passes it by without a line.

#include "fs/MountImpl.h"

namespace fs {

/// What a folder mount reads through a symbolic link below its folder that
/// leads out of it (or nowhere).
enum class LinksOut {
    /// Nothing: for the save folder, where a player's files may come from
    /// someone else; a listing leaves such links out.
    Refused,
    /// What it leads to, as if it lay in the folder: for a tree its installer
    /// or packager made (the data tree, the system's fonts), whose links are
    /// theirs. Still never written through.
    ReadThrough,
};

class MountImplFopen : public MountImpl {
public:
    /// `rootFolder` is used as given; it may or may not end in a separator.
    explicit MountImplFopen(const std::string& rootFolder, LinksOut linksOut = LinksOut::Refused);

    StrongPtr<File> open(Node* node, const std::string& rest, const OpenOpts& opts) override;
    int64_t modTime(Node* node, const std::string& rest) override;
    void remove(Node* node, const std::string& rest) override;
    /// rename(2): atomic; a folder may only replace an empty folder, and with
    /// RenameMode::KeepExisting nothing is replaced (platform::renameNoReplace).
    int rename(Node* node, const std::string& rest, Node* toNode, const std::string& toRest, RenameMode mode) override;
    /// mkdir(2) of the last name, which never follows a link there.
    int makeFolder(Node* node, const std::string& rest) override;
    /// platform::removeTree: no link below the entry is followed.
    int removeTree(Node* node, const std::string& rest) override;
    bool isFolder(Node* node, const std::string& rest) override;
    /// Files and folders in name order; names beginning with "." are never
    /// listed. A folder link is followed only when it leads to a folder the
    /// walk is not already in, and with LinksOut::Refused only inside the
    /// mount's folder; there a file link that leads out of it is not listed.
    void list(Node* node, const WalkInfo& info, const std::string& directory) override;
    /// Why (node, rest) is a link that is not passed for `use` ("the link
    /// <path> is not followed: it leads nowhere"): for a read only with
    /// LinksOut::Refused.
    std::string linkRefusal(Node* node, const std::string& rest, LinkUse use) override;
    /// What stands there, links followed, when it is not the entry meant: for
    /// a file, anything but a regular file of at most `maxBytes` (which no
    /// read opens: see `open`).
    std::string entryRefusal(Node* node, const std::string& rest, PlayerEntry entry, int64_t maxBytes) override;

    /// The operating-system path of (node, rest).
    std::string osPathOf(Node* node, const std::string& rest) const;

private:
    std::string m_root;
    LinksOut m_linksOut;
};

/// Creates a folder and any missing folders above it; 0 when it exists
/// afterwards, else the errno value of the first folder that could not be made.
int makeDirs(const std::string& path);

/// Why what stands at the operating-system path `osPath` (links followed)
/// is no folder ("it is a FIFO, not a folder", "it is a link that leads
/// nowhere"); empty when it is one or nothing is there. Never waits on it.
std::string folderRefusal(const std::string& osPath);

}  // namespace fs
