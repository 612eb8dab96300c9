#pragma once
/// The mount that serves a folder of the operating system. A virtual path
/// below its node becomes root folder + "/" + the node's path relative to the
/// mount's node + "/" + rest, with "\" read as "/". Files opened for writing
/// replace their target only when closed whole (see FileFopen); missing
/// folders are created on the way.
///
/// Symbolic links below the folder are followed only while they lead to a
/// place inside it. A path that passes through a link leading out of the
/// folder or nowhere, or is one, is neither read nor written, no folder is
/// made through it, and nothing is removed or renamed through it, though the
/// link itself may be; a listing leaves out links leading out. A failed open
/// is reported as any failed open; a quiet read, a listing, a remove or a
/// rename logs the link once on "error".

#include "fs/MountImpl.h"

namespace fs {

class MountImplFopen : public MountImpl {
public:
    /// `rootFolder` is used as given; it may or may not end in a separator.
    explicit MountImplFopen(const std::string& rootFolder);

    StrongPtr<File> open(Node* node, const std::string& rest, const OpenOpts& opts) override;
    int64_t modTime(Node* node, const std::string& rest) override;
    void remove(Node* node, const std::string& rest) override;
    /// rename(2): atomic; a folder may only replace an empty folder.
    int rename(Node* node, const std::string& rest, Node* toNode, const std::string& toRest) override;
    bool isFolder(Node* node, const std::string& rest) override;
    /// Files and folders in name order; names beginning with "." are never
    /// listed. A folder link is followed only when it leads to a folder
    /// inside the mount's folder that the walk is not already in; a file
    /// link that leads out of it is not listed.
    void list(Node* node, const WalkInfo& info, const std::string& directory) override;

    /// The operating-system path of (node, rest).
    std::string osPathOf(Node* node, const std::string& rest) const;

private:
    std::string m_root;
};

/// Creates a folder and any missing folders above it; 0 when it exists
/// afterwards, else the errno value of the first folder that could not be made.
int makeDirs(const std::string& path);

}  // namespace fs
