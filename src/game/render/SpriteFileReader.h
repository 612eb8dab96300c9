#pragma once
/// `SpriteFileReader`: reads a compiled sprite file from its bytes into plain
/// records, trusting nothing. The file is little-endian: int32, float32,
/// one-byte booleans, strings as an int32 length (0 to 999) and that many
/// bytes, vectors as an int32 count and the elements.
///
///   file:      int32 hasSubSprites; [int32 n; n x (string name, 4 floats
///              left, top, right, bottom)]; record base; int32 animCount;
///              animCount x animation
///   record:    int32 width, height; float regX, regY, scale; int32
///              compression; string path; string pack; when pack is empty:
///              vector<byte> hitMask; int32 levelCount; levelCount x level
///   level:     int32 width, height; compression 0: width x height x 4 RGBA
///              bytes; else int32 byteCount and the bytes
///   animation: string name; int32 frameCount; byte loop; float
///              loopDuration; byte maintainLast; frameCount x record;
///              vector<int32> frameOrder; vector<float> frameTimes; int32
///              eventCount; eventCount x (float frame, string name);
///              vector<float> eventTimes
///
/// A fault of the stream (a value past the end, a negative count, a count or
/// length larger than the bytes left, a string of 1000 bytes or more, a hit
/// mask shorter than the image, a level larger than the bytes left, an
/// unknown compression) fails the whole file. A fault inside one animation
/// that leaves the stream readable (a frame-order index out of range, frame
/// times that are not one per played frame) marks only that animation. The
/// reader makes no GL calls and keeps pointers into the caller's bytes.

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

/// One mipmap level: its size and where its pixels lie in the file's bytes.
struct SpriteLevelData {
    int width = 0;
    int height = 0;
    const uint8_t* bytes = nullptr;  ///< into the caller's buffer
    int byteCount = 0;
};

/// One sprite record as stored.
struct SpriteRecordData {
    int width = 0;
    int height = 0;
    float regX = 0, regY = 0;  ///< registration point in source pixels
    int compression = 0;       ///< 0 none, 1 to 3 the DXT modes
    std::string path;          ///< the image's path relative to the source tree
    std::string pack;          ///< the pack that holds it, or empty
    std::vector<uint8_t> hitMask;
    std::vector<SpriteLevelData> levels;
};

struct SubSpriteData {
    std::string name;
    float left = 0, top = 0, right = 0, bottom = 0;
};

struct SpriteAnimData {
    std::string name;
    bool loop = true;
    float loopDuration = 0;
    bool maintainLast = false;
    std::vector<SpriteRecordData> frames;               ///< in stored order
    std::vector<int> frameOrder;                        ///< indices into frames; empty: stored order
    std::vector<float> frameTimes;                      ///< cumulative end time of each played frame
    std::vector<std::pair<float, std::string>> events;  ///< (frame, name)
    std::vector<float> eventTimes;
    std::string fault;  ///< why the animation cannot be used; empty when it can
};

struct SpriteFileData {
    bool hasSubSprites = false;
    std::vector<SubSpriteData> subSprites;
    SpriteRecordData base;
    std::vector<SpriteAnimData> anims;
};

class SpriteFileReader {
public:
    /// Strings this long or longer are refused.
    static constexpr int kMaxStringLength = 1000;
    /// More levels than a 2^31 image has.
    static constexpr int kMaxLevels = 32;

    SpriteFileReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    /// Reads the whole file. False on a fault of the stream, with `error()`
    /// saying what and at which byte.
    bool read(SpriteFileData& out);
    const std::string& error() const { return m_error; }

private:
    bool fail(const std::string& what);
    size_t left() const { return m_size - m_pos; }
    bool readInt(int32_t& out);
    bool readFloat(float& out);
    bool readBool(bool& out);
    bool readString(std::string& out);
    /// A count of elements of at least `minElementSize` bytes each.
    bool readCount(int32_t& out, size_t minElementSize, const char* what);
    bool readRecord(SpriteRecordData& out);
    bool readLevel(int compression, SpriteLevelData& out);
    bool readAnim(SpriteAnimData& out);

    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
    std::string m_error;
};
