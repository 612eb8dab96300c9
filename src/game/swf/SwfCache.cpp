/*
 * Turns tessellation data into the bytes of a cache file and back. The bytes hold the version, a
 * counted table of scales, the offset of the index, the shape blocks, and last the index pairing
 * each shape id with its block's offset. Decoding goes through a bounds-checked cursor into a
 * local result, which reaches the caller only when all of it has passed. Encoding lays the parts
 * down in that order and fills in the index offset once it is known.
 */
#include "swf/SwfCache.h"

#include "fs/FileSystem.h"

#include <algorithm>
#include <cstring>

namespace {

// Reads little-endian values from bytes it does not own, so the buffer must outlive it. The
// position never passes the size, which keeps the subtraction in `left` from wrapping. A read that
// finds too few bytes leaves the position where it was.
class Cursor {
public:
    Cursor(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    bool seek(int64_t pos) {
        // The end itself is a valid position; a read from there fails.
        if (pos < 0 || static_cast<uint64_t>(pos) > m_size) return false;
        m_pos = static_cast<size_t>(pos);
        return true;
    }
    size_t left() const { return m_size - m_pos; }
    size_t pos() const { return m_pos; }
    bool u32(uint32_t& v) {
        if (left() < 4) return false;
        const uint8_t* p = m_data + m_pos;
        // Built byte by byte, so neither the host's byte order nor the alignment of the data
        // matters.
        v = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
        m_pos += 4;
        return true;
    }
    bool i32(int32_t& v) {
        uint32_t u;
        if (!u32(u)) return false;
        std::memcpy(&v, &u, 4);
        return true;
    }
    bool f32(float& v) {
        uint32_t u;
        if (!u32(u)) return false;
        std::memcpy(&v, &u, 4);
        return true;
    }
    /// A count of items of `itemSize` bytes each that must all fit in what is left.
    bool count(int32_t& n, size_t itemSize) { return i32(n) && n >= 0 && static_cast<size_t>(n) <= left() / itemSize; }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
};

void putU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}
void putF32(std::vector<uint8_t>& out, float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    putU32(out, u);
}
void patchU32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = uint8_t(v >> (8 * i));
}

bool decodeShape(Cursor& c, SwfCacheShape& shape, std::string& why) {
    int32_t v = 0;
    // Once a count passes, its items are known to be present, so the reads in the loop go
    // unchecked. The count is compared with a quotient because a product could overflow: with 20
    // bytes left, at most two 8-byte vertices are accepted.
    if (!c.count(v, 8)) return why = "vertex count does not fit", false;
    shape.vertices.resize(static_cast<size_t>(v));
    for (Vec2& p : shape.vertices) {
        float x = 0, y = 0;
        c.f32(x);
        c.f32(y);
        p = Vec2(x, y);
    }
    int32_t f = 0;
    if (!c.count(f, 4)) return why = "fill count does not fit", false;
    shape.triangles.resize(static_cast<size_t>(f));
    for (std::vector<unsigned>& list : shape.triangles) {
        int32_t n = 0;
        // The fill count only proved room for each list's own 4-byte count, so every list has its
        // indices checked here.
        if (!c.count(n, 4)) return why = "index count does not fit", false;
        if (n % 3 != 0) return why = "index count is not a whole number of triangles", false;
        list.resize(static_cast<size_t>(n));
        for (unsigned& index : list) {
            uint32_t u = 0;
            c.u32(u);
            // `v` is still the vertex count, so a shape without vertices accepts no index.
            if (u >= static_cast<uint32_t>(v)) return why = "vertex index out of range", false;
            index = u;
        }
    }
    return true;
}

}  // namespace

bool swfCacheIsFresh(int64_t cacheTime, int64_t swfTime) { return cacheTime >= swfTime; }

bool readSwfCacheVersion(const uint8_t* data, size_t size, int32_t& version) { return Cursor(data, size).i32(version); }

bool decodeSwfCache(const uint8_t* data, size_t size, SwfCacheData& out, std::string& why) {
    out = SwfCacheData();
    SwfCacheData result;
    Cursor c(data, size);
    int32_t version = 0;
    if (!c.i32(version)) return why = "empty or cut short", false;
    if (version != SWF_CACHE_VERSION) return why = "version is not 3", false;
    int32_t n = 0;
    if (!c.count(n, 8)) return why = "scale count does not fit", false;
    for (int32_t i = 0; i < n; ++i) {
        int32_t id = 0;
        float scale = 0;
        c.i32(id);
        c.f32(scale);
        // An id listed twice keeps its last scale; only shapes are refused for repeating.
        result.scales[id] = scale;
    }
    int32_t indexOffset = 0;
    if (!c.i32(indexOffset) || !c.seek(indexOffset)) return why = "index offset outside the file", false;
    int32_t m = 0;
    if (!c.count(m, 8)) return why = "index count does not fit", false;
    std::vector<std::pair<int32_t, int32_t>> index(static_cast<size_t>(m));
    for (auto& e : index) {
        c.i32(e.first);
        c.i32(e.second);
    }
    // Blocks are taken in file order, each after the end of the one before:
    // an index naming one block many times would decode it once per entry.
    std::sort(index.begin(), index.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    // The 12 bytes are the version, the scale count and the index offset; with two scales the
    // first block may start at 28.
    int64_t blocksStart = 12 + 8 * int64_t(n);  // a block lies between the scale table and the index
    for (const auto& e : index) {
        if (e.second < blocksStart || e.second >= indexOffset)
            return why = "shape block offset out of range or inside another block", false;
        // Has to come before the lookup by `[]` below, which inserts the id.
        if (result.shapes.count(e.first)) return why = "a shape is listed twice", false;
        // Ending this cursor at the index keeps a block's counts from reaching into it.
        Cursor block(data, static_cast<size_t>(indexOffset));
        block.seek(e.second);
        if (!decodeShape(block, result.shapes[e.first], why)) return false;
        // Even an empty shape takes 8 bytes for its two counts, so a block at 28 moves the next
        // allowed start to at least 36 and a repeated offset is refused.
        blocksStart = static_cast<int64_t>(block.pos());
    }
    out = std::move(result);
    return true;
}

std::vector<uint8_t> encodeSwfCache(const SwfCacheData& data) {
    std::vector<uint8_t> out;
    putU32(out, SWF_CACHE_VERSION);
    putU32(out, static_cast<uint32_t>(data.scales.size()));
    for (const auto& s : data.scales) {
        putU32(out, static_cast<uint32_t>(s.first));
        putF32(out, s.second);
    }
    const size_t indexOffsetAt = out.size();
    // Holds the place of the index offset, which depends on the size of the blocks and is patched
    // in below.
    putU32(out, 0);
    std::vector<std::pair<int, uint32_t>> index;
    for (const auto& s : data.shapes) {
        // Noted before the block is written, so the offset points at its vertex count.
        index.emplace_back(s.first, static_cast<uint32_t>(out.size()));
        putU32(out, static_cast<uint32_t>(s.second.vertices.size()));
        for (const Vec2& p : s.second.vertices) {
            putF32(out, p.x());
            putF32(out, p.y());
        }
        putU32(out, static_cast<uint32_t>(s.second.triangles.size()));
        for (const auto& list : s.second.triangles) {
            putU32(out, static_cast<uint32_t>(list.size()));
            for (unsigned i : list) putU32(out, i);
        }
    }
    patchU32(out, indexOffsetAt, static_cast<uint32_t>(out.size()));
    putU32(out, static_cast<uint32_t>(index.size()));
    for (const auto& e : index) {
        putU32(out, static_cast<uint32_t>(e.first));
        putU32(out, e.second);
    }
    return out;
}

bool writeSwfCacheFile(const std::string& path, const SwfCacheData& data) {
    const std::vector<uint8_t> bytes = encodeSwfCache(data);
    fs::OpenOpts opts(path);
    opts.read = false;
    StrongPtr<fs::File> file = fs::open(opts);
    if (!file) return false;
    const bool wrote = file->write(bytes.data(), static_cast<int>(bytes.size())) == static_cast<int>(bytes.size());
    // Closing is not skipped after a short write, and success needs both results.
    const bool closed = file->close();
    return wrote && closed;
}
