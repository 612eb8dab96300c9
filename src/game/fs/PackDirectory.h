#pragma once
/// The stored form of a pack's directory, read and written.
///
/// A pack file is (little-endian; a string is a u32 length and that many
/// bytes): u32 directory offset (0 while none was written), file data, then
/// the root folder record: u32 file count; per file in ascending name order
/// its name, u32 data offset, u32 size, i64 modification time; u32 folder
/// count; per folder its name and its own folder record. The directory runs
/// to the end of the file.
///
/// Reading trusts nothing in the file: every count, length and offset is
/// checked against the bytes really there, each file's data must lie between
/// the header and the directory, names are single components (not empty, "."
/// or "..", no "/", "\" or NUL) shorter than 1000 bytes and unique within
/// their folder, and folders nest at most 64 levels deep. The first check
/// that fails names the damage in one line; a damaged pack is not to be used.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace fs {

class MountImplPackNode;

/// Offsets and sizes are u32, so a pack never grows past this many bytes.
constexpr uint64_t kPackMaxBytes = 0xffffffffu;

/// Reads the header and the directory of the pack file open for reading as
/// `pack` into the empty folder `root`. Returns why the pack is damaged, or
/// "" when it is sound. Once the header has been read, `dataEnd` becomes the
/// file's size: new data goes after everything in the file, so the directory
/// the header names stays intact until a new one has been written whole.
/// Leaves `pack` open and its position anywhere.
std::string readPackDirectory(std::FILE* pack, MountImplPackNode& root, uint64_t& dataEnd);

/// Decodes a root folder record from `bytes` into the empty folder `root`;
/// each file's data must lie within bytes 4 to `dataLimit` of the pack.
/// Returns why the record is damaged, or "" when it is sound; on damage
/// `root` holds a part of the record and is to be dropped.
std::string decodePackDirectory(const std::vector<unsigned char>& bytes, uint32_t dataLimit, MountImplPackNode& root);

/// The root folder record of `root`, to be written after the data.
std::vector<unsigned char> encodePackDirectory(const MountImplPackNode& root);

/// The 4-byte header that names the directory at `directoryOffset`.
std::vector<unsigned char> encodePackHeader(uint32_t directoryOffset);

}  // namespace fs
