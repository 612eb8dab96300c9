// The tessellation cache file: a written cache reads back the same, the
// freshness rule, every malformed cache rejected as a whole, and a write that
// only replaces the file once complete.

#include "fs/FileSystem.h"
#include "fs/FsTestSupport.h"
#include "fs/MountImplFopen.h"
#include "swf/SwfCache.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Encodes small hand-made caches, decodes them again and checks both the round trip and the
// refusals. sample() is the shared input: its byte layout is fixed, so the malformed cases patch
// fields of the encoded bytes at known offsets through put(). The decoder reports failure by
// returning false with a reason in a string. Only the last test touches the disk, comparing the
// written file with what encodeSwfCache gives for the same data.
SwfCacheData sample() {
    SwfCacheData d;
    d.scales[7] = 0.25f;
    d.scales[3] = 0.05f;
    SwfCacheShape& a = d.shapes[2];
    a.vertices = {Vec2(0, 0), Vec2(20, 0), Vec2(20, 20), Vec2(0, 20)};
    a.triangles = {{0, 1, 2, 0, 2, 3}, {}, {1, 2, 3}};  // the middle fill gave no triangles
    SwfCacheShape& b = d.shapes[9];
    b.vertices = {Vec2(-1.5f, 2), Vec2(3, 4), Vec2(5, -6)};
    b.triangles = {{2, 1, 0}};
    return d;
}

// Stores v lowest byte first, whatever the host's order: 100000 (0x186a0) becomes a0 86 01 00. The
// caller must leave four bytes from `at`, as nothing here checks the range.
void put(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}

TEST(SwfCacheTest, AWrittenCacheReadsBackTheSame) {
    const SwfCacheData in = sample();
    const std::vector<uint8_t> bytes = encodeSwfCache(in);
    SwfCacheData out;
    std::string why;
    ASSERT_TRUE(decodeSwfCache(bytes.data(), bytes.size(), out, why)) << why;
    EXPECT_EQ(out.scales, in.scales);
    ASSERT_EQ(out.shapes.size(), 2u);
    for (const auto& s : in.shapes) {
        const SwfCacheShape& o = out.shapes.at(s.first);
        ASSERT_EQ(o.vertices.size(), s.second.vertices.size());
        for (size_t i = 0; i < o.vertices.size(); ++i) {
            EXPECT_EQ(o.vertices[i].x(), s.second.vertices[i].x());
            EXPECT_EQ(o.vertices[i].y(), s.second.vertices[i].y());
        }
        EXPECT_EQ(o.triangles, s.second.triangles);
    }
}

TEST(SwfCacheTest, AnEmptyMovieHasItsIndexAtTwelve) {
    const std::vector<uint8_t> bytes = encodeSwfCache(SwfCacheData());
    // Four integers of four bytes: version, a scale count of 0, the index offset and a shape count
    // of 0. With no scale entries the index follows at 4 + 4 + 4 = 12, the value found at byte 8.
    ASSERT_EQ(bytes.size(), 16u);
    EXPECT_EQ(bytes[4], 0);
    EXPECT_EQ(bytes[8], 12);
    SwfCacheData out;
    std::string why;
    EXPECT_TRUE(decodeSwfCache(bytes.data(), bytes.size(), out, why)) << why;
}

TEST(SwfCacheTest, Freshness) {
    // Equal times count as fresh, and a time of 0 gets no special meaning: 0 against 0 is fresh, 0
    // against 100 is not.
    struct Case {
        int64_t cache, swf;
        bool fresh;
    } cases[] = {{100, 100, true}, {101, 100, true}, {99, 100, false}, {0, 100, false}, {0, 0, true}, {5, 0, true}};
    for (const Case& c : cases) EXPECT_EQ(swfCacheIsFresh(c.cache, c.swf), c.fresh) << c.cache << " " << c.swf;
}

TEST(SwfCacheTest, EveryCutShortCacheIsRejected) {
    const std::vector<uint8_t> bytes = encodeSwfCache(sample());
    for (size_t n = 0; n < bytes.size(); ++n) {
        SwfCacheData out;
        // Filled beforehand, so the check below shows that a failed decode empties the result and
        // leaves no earlier or half-read entries in it.
        out.scales[1] = 1;
        std::string why;
        EXPECT_FALSE(decodeSwfCache(bytes.data(), n, out, why)) << n;
        EXPECT_TRUE(out.scales.empty() && out.shapes.empty()) << n;
    }
}

TEST(SwfCacheTest, MalformedCachesAreRejected) {
    const std::vector<uint8_t> good = encodeSwfCache(sample());
    // Layout of the sample: version, n = 2, two scales (8..23), index offset at 24,
    // shape 2's block at 28: v = 4 (28), vertices (32..63), f = 3 (64), c = 6 (68), indices from 72.
    uint32_t indexOffset = 0;
    // The index lies behind both shape blocks, so its place is read from the encoded bytes. From
    // there come the shape count, then an id and a block offset per shape: shape 2 at +4 and +8,
    // shape 9 at +12 and +16.
    std::memcpy(&indexOffset, &good[24], 4);
    struct Case {
        const char* what;
        size_t at;
        uint32_t value;
    } cases[] = {
        {"version 2", 0, 2},
        {"negative scale count", 4, 0xffffffffu},
        {"huge scale count", 4, 0x10000000u},
        {"index offset past the end", 24, 100000},
        {"negative index offset", 24, 0x80000000u},
        {"huge vertex count", 28, 0x7fffffffu},
        {"huge fill count", 64, 0x7fffffffu},
        {"index count not a multiple of three", 68, 5},
        {"vertex index out of range", 72, 4},
        {"huge shape index count", indexOffset, 0x7fffffffu},
        {"block offset inside the scale table", indexOffset + 8, 8},
        {"block offset at the index", indexOffset + 8, indexOffset},
        // The index holds shape 2 (at 28), then shape 9.
        {"one block named twice", indexOffset + 16, 28},
        {"a block inside another", indexOffset + 16, 32},
        {"one shape listed twice", indexOffset + 12, 2},
    };
    for (const Case& c : cases) {
        // Each case starts from the good bytes and changes one integer, so that value alone causes
        // the refusal. The vertex index 4, for instance, is just past shape 2's four vertices, 0
        // to 3.
        std::vector<uint8_t> bad = good;
        put(bad, c.at, c.value);
        SwfCacheData out;
        std::string why;
        EXPECT_FALSE(decodeSwfCache(bad.data(), bad.size(), out, why)) << c.what;
    }
}

TEST(SwfCacheTest, WritingReplacesTheFileWholeAndLeavesNoTemporaryFile) {
    ScratchFolder scratch;
    fs::mount("/swfCacheTest", new fs::MountImplFopen(scratch.path()));
    scratch.write("movie.swf", "old");
    ASSERT_TRUE(writeSwfCacheFile("/swfCacheTest/movie.swf", sample()));
    std::ifstream in(scratch.at("movie.swf"), std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes, encodeSwfCache(sample()));
    size_t files = 0;
    // The old file was there before, so a count of one means it was replaced and nothing was left
    // beside it.
    for (const auto& e : std::filesystem::directory_iterator(scratch.path())) files += e.is_regular_file();
    EXPECT_EQ(files, 1u);
}

}  // namespace
