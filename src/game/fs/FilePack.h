#pragma once
/// The read stream over one file of a pack. Every read stream of a pack goes
/// through the pack's one handle: a stream seeks it only when another stream
/// or a write moved it since, so interleaved readers each see their own
/// bytes. Reads stop at the end of the entry; writes are refused with a
/// report. The stream keeps its pack alive.

#include "fs/File.h"
#include "fs/MountImplPackNode.h"

#include <cstdint>

namespace fs {

class MountImplPack;

class FilePack : public File {
public:
    /// A stream over the bytes `entry` names in `pack`.
    FilePack(MountImplPack* pack, const MountImplPackNode::Entry& entry);
    ~FilePack() override;

    /// Reads at most to the end of the entry.
    int read(void* buffer, int length) override;
    int write(const void* buffer, int length) override;  ///< not supported: reports, returns 0
    int64_t tell() override { return m_cursor; }
    /// Clamps to the entry.
    void seek(int64_t position) override;
    void seekFromEnd(int64_t offset) override { seek(m_size + offset); }
    void flush() override {}
    bool close() override { return true; }

private:
    StrongPtr<MountImplPack> m_pack;
    uint32_t m_start;      ///< bytes from the start of the pack file
    int64_t m_size;        ///< bytes
    int64_t m_cursor = 0;  ///< bytes from the start of the entry
};

}  // namespace fs
