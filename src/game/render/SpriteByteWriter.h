#pragma once
/// `SpriteByteWriter`: appends the values of a compiled sprite file (the
/// format `SpriteFileReader` reads) to a byte buffer, little-endian, with the
/// record header, hit mask and premultiplication that every writer of the
/// format shares: the data build's sprite step and our tools.

#include <cstdint>
#include <string>
#include <vector>

struct SpriteByteWriter {
    void i32(int32_t v);
    void f32(float v);
    void byte(uint8_t v);
    /// An int32 length and the bytes.
    void str(const std::string& s);
    void bytes(const void* p, size_t n);
    /// Overwrites an int32 written earlier at byte offset `at`.
    void patchI32(size_t at, int32_t v);

    std::vector<uint8_t> data;
};

/// The hit mask of top-first RGBA pixels: bit i (pixel y x width + x) set
/// where alpha >= 1, least significant bit first.
std::vector<uint8_t> spriteHitMask(const uint8_t* rgba, int width, int height);
/// Premultiplies in place: each colour becomes floor(alpha x value / 255).
void premultiplyAlpha(std::vector<uint8_t>& rgba);
/// The fields of a sprite record up to its pack name; the hit mask and the
/// levels follow only when the pack is empty.
void writeSpriteRecordHead(SpriteByteWriter& out, int width, int height, float regX, float regY, float scale,
                           int compression, const std::string& path, const std::string& pack);
