#pragma once
/// The stream over a C stdio handle that the folder mount hands out.
///
/// A file opened to be replaced is written to a temporary file beside it and
/// renamed over the target only when it is closed after every write went
/// through, so a crash or a failed write never leaves a half-written file in
/// the target's place.

#include "fs/File.h"

#include <cstdio>
#include <string>

class FileFopen : public fs::File {
public:
    /// A stream that reads or writes `handle` in place. `where` prefixes failure reports.
    FileFopen(std::FILE* handle, const std::string& where);
    /// A replacing stream: `handle` writes `tempPath`, which becomes `targetPath` on close.
    FileFopen(std::FILE* handle, const std::string& where, const std::string& tempPath, const std::string& targetPath);
    ~FileFopen() override;

    int read(void* buffer, int length) override;
    int write(const void* buffer, int length) override;
    int64_t tell() override;
    void seek(int64_t position) override;
    void seekFromEnd(int64_t offset) override;
    void flush() override;
    bool close() override;

private:
    std::FILE* m_handle;
    std::string m_where;     ///< "Bad File at ...: " prefix for reports
    std::string m_tempPath;  ///< empty unless replacing
    std::string m_targetPath;
    int m_error = 0;  ///< errno of the first failed write or flush: the target must stay as it was
};
