/*
 * Turns images held in memory into the bytes of a compiled sprite file and saves byte buffers to
 * disk. Encoding runs from the outside in: an optional sub-sprite table, the base record, then the
 * animations, whose frames pass through the same record writer as the base. All of it appends to
 * one byte writer, so the order of the calls is the file layout. Hit masks and mip levels are
 * derived while a record is written, so a caller supplies only the full-size picture.
 */
#include "SpriteFileEncoder.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace spritefile {

void Image::set(int x, int y, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    uint8_t* p = at(x, y);
    p[0] = r;
    p[1] = g;
    p[2] = b;
    p[3] = a;
}

Image Image::filled(int w, int h, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    Image image(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) image.set(x, y, r, g, b, a);
    }
    return image;
}

std::vector<uint8_t> hitMask(const Image& image) { return spriteHitMask(image.rgba.data(), image.width, image.height); }

Image premultiplied(const Image& image) {
    Image out = image;
    premultiplyAlpha(out.rgba);
    return out;
}

std::vector<Image> mipChain(const Image& image) {
    // Premultiplying before the averaging keeps the hidden colour of transparent pixels from
    // bleeding into the smaller levels.
    std::vector<Image> levels{premultiplied(image)};
    while (levels.back().width > 1 || levels.back().height > 1) {
        // This reference points into the vector, so the next level is completed before push_back,
        // which may move the elements.
        const Image& src = levels.back();
        Image next(std::max(1, src.width / 2), std::max(1, src.height / 2));
        for (int y = 0; y < next.height; ++y) {
            for (int x = 0; x < next.width; ++x) {
                for (int c = 0; c < 4; ++c) {
                    unsigned sum = 0, n = 0;
                    for (int dy = 0; dy < 2; ++dy) {
                        for (int dx = 0; dx < 2; ++dx) {
                            // The clamp matters when a side is already 1: the single row or column
                            // is then read twice and n stays 4. With an odd side such as 5, the
                            // next level has 2 columns reading 0 to 3, and the last is left out.
                            const int sx = std::min(src.width - 1, x * 2 + dx);
                            const int sy = std::min(src.height - 1, y * 2 + dy);
                            sum += src.at(sx, sy)[c];
                            ++n;
                        }
                    }
                    next.at(x, y)[c] = uint8_t(sum / n);
                }
            }
        }
        levels.push_back(next);
    }
    return levels;
}

std::vector<float> evenTimes(int n, float frameSeconds) {
    std::vector<float> times;
    // Multiplying instead of adding up keeps rounding errors from accumulating: 3 frames of 0.08
    // give 0.08, 0.16 and 0.24.
    for (int i = 1; i <= n; ++i) times.push_back(float(i) * frameSeconds);
    return times;
}

void writeRecord(SpriteByteWriter& out, const Record& record) {
    writeSpriteRecordHead(out, record.image.width, record.image.height, record.regX, record.regY, record.scale, 0,
                          record.path, record.pack);
    if (!record.pack.empty()) return;
    const std::vector<uint8_t> mask = hitMask(record.image);
    out.i32(int32_t(mask.size()));
    out.bytes(mask.data(), mask.size());
    const std::vector<Image> levels = mipChain(record.image);
    out.i32(int32_t(levels.size()));
    for (const Image& level : levels) {
        out.i32(level.width);
        out.i32(level.height);
        out.bytes(level.rgba.data(), level.rgba.size());
    }
}

void writeAnim(SpriteByteWriter& out, const Anim& anim) {
    out.str(anim.name);
    out.i32(int32_t(anim.frames.size()));
    out.byte(anim.loop ? 1 : 0);
    out.f32(anim.loopDuration);
    out.byte(anim.maintainLast ? 1 : 0);
    for (const Record& frame : anim.frames) writeRecord(out, frame);
    // Order and times carry counts of their own because playback may repeat or skip stored frames.
    out.i32(int32_t(anim.order.size()));
    for (int index : anim.order) out.i32(index);
    out.i32(int32_t(anim.times.size()));
    for (float t : anim.times) out.f32(t);
    out.i32(int32_t(anim.events.size()));
    for (const auto& e : anim.events) {
        out.f32(e.first);
        out.str(e.second);
    }
    out.i32(int32_t(anim.eventTimes.size()));
    for (float t : anim.eventTimes) out.f32(t);
}

std::vector<uint8_t> encode(const File& file) {
    SpriteByteWriter out;
    out.i32(file.hasSubSprites ? 1 : 0);
    if (file.hasSubSprites) {
        // Sorts a copy, as the input is const; equal names keep their given order.
        std::vector<SubImage> subs = file.subSprites;
        std::stable_sort(subs.begin(), subs.end(),
                         [](const SubImage& a, const SubImage& b) { return a.name < b.name; });
        out.i32(int32_t(subs.size()));
        for (const SubImage& s : subs) {
            out.str(s.name);
            out.f32(s.left);
            out.f32(s.top);
            out.f32(s.right);
            out.f32(s.bottom);
        }
    }
    writeRecord(out, file.base);
    // Sorting pointers avoids copying every frame's pixels.
    std::vector<const Anim*> anims;
    for (const Anim& a : file.anims) anims.push_back(&a);
    std::stable_sort(anims.begin(), anims.end(), [](const Anim* a, const Anim* b) { return a->name < b->name; });
    out.i32(int32_t(anims.size()));
    for (const Anim* a : anims) writeAnim(out, *a);
    return out.data;
}

bool saveBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // Closing comes first so that the file is closed even after a short write; buffered data may
    // fail only here.
    return std::fclose(f) == 0 && written;
}

}  // namespace spritefile
