#pragma once
/// The on-disk cache of a movie's tessellations ("/swfCache" + the movie's
/// path): every sprite's display scale and, for each cached shape, its
/// vertices (twips) and one triangle list per fill style. Little-endian
/// int32/float32, version 3.
///
/// Decoding checks every count, offset and vertex index against the bytes it
/// was given, and that no two index entries share a shape or a block's bytes,
/// so a cut-short or corrupted cache is rejected as a whole (and costs no
/// more than its size to read) and the movie is tessellated afresh instead. Writing replaces the file only once it
/// is complete, so a failed write never leaves a cache that looks fresh.

#include "core/Matrix.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct SwfCacheShape {
    std::vector<Vec2> vertices;
    std::vector<std::vector<unsigned>> triangles;  ///< one list per fill style, three indices per triangle
};

struct SwfCacheData {
    std::map<int, float> scales;          ///< sprite id to display scale
    std::map<int, SwfCacheShape> shapes;  ///< shape id to its tessellation
};

constexpr int32_t SWF_CACHE_VERSION = 3;

/// Whether a cache modified at `cacheTime` may stand for a movie modified at
/// `swfTime` (each 0 for a missing file or a mount that keeps no times): it
/// is not older; equal times count as fresh. A missing cache that passes is
/// found missing when it is opened.
bool swfCacheIsFresh(int64_t cacheTime, int64_t swfTime);

/// The version a cache file begins with (its first int32); false when the
/// bytes are too few to hold one.
bool readSwfCacheVersion(const uint8_t* data, size_t size, int32_t& version);

/// Fills `out` from a whole cache file; false (with `why` set, `out` left
/// empty) for another version, any count, offset or index that does not fit,
/// or index entries that repeat a shape or overlap another's block.
bool decodeSwfCache(const uint8_t* data, size_t size, SwfCacheData& out, std::string& why);

/// The file bytes for `data`; shapes in id order.
std::vector<uint8_t> encodeSwfCache(const SwfCacheData& data);

/// Writes `data` to the virtual path, replacing the file only when every byte
/// went through. False (after a report) on failure.
bool writeSwfCacheFile(const std::string& path, const SwfCacheData& data);
