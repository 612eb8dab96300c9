#include "render/ImageCodec.h"

#include "engine/TextLines.h"

#include <IL/il.h>
#include <IL/ilu.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <unordered_set>

namespace {

// The blocks the image library holds, so that a failed decode can give back
// what the library's PNG reader forgets when libpng gives up on a damaged
// file (its table of row pointers, 8 bytes a row).
struct LibraryBlocks {
    std::unordered_set<const void*> live;
    std::vector<const void*>* decoding = nullptr;  ///< blocks allocated by the decode in progress
};

LibraryBlocks& libraryBlocks() {
    static LibraryBlocks blocks;
    return blocks;
}

void* ILAPIENTRY libraryAlloc(const ILsizei size) {
    void* block = std::malloc(size > 0 ? size : 1);
    if (!block) return nullptr;
    LibraryBlocks& blocks = libraryBlocks();
    blocks.live.insert(block);
    if (blocks.decoding) blocks.decoding->push_back(block);
    return block;
}

void ILAPIENTRY libraryFree(const void* CONST_RESTRICT block) {
    if (!block) return;
    libraryBlocks().live.erase(block);
    std::free(const_cast<void*>(block));
}

void initLibrary() {
    static bool done = false;
    if (done) return;
    done = true;
    ilSetMemory(libraryAlloc, libraryFree);
    ilInit();
    iluInit();
}

// Notes the blocks the library allocates between `record` and `stop`;
// `sweep` frees those the library still holds.
class DecodeBlocks {
public:
    DecodeBlocks() = default;
    ~DecodeBlocks() { stop(); }
    DecodeBlocks(const DecodeBlocks&) = delete;
    DecodeBlocks& operator=(const DecodeBlocks&) = delete;
    void record() { libraryBlocks().decoding = &m_blocks; }
    void stop() { libraryBlocks().decoding = nullptr; }
    /// Call once the image is deleted: what is left of the decode, nothing owns.
    void sweep() {
        stop();
        for (const void* block : m_blocks) {
            if (libraryBlocks().live.count(block)) libraryFree(block);
        }
        m_blocks.clear();
    }

private:
    std::vector<const void*> m_blocks;
};

// One library image, bound while it lives.
class BoundImage {
public:
    BoundImage() {
        initLibrary();
        ilGenImages(1, &m_name);
        ilBindImage(m_name);
    }
    ~BoundImage() { ilDeleteImages(1, &m_name); }
    BoundImage(const BoundImage&) = delete;
    BoundImage& operator=(const BoundImage&) = delete;

private:
    ILuint m_name = 0;
};

void reverseRows(RgbaImage& image) {
    const size_t row = size_t(image.width) * 4;
    for (int top = 0, bottom = image.height - 1; top < bottom; ++top, --bottom) {
        std::swap_ranges(image.rgba.begin() + std::ptrdiff_t(row * size_t(top)),
                         image.rgba.begin() + std::ptrdiff_t(row * size_t(top + 1)),
                         image.rgba.begin() + std::ptrdiff_t(row * size_t(bottom)));
    }
}

bool bottomFirst() { return ilGetInteger(IL_IMAGE_ORIGIN) == IL_ORIGIN_LOWER_LEFT; }

// Copies the bound image out as top-first RGBA.
bool copyOut(RgbaImage& out) {
    const int width = ilGetInteger(IL_IMAGE_WIDTH);
    const int height = ilGetInteger(IL_IMAGE_HEIGHT);
    if (width < 1 || height < 1 || width > imageCodec::kMaxSide || height > imageCodec::kMaxSide) return false;
    out.width = width;
    out.height = height;
    out.rgba.assign(size_t(width) * size_t(height) * 4, 0);
    if (ilCopyPixels(0, 0, 0, ILuint(width), ILuint(height), 1, IL_RGBA, IL_UNSIGNED_BYTE, out.rgba.data()) == 0) {
        return false;
    }
    if (bottomFirst()) reverseRows(out);
    return true;
}

// Makes the bound image from top-first RGBA.
bool copyIn(const RgbaImage& image) {
    RgbaImage rows = image;
    if (!ilTexImage(ILuint(image.width), ILuint(image.height), 1, 4, IL_RGBA, IL_UNSIGNED_BYTE, nullptr)) {
        return false;
    }
    if (bottomFirst()) reverseRows(rows);
    ilSetPixels(0, 0, 0, ILuint(image.width), ILuint(image.height), 1, IL_RGBA, IL_UNSIGNED_BYTE, rows.rgba.data());
    return ilGetError() == IL_NO_ERROR;
}

void clearErrors() {
    while (ilGetError() != IL_NO_ERROR) {}
}

uint32_t bigEndian32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

uint32_t crc32Of(const uint8_t* bytes, size_t size) {
    uint32_t crc = 0xffffffffu;
    for (size_t i = 0; i < size; ++i) {
        crc ^= bytes[i];
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Why the bytes cannot be a PNG the codec accepts, judged from the signature,
// the header's size and the chunk structure (every chunk whole with its
// checksum, up to the end chunk); empty when they may be one. The library's
// reader neither stops at the end of the bytes nor gives back what it took
// when libpng gives up, so what it would stumble on is refused here.
std::string pngProblem(const uint8_t* bytes, size_t size) {
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // Signature, chunk length, "IHDR", width, height.
    const size_t kHeaderBytes = 24;
    if (size == 0) return "the file is empty";
    if (size < sizeof kSignature || std::memcmp(bytes, kSignature, sizeof kSignature) != 0) return "not a PNG file";
    if (size < kHeaderBytes || std::memcmp(bytes + 12, "IHDR", 4) != 0) return "a PNG file cut short";
    const uint32_t width = bigEndian32(bytes + 16);
    const uint32_t height = bigEndian32(bytes + 20);
    if (width < 1 || height < 1 || width > uint32_t(imageCodec::kMaxSide) || height > uint32_t(imageCodec::kMaxSide)) {
        return "its header declares " + std::to_string(width) + " x " + std::to_string(height) + " pixels; at most " +
               std::to_string(imageCodec::kMaxSide) + " a side are read";
    }
    size_t at = sizeof kSignature;
    for (;;) {
        // Length, type, data, checksum.
        if (size - at < 12) return "a damaged or cut-short PNG file";
        const size_t length = bigEndian32(bytes + at);
        if (length > size - at - 12) return "a damaged or cut-short PNG file";
        if (crc32Of(bytes + at + 4, length + 4) != bigEndian32(bytes + at + 8 + length)) {
            return "a damaged or cut-short PNG file";
        }
        const bool end = std::memcmp(bytes + at + 4, "IEND", 4) == 0;
        at += length + 12;
        if (end) return "";
    }
}

}  // namespace

namespace imageCodec {

bool decodePng(const uint8_t* bytes, size_t size, RgbaImage& out, std::string* why) {
    std::string problem = size > 0x7fffffff ? "the file is larger than 2 GiB" : pngProblem(bytes, size);
    if (problem.empty()) {
        initLibrary();
        DecodeBlocks decoded;
        bool loaded = false;
        {
            BoundImage image;
            clearErrors();
            // Only the load: making the image may grow the library's own image table.
            decoded.record();
            loaded = ilLoadL(IL_PNG, bytes, ILuint(size));
            decoded.stop();
            loaded = loaded && copyOut(out);
        }
        if (!loaded) {
            decoded.sweep();
            problem = "a damaged or cut-short PNG file";
        }
    }
    if (problem.empty()) return true;
    if (why) *why = problem;
    return false;
}

bool readPng(const std::string& path, RgbaImage& out, std::string* why) {
    std::string bytes;
    if (!readWholeFile(path, bytes)) {
        if (why) *why = "the file cannot be read";
        return false;
    }
    return decodePng(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), out, why);
}

bool encodePng(const RgbaImage& image, std::vector<uint8_t>& out) {
    if (image.width < 1 || image.height < 1) return false;
    BoundImage bound;
    clearErrors();
    if (!copyIn(image)) return false;
    ilEnable(IL_FILE_OVERWRITE);
    // Room for the raw pixels, their row filters and the format's own headers.
    out.assign(size_t(image.width) * size_t(image.height) * 8 + 4096, 0);
    const ILuint written = ilSaveL(IL_PNG, out.data(), ILuint(out.size()));
    if (written == 0) return false;
    out.resize(written);
    return true;
}

bool scale(RgbaImage& image, int width, int height) {
    if (width < 1 || height < 1) return false;
    BoundImage bound;
    clearErrors();
    if (!copyIn(image)) return false;
    iluImageParameter(ILU_FILTER, ILU_BILINEAR);
    if (!iluScale(ILuint(width), ILuint(height), 1)) return false;
    return copyOut(image);
}

size_t libraryBlocksForTests() { return libraryBlocks().live.size(); }

}  // namespace imageCodec
