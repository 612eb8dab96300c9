#pragma once
/// PNG decoding, encoding and scaling through the image library (DevIL with
/// ILU), for the data build. Images here are 8-bit RGBA with their rows top
/// first, whatever row order the library keeps inside: the codec turns rows
/// around where the library's origin asks for it. The library is opened and
/// set up at the first image operation, not at start; when it cannot be, every
/// operation fails and a decode says why. Main thread only.

#include <cstddef>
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

/// Decodes PNG bytes. False when they are not an image the library reads,
/// with the reason in `why` when given. The header's size is checked before
/// the library sees the bytes, so a huge declared image allocates nothing.
bool decodePng(const uint8_t* bytes, size_t size, RgbaImage& out, std::string* why = nullptr);
/// Reads and decodes the PNG at a virtual path; false when it is missing or
/// cannot be decoded, with the reason in `why` when given (nothing is logged).
bool readPng(const std::string& path, RgbaImage& out, std::string* why = nullptr);
/// Encodes as PNG. False when the library refused.
bool encodePng(const RgbaImage& image, std::vector<uint8_t>& out);
/// Scales to width x height with bilinear filtering. False when refused.
bool scale(RgbaImage& image, int width, int height);

/// Test seam: the blocks the image library holds now (every decode, failed
/// or not, gives back all it took).
size_t libraryBlocksForTests();
/// Test seams: the file name the image library is opened by, which takes
/// effect only before the first image operation of the process.
const char* libraryNameForTests();
void setLibraryNameForTests(const char* name);

}  // namespace imageCodec
