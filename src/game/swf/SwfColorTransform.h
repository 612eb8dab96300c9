#pragma once
/// A colour transform of a placed character: multiply terms in 8.8 fixed point
/// (256 = 1.0) and add terms, each red, green, blue, alpha. Colours it works
/// on are packed RGBA with red in the lowest byte.

#include <algorithm>
#include <cstdint>

struct SwfColorTransform {
    int multRed = 256, multGreen = 256, multBlue = 256, multAlpha = 256;
    int addRed = 0, addGreen = 0, addBlue = 0, addAlpha = 0;
};

/// Packs four channels (each 0 to 255) with red in the lowest byte.
inline uint32_t packSwfColor(int r, int g, int b, int a) {
    return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16 | uint32_t(a) << 24;
}

/// Each channel c becomes c x mult / 256 + add in integers (truncating),
/// clamped to 0..255.
inline uint32_t applyColorTransform(const SwfColorTransform& x, uint32_t color) {
    const int mult[4] = {x.multRed, x.multGreen, x.multBlue, x.multAlpha};
    const int add[4] = {x.addRed, x.addGreen, x.addBlue, x.addAlpha};
    int out[4];
    for (int i = 0; i < 4; ++i) {
        const long long c = (color >> (8 * i)) & 0xFF;
        out[i] = int(std::clamp(c * mult[i] / 256 + add[i], 0LL, 255LL));
    }
    return packSwfColor(out[0], out[1], out[2], out[3]);
}

/// Red, green and blue each times alpha / 255 (truncating); alpha stays.
inline uint32_t premultiplyColor(uint32_t color) {
    const int a = int(color >> 24);
    const int r = int(color & 0xFF) * a / 255;
    const int g = int((color >> 8) & 0xFF) * a / 255;
    const int b = int((color >> 16) & 0xFF) * a / 255;
    return packSwfColor(r, g, b, a);
}
