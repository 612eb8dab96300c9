#pragma once
// Encodes whole compiled sprite files, the binary the game's sprite loader
// reads, from images held in memory (the bytes themselves go through the
// game's `SpriteByteWriter`). For tools and tests, not for the game: the
// game's own data build compiles source images with GL.
//
// The format (little-endian; strings are an int32 length and the bytes;
// vectors an int32 count and the elements):
//   file:      int32 hasSubSprites; [int32 n; n x (string name, float left,
//              top, right, bottom)]; record base; int32 animCount; anims
//   record:    int32 width, height; float regX, regY, scale; int32
//              compression; string path; string pack; when pack is empty:
//              vector<byte> hitMask; int32 levelCount; levels
//   level:     int32 width, height; width x height x 4 premultiplied RGBA
//   animation: string name; int32 frameCount; byte loop; float loopDuration;
//              byte maintainLast; frame records; vector<int32> frameOrder;
//              vector<float> frameTimes; int32 eventCount; (float frame,
//              string name) each; vector<float> eventTimes
// Sub-sprites and animations are written in name order.

#include "render/SpriteByteWriter.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace spritefile {

/// An RGBA image with straight (not premultiplied) alpha, rows top first.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;

    Image() = default;
    Image(int w, int h) : width(w), height(h), rgba(size_t(w) * size_t(h) * 4, 0) {}
    uint8_t* at(int x, int y) { return &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4]; }
    const uint8_t* at(int x, int y) const { return &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4]; }
    void set(int x, int y, uint8_t r, uint8_t g, uint8_t b, uint8_t a);
    /// An image of one colour.
    static Image filled(int w, int h, uint8_t r, uint8_t g, uint8_t b, uint8_t a);
};

/// One bit per pixel, set where alpha >= 1: pixel i = y x width + x is bit
/// i mod 8 of byte i div 8, least significant first.
std::vector<uint8_t> hitMask(const Image& image);
/// Premultiplies (each colour becomes floor(alpha x value / 255)).
Image premultiplied(const Image& image);
/// The premultiplied image and its halvings (2 x 2 box filter) down to 1 x 1.
std::vector<Image> mipChain(const Image& image);

/// One sprite record. With a pack name only the header is written.
struct Record {
    Image image;
    float regX = 0, regY = 0;  ///< registration point in image pixels
    float scale = 1;
    std::string path;  ///< the image's source path, beginning with "/"
    std::string pack;  ///< the pack that holds the image, or empty
};

struct SubImage {
    std::string name;
    float left = 0, top = 0, right = 0, bottom = 0;
};

struct Anim {
    std::string name;
    bool loop = true;
    float loopDuration = 0;
    bool maintainLast = false;
    std::vector<Record> frames;
    std::vector<int> order;    ///< empty: the frames in stored order
    std::vector<float> times;  ///< cumulative end time of each played frame
    std::vector<std::pair<float, std::string>> events;
    std::vector<float> eventTimes;
};

struct File {
    bool hasSubSprites = false;
    std::vector<SubImage> subSprites;
    Record base;
    std::vector<Anim> anims;
};

/// Cumulative end times of n frames of equal length.
std::vector<float> evenTimes(int n, float frameSeconds);

void writeRecord(SpriteByteWriter& out, const Record& record);
void writeAnim(SpriteByteWriter& out, const Anim& anim);
std::vector<uint8_t> encode(const File& file);
/// Writes the bytes to an operating-system path; false when that failed.
bool saveBytes(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace spritefile
