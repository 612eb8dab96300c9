#include "render/ImageCodec.h"

#include "engine/TextLines.h"
#include "platform/SharedLibrary.h"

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

// The libraries' file names. Only the data build decodes images, so they are
// opened at the first image rather than linked: loading them (and the many
// format libraries behind them) is tens of milliseconds of every start.
const char* g_imageLibraryName = "libIL.so.1";
const char kImageUtilityLibraryName[] = "libILU.so.1";

// The functions the codec calls, found in the libraries once.
struct ImageLibrary {
    decltype(&ilSetMemory) setMemory = nullptr;
    decltype(&ilInit) init = nullptr;
    decltype(&ilGenImages) genImages = nullptr;
    decltype(&ilBindImage) bindImage = nullptr;
    decltype(&ilDeleteImages) deleteImages = nullptr;
    decltype(&ilGetInteger) getInteger = nullptr;
    decltype(&ilCopyPixels) copyPixels = nullptr;
    decltype(&ilTexImage) texImage = nullptr;
    decltype(&ilSetPixels) setPixels = nullptr;
    decltype(&ilGetError) getError = nullptr;
    decltype(&ilLoadL) loadL = nullptr;
    decltype(&ilEnable) enable = nullptr;
    decltype(&ilSaveL) saveL = nullptr;
    decltype(&iluInit) utilityInit = nullptr;
    decltype(&iluImageParameter) utilityImageParameter = nullptr;
    decltype(&iluScale) utilityScale = nullptr;
};

bool openImageLibraries(ImageLibrary& il, std::string& failure) {
    std::string why;
    void* image = platform::openSharedLibrary(g_imageLibraryName, why);
    void* utility = image ? platform::openSharedLibrary(kImageUtilityLibraryName, why) : nullptr;
    if (!image || !utility) {
        failure = std::string("the image library ") + (image ? kImageUtilityLibraryName : g_imageLibraryName) +
                  " cannot be loaded (" + why + ")";
        return false;
    }
    const std::string imageWhat = std::string("the image library ") + g_imageLibraryName;
    const std::string utilityWhat = std::string("the image library ") + kImageUtilityLibraryName;
    auto find = [&](void* library, const std::string& what, const char* symbol, auto& function) {
        return platform::findSharedLibraryFunction(library, what, symbol, function, failure);
    };
    return find(image, imageWhat, "ilSetMemory", il.setMemory) && find(image, imageWhat, "ilInit", il.init) &&
           find(image, imageWhat, "ilGenImages", il.genImages) && find(image, imageWhat, "ilBindImage", il.bindImage) &&
           find(image, imageWhat, "ilDeleteImages", il.deleteImages) &&
           find(image, imageWhat, "ilGetInteger", il.getInteger) &&
           find(image, imageWhat, "ilCopyPixels", il.copyPixels) && find(image, imageWhat, "ilTexImage", il.texImage) &&
           find(image, imageWhat, "ilSetPixels", il.setPixels) && find(image, imageWhat, "ilGetError", il.getError) &&
           find(image, imageWhat, "ilLoadL", il.loadL) && find(image, imageWhat, "ilEnable", il.enable) &&
           find(image, imageWhat, "ilSaveL", il.saveL) && find(utility, utilityWhat, "iluInit", il.utilityInit) &&
           find(utility, utilityWhat, "iluImageParameter", il.utilityImageParameter) &&
           find(utility, utilityWhat, "iluScale", il.utilityScale);
}

// The libraries, opened and set up on the first call; null with `error` set
// when they cannot be (every image operation then fails with that reason).
const ImageLibrary* imageLibrary(std::string& error) {
    static ImageLibrary il;
    static bool tried = false;
    static bool ready = false;
    static std::string failure;
    if (!tried) {
        tried = true;
        ready = openImageLibraries(il, failure);
        if (ready) {
            il.setMemory(libraryAlloc, libraryFree);
            il.init();
            il.utilityInit();
        }
    }
    if (!ready) error = failure;
    return ready ? &il : nullptr;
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
    explicit BoundImage(const ImageLibrary& il) : m_il(il) {
        m_il.genImages(1, &m_name);
        m_il.bindImage(m_name);
    }
    ~BoundImage() { m_il.deleteImages(1, &m_name); }
    BoundImage(const BoundImage&) = delete;
    BoundImage& operator=(const BoundImage&) = delete;

private:
    const ImageLibrary& m_il;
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

bool bottomFirst(const ImageLibrary& il) { return il.getInteger(IL_IMAGE_ORIGIN) == IL_ORIGIN_LOWER_LEFT; }

// Copies the bound image out as top-first RGBA.
bool copyOut(const ImageLibrary& il, RgbaImage& out) {
    const int width = il.getInteger(IL_IMAGE_WIDTH);
    const int height = il.getInteger(IL_IMAGE_HEIGHT);
    if (width < 1 || height < 1 || width > imageCodec::kMaxSide || height > imageCodec::kMaxSide) return false;
    out.width = width;
    out.height = height;
    out.rgba.assign(size_t(width) * size_t(height) * 4, 0);
    if (il.copyPixels(0, 0, 0, ILuint(width), ILuint(height), 1, IL_RGBA, IL_UNSIGNED_BYTE, out.rgba.data()) == 0) {
        return false;
    }
    if (bottomFirst(il)) reverseRows(out);
    return true;
}

// Makes the bound image from top-first RGBA.
bool copyIn(const ImageLibrary& il, const RgbaImage& image) {
    RgbaImage rows = image;
    if (!il.texImage(ILuint(image.width), ILuint(image.height), 1, 4, IL_RGBA, IL_UNSIGNED_BYTE, nullptr)) {
        return false;
    }
    if (bottomFirst(il)) reverseRows(rows);
    il.setPixels(0, 0, 0, ILuint(image.width), ILuint(image.height), 1, IL_RGBA, IL_UNSIGNED_BYTE, rows.rgba.data());
    return il.getError() == IL_NO_ERROR;
}

void clearErrors(const ImageLibrary& il) {
    while (il.getError() != IL_NO_ERROR) {}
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
    const ImageLibrary* il = problem.empty() ? imageLibrary(problem) : nullptr;
    if (il) {
        DecodeBlocks decoded;
        bool loaded = false;
        {
            BoundImage image(*il);
            clearErrors(*il);
            // Only the load: making the image may grow the library's own image table.
            decoded.record();
            loaded = il->loadL(IL_PNG, bytes, ILuint(size));
            decoded.stop();
            loaded = loaded && copyOut(*il, out);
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
    std::string failure;
    const ImageLibrary* il = image.width < 1 || image.height < 1 ? nullptr : imageLibrary(failure);
    if (!il) return false;
    BoundImage bound(*il);
    clearErrors(*il);
    if (!copyIn(*il, image)) return false;
    il->enable(IL_FILE_OVERWRITE);
    // Room for the raw pixels, their row filters and the format's own headers.
    out.assign(size_t(image.width) * size_t(image.height) * 8 + 4096, 0);
    const ILuint written = il->saveL(IL_PNG, out.data(), ILuint(out.size()));
    if (written == 0) return false;
    out.resize(written);
    return true;
}

bool scale(RgbaImage& image, int width, int height) {
    std::string failure;
    const ImageLibrary* il = width < 1 || height < 1 ? nullptr : imageLibrary(failure);
    if (!il) return false;
    BoundImage bound(*il);
    clearErrors(*il);
    if (!copyIn(*il, image)) return false;
    il->utilityImageParameter(ILU_FILTER, ILU_BILINEAR);
    if (!il->utilityScale(ILuint(width), ILuint(height), 1)) return false;
    return copyOut(*il, image);
}

size_t libraryBlocksForTests() { return libraryBlocks().live.size(); }

const char* libraryNameForTests() { return g_imageLibraryName; }

void setLibraryNameForTests(const char* name) { g_imageLibraryName = name; }

}  // namespace imageCodec
