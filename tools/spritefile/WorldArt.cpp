/*
 * Paints small opaque scenes pixel by pixel and packs them as PNG files with matching settings.
 * For each world the picture is built by asking a stateless colour function about every pixel
 * inside a dark frame, and the result then goes through the image codec. Within a scene the first
 * test that matches decides the colour, so shapes tested earlier lie in front of later ones and
 * the sky comes last.
 */
#include "WorldArt.h"

#include "render/ImageCodec.h"

#include <algorithm>
#include <cmath>

namespace spritefile {

namespace {

constexpr int kWidth = 60, kHeight = 40;

struct Rgb {
    float r, g, b;
};

Rgb mix(const Rgb& a, const Rgb& b, float t) {
    return Rgb{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

bool inCircle(float x, float y, float cx, float cy, float r) {
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
}

// The colour of the world's scene at (x, y), pixels from the top left.
Rgb scene(const std::string& world, float x, float y) {
    // Runs from 0 at the top to 1 at the bottom, so the sky mixes stay between their two colours
    // and fit a byte.
    const float f = y / float(kHeight);
    if (world == "jungle") {
        // Green hills under a hazy sky, two palms and a river.
        const float hill = 24.0f + 4.0f * std::sin(x * 0.15f);
        if (inCircle(x, y, 14, 12, 6) || inCircle(x, y, 44, 14, 7)) return Rgb{40, 120, 44};
        // The trunks start inside the crowns, which were tested first: the left one begins at y =
        // 14 but shows only below the crown's edge at 18.
        if ((std::fabs(x - 14) < 1.2f && y > 14 && y < hill) || (std::fabs(x - 44) < 1.2f && y > 16 && y < hill))
            return Rgb{110, 76, 40};
        // The river is a band 4 pixels high that sinks to the right, its middle at y = 31 for x =
        // 10 and at 35 for x = 50.
        if (y > hill) return std::fabs(y - 33.0f - (x - 30.0f) * 0.1f) < 2.0f ? Rgb{90, 150, 200} : Rgb{56, 130, 52};
        return mix(Rgb{170, 215, 170}, Rgb{220, 236, 190}, f);
    }
    if (world == "village") {
        // Red roofs capped with snow on white walls, in the snow: the sample
        // campaign's second world is its ice world.
        for (float hx : {12.0f, 30.0f, 47.0f}) {
            if (std::fabs(x - hx) < 6.0f && y > 22.0f && y < 32.0f) return Rgb{236, 226, 206};
            // The roof's half width grows from 0.2 at y = 14 to 7 at y = 22, one pixel beyond the
            // walls on either side.
            if (y > 14.0f && y <= 22.0f && std::fabs(x - hx) < 7.0f - (22.0f - y) * 0.85f)
                return y < 18.0f ? Rgb{250, 252, 255} : Rgb{176, 48, 40};
        }
        if (y > 30.0f) return Rgb{228, 238, 246};
        return mix(Rgb{150, 190, 235}, Rgb{210, 228, 245}, f);
    }
    if (world == "ice") {
        // White peaks over a frozen sea.
        const float peak = std::min(std::fabs(x - 18.0f) * 1.1f + 8.0f, std::fabs(x - 42.0f) * 0.9f + 12.0f);
        if (y > 32.0f) return Rgb{170, 210, 235};
        // With y pointing down, the smaller of the two slopes is the higher one, so both summits,
        // (18, 8) and (42, 12), stand out and meet in a valley near x = 31.
        if (y > peak) return y < peak + 6.0f ? Rgb{250, 252, 255} : Rgb{190, 205, 225};
        return mix(Rgb{120, 160, 210}, Rgb{200, 225, 245}, f);
    }
    if (world == "lab") {
        // A domed laboratory with a glowing window and a smoking chimney.
        if (inCircle(x, y, 30, 24, 12) && y < 24.0f)
            return inCircle(x, y, 30, 20, 3) ? Rgb{120, 230, 120} : Rgb{150, 156, 170};
        if (std::fabs(x - 30.0f) < 14.0f && y >= 24.0f && y < 34.0f) return Rgb{110, 114, 128};
        if (std::fabs(x - 48.0f) < 2.0f && y > 10.0f && y < 34.0f) return Rgb{70, 76, 88};
        if (inCircle(x, y, 50, 7, 3.5f)) return Rgb{180, 180, 186};
        if (y >= 34.0f) return Rgb{60, 60, 70};
        return mix(Rgb{60, 60, 90}, Rgb{120, 110, 140}, f);
    }
    return mix(Rgb{120, 160, 210}, Rgb{200, 225, 245}, f);
}

}  // namespace

Image worldPicture(const std::string& world) {
    Image image(kWidth, kHeight);
    for (int py = 0; py < kHeight; ++py) {
        for (int px = 0; px < kWidth; ++px) {
            // The frame: the art's dark brown outline, two pixels wide.
            const bool edge = px < 2 || py < 2 || px >= kWidth - 2 || py >= kHeight - 2;
            // Adding 0.5 samples the scene at the pixel's centre.
            const Rgb c = edge ? Rgb{38, 30, 26} : scene(world, float(px) + 0.5f, float(py) + 0.5f);
            image.set(px, py, uint8_t(c.r), uint8_t(c.g), uint8_t(c.b), 255);
        }
    }
    return image;
}

void appendWorldPictureSources(std::vector<std::pair<std::string, std::vector<uint8_t>>>& files) {
    for (const char* world : {"jungle", "village", "ice", "lab"}) {
        const Image image = worldPicture(world);
        RgbaImage rgba;
        rgba.width = image.width;
        rgba.height = image.height;
        rgba.rgba = image.rgba;
        std::vector<uint8_t> bytes;
        imageCodec::encodePng(rgba, bytes);
        const std::string name = std::string("swfSprites/ui/levelSelect/lvlbugWorldImgs/") + world;
        files.emplace_back(name + ".png", bytes);
        // The point is half of kWidth and kHeight written out as text, so it has to change along
        // with them.
        const std::string settings = "<settings>\n    <registrationPoint>30, 20</registrationPoint>\n</settings>\n";
        files.emplace_back(name + ".png.xml", std::vector<uint8_t>(settings.begin(), settings.end()));
    }
}

}  // namespace spritefile
