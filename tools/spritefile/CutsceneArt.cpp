#include "CutsceneArt.h"

#include "render/ImageCodec.h"

#include <algorithm>
#include <cmath>

namespace spritefile {

namespace {

// The scenes are laid out on a 480 x 270 canvas and drawn at twice that,
// each pixel the mean of 4 x 4 samples, so that their edges stay smooth
// where the screens show them large.
const int kWidth = 480, kHeight = 270;
const int kDrawScale = 2;
const int kSamples = 4;

struct Rgb {
    float r, g, b;
};

Rgb mix(Rgb a, Rgb b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

struct Scene {
    Rgb skyTop, skyBottom;  // the sky's gradient
    Rgb ground;             // hills or sea
    float horizon;          // y of the hills' middle
    float sunX, sunY;       // a sun or moon
    Rgb sun;
    float shipX, shipY, shipScale;  // one airship, or none when shipScale is 0
    float ship2X, ship2Y;           // a pursuer when not negative
    bool harbour = false;           // the town on its hill over the sea, the ship at its pier
};

Scene sceneOf(const std::string& name) {
    if (name == "harbour")  // at dawn: the sun just over the sea
        return {{70, 90, 160}, {250, 190, 140}, {60, 100, 60}, 170, 390, 196, {255, 225, 160}, 300, 128, 0.9f, -1, 0,
                true};
    if (name == "launch")
        return {{60, 110, 190}, {180, 210, 235}, {70, 110, 70}, 220, 90, 60, {255, 250, 220}, 260, 110, 1.3f, -1, 0};
    if (name == "pursuit")
        return {{40, 40, 80}, {200, 110, 80}, {40, 50, 50}, 230, 400, 200, {255, 190, 120}, 300, 100, 1.0f, 120, 140};
    if (name == "skyline")
        return {{30, 60, 120}, {240, 170, 110}, {50, 70, 60}, 210, 120, 190, {255, 220, 150}, 330, 120, 1.1f, -1, 0};
    return {{90, 140, 200}, {200, 220, 240}, {60, 100, 60}, 230, 60, 40, {255, 255, 230}, 0, 0, 0, -1, 0};
}

// An airship: a cream balloon over a brown hull, facing right.
bool shipAt(float x, float y, float cx, float cy, float s, Rgb& out) {
    const float bx = (x - cx) / (60 * s), by = (y - cy) / (24 * s);
    if (bx * bx + by * by <= 1) {
        out = (y - cy) < 0 ? Rgb{240, 228, 200} : Rgb{205, 190, 160};
        return true;
    }
    const float hy = y - (cy + 36 * s);
    if (hy >= -8 * s && hy <= 8 * s && std::fabs(x - cx) <= 40 * s - (hy + 8 * s) * 0.8f) {
        out = {130, 80, 40};
        return true;
    }
    // The ropes from balloon to hull.
    if (std::fabs(x - (cx - 25 * s)) < 1 && y > cy + 20 * s && y < cy + 30 * s) {
        out = {60, 40, 30};
        return true;
    }
    return false;
}

// The harbour's sea level, where its land starts falling to the sea, and its pier.
const float kSeaLevel = 205, kShore = 190;
const float kPierStart = 210, kPierTop = 196, kPierEnd = 330;

// The top of the land at x: rolling hills, two sines; the harbour's land falls
// into the sea beyond its shore.
float hillAt(const Scene& sc, float x) {
    float hill = sc.horizon - 14 * std::sin(x / 60.0f) - 8 * std::sin(x / 23.0f + 1.0f);
    if (sc.harbour && x > kShore) hill += (x - kShore) * 1.2f;
    return hill;
}

// The harbour town's houses on the hill: a wall under a red roof each, set
// level into the slope.
bool houseAt(const Scene& sc, float x, float y, Rgb& out) {
    const float houses[] = {35, 80, 125, 165};
    for (float hx : houses) {
        const float dx = x - hx, base = hillAt(sc, hx) + 6;
        if (std::fabs(dx) <= 13 && y >= base - 18 && y <= base) {
            out = {225, 205, 170};
            return true;
        }
        if (y < base - 18 && y >= base - 30 && std::fabs(dx) <= 16 - (base - 18 - y) * 1.3f) {
            out = {170, 60, 45};
            return true;
        }
    }
    return false;
}

// The sea, the pier and the town; false where the harbour leaves the scene as it is.
bool harbourAt(const Scene& sc, float x, float y, float hill, Rgb& out) {
    // The pier: planks on posts, from the coast out under the ship.
    if (x >= kPierStart && x <= kPierEnd && y >= kPierTop && y <= kPierTop + 4) {
        out = {100, 65, 40};
        return true;
    }
    if (x >= kPierStart + 20 && x <= kPierEnd && std::fmod(x - kPierStart - 20, 25.0f) < 3 && y > kPierTop &&
        y <= kSeaLevel + 10) {
        out = {80, 50, 30};
        return true;
    }
    if (y < hill && houseAt(sc, x, y, out)) return true;
    // The sea covers what land lies below its level.
    if (y > kSeaLevel && hill > kSeaLevel) {
        // It darkens with depth; the low sun lays a broken path of light on it.
        Rgb sea = mix(Rgb{90, 110, 150}, Rgb{25, 40, 70}, std::min(1.0f, (y - kSeaLevel) / 70.0f));
        const float path = std::fabs(x - sc.sunX) - (y - kSeaLevel) * 0.6f;
        if (path < 18 && std::fmod(y, 6.0f) < 2) sea = mix(sea, sc.sun, 0.45f);
        out = sea;
        return true;
    }
    return false;
}

// The scene's colour at a point of its canvas.
Rgb sceneColour(const Scene& sc, float x, float y) {
    Rgb c = mix(sc.skyTop, sc.skyBottom, y / kHeight);
    const float dx = x - sc.sunX, dy = y - sc.sunY;
    if (dx * dx + dy * dy < 24 * 24) c = sc.sun;
    const float hill = hillAt(sc, x);
    Rgb harbour;
    if (sc.harbour && harbourAt(sc, x, y, hill, harbour)) {
        c = harbour;
    } else if (y > hill) {
        c = mix(sc.ground, Rgb{20, 30, 25}, std::min(1.0f, (y - hill) / 120.0f));
    }
    Rgb ship;
    if (sc.shipScale > 0 && shipAt(x, y, sc.shipX, sc.shipY, sc.shipScale, ship)) c = ship;
    if (sc.ship2X >= 0 && shipAt(x, y, sc.ship2X, sc.ship2Y, 0.7f, ship)) c = mix(ship, Rgb{90, 30, 30}, 0.5f);
    return c;
}

}  // namespace

Image cutscenePicture(const std::string& name) {
    const Scene sc = sceneOf(name);
    Image image(kWidth * kDrawScale, kHeight * kDrawScale);
    const float step = 1.0f / float(kDrawScale * kSamples);
    for (int py = 0; py < image.height; ++py) {
        for (int px = 0; px < image.width; ++px) {
            Rgb sum{0, 0, 0};
            for (int sy = 0; sy < kSamples; ++sy) {
                for (int sx = 0; sx < kSamples; ++sx) {
                    const float x = float(px) / kDrawScale + (float(sx) + 0.5f) * step;
                    const float y = float(py) / kDrawScale + (float(sy) + 0.5f) * step;
                    const Rgb c = sceneColour(sc, x, y);
                    sum = {sum.r + c.r, sum.g + c.g, sum.b + c.b};
                }
            }
            const float n = float(kSamples * kSamples);
            image.set(px, py, uint8_t(std::lround(sum.r / n)), uint8_t(std::lround(sum.g / n)),
                      uint8_t(std::lround(sum.b / n)), 255);
        }
    }
    return image;
}

void appendCutsceneSources(std::vector<std::pair<std::string, std::vector<uint8_t>>>& files) {
    const std::string settings = "<settings>\n    <registrationPoint>" + std::to_string(kWidth * kDrawScale / 2) +
                                 ", " + std::to_string(kHeight * kDrawScale / 2) +
                                 "</registrationPoint>\n</settings>\n";
    for (const char* name : {"harbour", "launch", "pursuit", "skyline"}) {
        const Image image = cutscenePicture(name);
        RgbaImage rgba;
        rgba.width = image.width;
        rgba.height = image.height;
        rgba.rgba = image.rgba;
        std::vector<uint8_t> png;
        imageCodec::encodePng(rgba, png);
        const std::string path = std::string("sprites/cutscenes/") + name + ".png";
        files.emplace_back(path, png);
        files.emplace_back(path + ".xml", std::vector<uint8_t>(settings.begin(), settings.end()));
    }
}

}  // namespace spritefile
