#pragma once
/// One folder of a pack's directory as it is held in memory: its files and
/// its sub-folders, each keyed by a single-component name in ascending byte
/// order, the order the directory is stored in (see PackDirectory.h). Plain
/// data; the pack mount owns the tree and keeps it consistent.

#include "core/RefCounted.h"

#include <cstdint>
#include <map>
#include <string>

namespace fs {

class MountImplPackNode : public RefCounted {
public:
    /// Where one file's bytes lie in the pack file.
    struct Entry {
        uint32_t offset = 0;  ///< bytes from the start of the pack file
        uint32_t size = 0;    ///< bytes
        int64_t time = 0;     ///< modification time, seconds since 1970-01-01 UTC
    };
    std::map<std::string, StrongPtr<MountImplPackNode>> m_folders;
    std::map<std::string, Entry> m_files;  ///< ascending byte order of the names
};

}  // namespace fs
