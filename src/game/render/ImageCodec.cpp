#include "render/ImageCodec.h"

#include "engine/TextLines.h"

#include <IL/il.h>
#include <IL/ilu.h>

#include <algorithm>
#include <cstring>

namespace {

void initLibrary() {
    static bool done = false;
    if (done) return;
    done = true;
    ilInit();
    iluInit();
}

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

}  // namespace

namespace imageCodec {

bool decodePng(const uint8_t* bytes, size_t size, RgbaImage& out) {
    if (size == 0 || size > 0x7fffffff) return false;
    BoundImage image;
    clearErrors();
    if (!ilLoadL(IL_PNG, bytes, ILuint(size))) return false;
    return copyOut(out);
}

bool readPng(const std::string& path, RgbaImage& out) {
    std::string bytes;
    if (!readWholeFile(path, bytes) || bytes.empty()) return false;
    return decodePng(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), out);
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

}  // namespace imageCodec
