#pragma once
/// A pack: one operating-system file holding a whole folder tree, mounted as
/// a folder. Files are read in place through FilePack streams that share the
/// pack's handle; files are written through FilePackWrite streams that collect
/// the bytes in a temporary file and append them when closed.
///
/// The stored format and how a damaged pack is told from a sound one are in
/// PackDirectory.h.
///
/// A pack opens frozen (read-only); setFrozen(false) before writing, then
/// writeToc() to make the new state the pack's. Updates only ever append
/// after everything the current directory uses and point the header at the
/// new directory last, so a pack cut off at any moment still reads as its
/// last written directory. A damaged pack is reported once, reads as empty
/// and refuses writes.

#include "fs/MountImpl.h"
#include "fs/MountImplPackNode.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace fs {

class FilePack;

class MountImplPack : public MountImpl {
public:
    /// Opens the pack file at the operating-system path, or creates an empty
    /// one. The new mount is frozen.
    explicit MountImplPack(const std::string& path);
    ~MountImplPack() override;

    StrongPtr<File> open(Node* node, const std::string& rest, const OpenOpts& opts) override;
    int64_t modTime(Node* node, const std::string& rest) override;
    /// Drops the entry from the directory; its bytes stay in the pack.
    void remove(Node* node, const std::string& rest) override;
    /// Files in name order, then folders in name order.
    void list(Node* node, const WalkInfo& info, const std::string& directory) override;

    /// Switches between read-only and writable; false (after a report) when
    /// the pack is damaged or cannot be reopened.
    bool setFrozen(bool frozen);
    /// Writes the directory after the data and then points the header at it.
    /// False (after a report) when frozen or when a write failed.
    bool writeToc();
    /// Appends the temporary file's bytes as the file `path` and deletes it.
    /// Called by FilePackWrite when it closes.
    bool commit(const std::string& path, const std::string& tempPath);

    /// Looks up a folder (`folder` true: every component names a folder) or a
    /// file; with `create` missing folders, and a missing file entry, are made.
    /// "/" and "\" both separate; empty components are ignored.
    bool find(const std::string& path, bool folder, bool create, MountImplPackNode** folderOut,
              MountImplPackNode::Entry** entryOut);

    bool frozen() const { return m_frozen; }
    /// Why the pack could not be read; empty when it is sound.
    const std::string& damage() const { return m_damage; }
    const std::string& path() const { return m_path; }

private:
    friend class ::fs::FilePack;
    std::string innerPath(Node* node, const std::string& rest) const;
    void readDirectory();
    bool reopen();

    std::string m_path;             ///< operating-system path of the pack file
    std::FILE* m_handle = nullptr;  ///< "rb" while frozen, "rb+" while writable
    WeakPtr<File> m_reader;         ///< the read stream that last positioned the handle
    uint64_t m_dataEnd = 4;         ///< where the next written file's bytes go
    StrongPtr<MountImplPackNode> m_root;
    bool m_frozen = true;
    std::string m_damage;
};

}  // namespace fs

/// The pack the development data build writes, if any; empty at start-up.
extern StrongPtr<fs::MountImplPack> g_packMount;
