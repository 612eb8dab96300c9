#pragma once
/// The options of one open: made from a virtual path, then the caller sets
/// the flags it needs. Writing therefore creates or truncates by default.

#include <cstdint>
#include <string>

namespace fs {

struct OpenOpts {
    explicit OpenOpts(const std::string& p) : path(p) {}

    std::string path;              ///< virtual path of the file
    bool read = true;              ///< true: open for reading; false: for writing
    bool m_textMode = false;       ///< text mode (no translation on this OS); false: binary
    bool m_newFile = true;         ///< when writing: create the file or replace it
    bool errorIfMissing = true;    ///< report a failed read-open; a failed write-open is always reported
    bool append = false;           ///< when writing without m_newFile: write at the end
    int64_t maxBytes = INT64_MAX;  ///< when reading: a larger file is refused as no file of ours
};

}  // namespace fs
