#pragma once
/// PNG decoding, encoding and scaling through the image library (DevIL with
/// ILU), for the data build. Images here are 8-bit RGBA with their rows top
/// first, whatever row order the library keeps inside: the codec turns rows
/// around where the library's origin asks for it. Main thread only.

#include <cstdint>
#include <string>
#include <vector>

struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  ///< width x height x 4 bytes, rows top first

    uint8_t* at(int x, int y) { return &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4]; }
    const uint8_t* at(int x, int y) const { return &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4]; }
};

namespace imageCodec {

/// Largest side accepted from a source file; larger images are refused
/// rather than allocated.
constexpr int kMaxSide = 16384;

/// Decodes PNG bytes. False when they are not an image the library reads.
bool decodePng(const uint8_t* bytes, size_t size, RgbaImage& out);
/// Reads and decodes the PNG at a virtual path; false (silently) when it is
/// missing or cannot be decoded.
bool readPng(const std::string& path, RgbaImage& out);
/// Encodes as PNG. False when the library refused.
bool encodePng(const RgbaImage& image, std::vector<uint8_t>& out);
/// Scales to width x height with bilinear filtering. False when refused.
bool scale(RgbaImage& image, int width, int height);

}  // namespace imageCodec
