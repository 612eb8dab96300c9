#pragma once
/// The write stream into a pack. The bytes collect in a temporary file of
/// the caller's making; closing hands that file to the pack, which appends
/// it as the whole new file, and deletes it, so the pack only ever takes
/// complete files. A failed write to the temporary file makes the close fail
/// with a report and leaves the pack as it was. Reads are refused with a
/// report. The stream keeps its pack alive until it is closed.

#include "fs/File.h"

#include <cstdio>
#include <string>

namespace fs {

class MountImplPack;

class FilePackWrite : public File {
public:
    /// `path` is the file's path within the pack; the stream takes over
    /// `temp`, open for writing at `tempPath`.
    FilePackWrite(MountImplPack* pack, const std::string& path, const std::string& tempPath, std::FILE* temp);
    /// Closes (and so commits) the file if that was not done yet.
    ~FilePackWrite() override;

    int read(void* buffer, int length) override;  ///< not supported: reports, returns 0
    int write(const void* buffer, int length) override;
    int64_t tell() override;
    void seek(int64_t position) override;
    void seekFromEnd(int64_t offset) override;
    void flush() override {}
    /// Commits the file into the pack, once; later calls return the same result.
    bool close() override;

private:
    StrongPtr<MountImplPack> m_pack;  ///< cleared once committed
    std::string m_path;               ///< path within the pack
    std::string m_tempPath;
    std::FILE* m_temp;
    bool m_failed = false;  ///< a write to the temporary file fell short
    bool m_result = false;  ///< what close returned
};

}  // namespace fs
