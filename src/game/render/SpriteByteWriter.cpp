/*
 * Builds the bytes of a compiled sprite file in memory. The writer only appends to `data`, so the
 * order of calls is the layout of the file; `patchI32` alone goes back, for a value that is known
 * only after later bytes are written. The free functions prepare pixels and write the start of a
 * record through the same writer.
 */
#include "render/SpriteByteWriter.h"

#include <cstring>

void SpriteByteWriter::i32(int32_t v) {
    // Shifting an unsigned copy gives the same bytes on any machine: 258 is stored as 02 01 00 00.
    const uint32_t u = uint32_t(v);
    for (int i = 0; i < 4; ++i) data.push_back(uint8_t(u >> (8 * i)));
}

void SpriteByteWriter::f32(float v) {
    int32_t bits = 0;
    std::memcpy(&bits, &v, 4);
    i32(bits);
}

void SpriteByteWriter::byte(uint8_t v) { data.push_back(v); }

void SpriteByteWriter::str(const std::string& s) {
    i32(int32_t(s.size()));
    bytes(s.data(), s.size());
}

void SpriteByteWriter::bytes(const void* p, size_t n) {
    const uint8_t* b = static_cast<const uint8_t*>(p);
    data.insert(data.end(), b, b + n);
}

// The four bytes from `at` must already be in `data`; nothing here checks or grows it.
void SpriteByteWriter::patchI32(size_t at, int32_t v) {
    const uint32_t u = uint32_t(v);
    for (int i = 0; i < 4; ++i) data[at + size_t(i)] = uint8_t(u >> (8 * i));
}

std::vector<uint8_t> spriteHitMask(const uint8_t* rgba, int width, int height) {
    const size_t pixels = size_t(width) * size_t(height);
    // Rounds up to whole bytes, so 9 pixels take 2. Zero pixels are split off because 0 - 1 would
    // wrap round.
    std::vector<uint8_t> mask(pixels == 0 ? 0 : (pixels - 1) / 8 + 1, 0);
    for (size_t i = 0; i < pixels; ++i) {
        if (rgba[i * 4 + 3] >= 1) mask[i / 8] |= uint8_t(1u << (i % 8));
    }
    return mask;
}

void premultiplyAlpha(std::vector<uint8_t>& rgba) {
    for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
        const unsigned a = rgba[i + 3];
        // Alpha 128 turns 200 into 100. A second run would darken it again to 50, so call this
        // once per image.
        for (size_t c = 0; c < 3; ++c) rgba[i + c] = uint8_t(a * rgba[i + c] / 255);
    }
}

void writeSpriteRecordHead(SpriteByteWriter& out, int width, int height, float regX, float regY, float scale,
                           int compression, const std::string& path, const std::string& pack) {
    out.i32(width);
    out.i32(height);
    out.f32(regX);
    out.f32(regY);
    out.f32(scale);
    out.i32(compression);
    out.str(path);
    out.str(pack);
}
