#pragma once
/// An open file of the virtual file system: a reference-counted byte stream.
/// Releasing the last reference closes it. Positions and file sizes are
/// signed 64-bit byte counts; one read or write moves at most 2 GiB - 1.
/// Main thread only, but for a file handed whole, with its only reference,
/// to the file writer's thread (`fs::writeFileLater`).

#include "core/RefCounted.h"

#include <cstdint>
#include <string>
#include <vector>

namespace fs {

/// The most a loader reads whole into memory. Our file formats count their
/// bytes in 32 bits, so a larger file is no file of ours.
constexpr int64_t kMaxWholeFileBytes = 0xffffffffLL;

class File : public RefCounted {
public:
    ~File() override = default;

    /// Reads up to `length` bytes; returns how many were read (0 at the end or on error).
    virtual int read(void* buffer, int length) = 0;
    /// Writes `length` bytes; returns how many were written (less means failure).
    virtual int write(const void* buffer, int length) = 0;
    virtual int64_t tell() = 0;
    /// Moves to `position` bytes from the start.
    virtual void seek(int64_t position) = 0;
    /// Moves to `offset` bytes relative to the end (offset is 0 or negative).
    virtual void seekFromEnd(int64_t offset) = 0;
    virtual void flush() = 0;
    /// Finishes the file. For a written file this is when its bytes take the
    /// place of the old file; false (after a report) when that failed.
    /// Closing twice does nothing the second time.
    virtual bool close() = 0;
    /// Length in bytes; leaves the position where it was.
    virtual int64_t size();

    /// Reads exactly `length` bytes unless the file ends or fails first;
    /// returns how many were read. Any length: it reads in several steps.
    int64_t readAll(void* buffer, int64_t length);
    /// Writes all `length` bytes, in several steps when need be; false when
    /// any could not be written.
    bool writeAll(const void* buffer, int64_t length);
    /// Reads the whole file into `bytes`, sized in 64 bits. Empty when it
    /// worked, else the reason for a report ("... bytes is more than ...",
    /// "cannot be read"); `bytes` is then empty.
    std::string readWhole(std::vector<uint8_t>& bytes);
};

}  // namespace fs
