/*
 * Draws the sample sprites pixel by pixel from formulas and hands them out in two forms, as source
 * files and as in-memory sprites. sampleSources encodes the drawings as PNG, pairs them with XML
 * settings under their sprite paths, then lets the cutscene and world art append to the same list.
 * propellerSprite builds the propeller directly as a File with the same six spin angles that
 * sampleSources writes out, so a change to one needs the same change in the other. fuzzSeeds
 * leaves the art aside and encodes tiny images that exercise different parts of the format. No
 * state is shared between calls.
 */
#include "SampleArt.h"

#include "CutsceneArt.h"
#include "WorldArt.h"

#include "render/ImageCodec.h"

#include <algorithm>
#include <cmath>

namespace spritefile {

Image propellerImage(float degrees) {
    const int size = 64;
    const float c = (size - 1) / 2.0f;
    const float pi = 3.14159265f;
    Image image(size, size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float dx = float(x) - c, dy = float(y) - c;
            const float r = std::sqrt(dx * dx + dy * dy);
            if (r <= 6.0f) {
                // Steel hub with a lighter rim.
                const uint8_t shade = r > 4.5f ? 150 : 95;
                image.set(x, y, shade, uint8_t(shade + 10), uint8_t(shade + 30), 255);
                continue;
            }
            if (r > 29.0f) continue;
            for (int blade = 0; blade < 3; ++blade) {
                const float a = (degrees + 120.0f * float(blade)) * pi / 180.0f;
                // Turns the pixel's offset into the blade's own frame: along is the distance out
                // on its axis, across the distance to the side. With y pointing down, growing
                // degrees turn the blades clockwise.
                const float along = dx * std::cos(a) + dy * std::sin(a);
                const float across = -dx * std::sin(a) + dy * std::cos(a);
                // Widest a third of the way out, narrowing to a rounded tip.
                const float t = along / 29.0f;
                // Half the blade's width: 2 pixels at the axis, 6.5 at along = 14.5 (t = 0.5), and
                // 2 again at 29. The clamp on t keeps the sine from going negative.
                const float half = 2.0f + 4.5f * std::sin(pi * std::min(1.0f, std::max(0.0f, t)));
                // Without the test on along, a blade would also appear mirrored on the far side of
                // the hub, since across is just as small there.
                if (along <= 0 || std::fabs(across) > half) continue;
                if (r > 24.0f) {
                    image.set(x, y, 200, 40, 30, 255);  // painted tip
                } else {
                    const bool edge = std::fabs(across) > half - 1.2f;
                    image.set(x, y, edge ? 120 : 170, edge ? 75 : 110, edge ? 35 : 55, 255);
                }
                break;
            }
        }
    }
    return image;
}

// Builds a still base picture and a looping "spin" animation. The frames stand at 0, 20, 40, 60,
// 80 and 100 degrees; one at 120 would repeat the first and make the loop stutter.
File propellerSprite() {
    File file;
    file.base.image = propellerImage(0);
    file.base.regX = 32;
    file.base.regY = 32;
    file.base.path = "/sprites/propeller.png";
    Anim spin;
    spin.name = "spin";
    spin.loop = true;
    // Three blades: a turn of 120 degrees looks like a whole turn.
    const int frames = 6;
    for (int i = 0; i < frames; ++i) {
        Record frame;
        frame.image = propellerImage(120.0f * float(i) / float(frames));
        frame.regX = 32;
        frame.regY = 32;
        frame.path = "/sprites/propeller_spin_" + std::to_string(i) + ".png";
        spin.frames.push_back(frame);
    }
    // 0.08 seconds a frame is the 12.5 frames a second that sampleSources writes in the spin's
    // settings.
    spin.times = evenTimes(frames, 0.08f);
    file.anims.push_back(spin);
    return file;
}

// White throughout, with the shape held in alpha alone.
Image smokeImage() {
    const int size = 32;
    const float c = (size - 1) / 2.0f;
    Image image(size, size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float dx = float(x) - c, dy = float(y) - c;
            const float r = std::sqrt(dx * dx + dy * dy) / (size / 2.0f);
            if (r >= 1.0f) continue;
            // Smooth fall-off, with a faint ripple so the puff does not look machined.
            const float ripple = 0.08f * std::sin(float(x) * 0.9f) * std::sin(float(y) * 1.3f);
            // The ripple is weighted by 1 - r so that it dies out at the rim and leaves no visible
            // edge. Halfway out, at r = 0.5, the fall-off is 0.75 * 0.75 = 0.5625, an alpha of
            // about 143 before the ripple moves it. The clamp keeps the later conversion to
            // uint8_t in range.
            const float a = std::min(1.0f, std::max(0.0f, (1.0f - r * r) * (1.0f - r * r) + ripple * (1.0f - r)));
            image.set(x, y, 255, 255, 255, uint8_t(a * 255.0f));
        }
    }
    return image;
}

// Picks one flat or graded colour per pixel, grass before stones before earth, and leaves no pixel
// unset.
Image groundTileImage() {
    // The SWF tile is drawn in twips, 800 across, at 0.05 pixels per twip:
    // each pixel samples the art at its centre.
    const int size = 40;
    Image image(size, size);
    auto inCircle = [](float x, float y, float cx, float cy, float r) {
        return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
    };
    for (int py = 0; py < size; ++py) {
        for (int px = 0; px < size; ++px) {
            // One pixel spans 20 twips and the origin is the tile's middle, so px = 0 samples x =
            // -390 and px = 39 samples x = 390.
            const float x = (float(px) + 0.5f) * 20.0f - 400.0f, y = (float(py) + 0.5f) * 20.0f - 400.0f;
            // Four tufts hang from the grass strip, each a quadratic bump 200 twips wide.
            const float t = std::fmod(400.0f - x, 200.0f) / 200.0f;
            // The strip ends at y = -300, which fills rows 0 to 4. A tuft adds at most 180 * 0.25
            // = 45 at its middle, so it reaches down to row 6, whose centre is at -270. 400 - x
            // stays positive, so fmod gives t from 0 up to 1.
            if (y < -300.0f + 180.0f * t * (1.0f - t)) {
                image.set(px, py, 92, 164, 58, 255);
            } else if (inCircle(x, y, -200, 60, 70) || inCircle(x, y, 180, 230, 90) || inCircle(x, y, 250, -60, 45)) {
                image.set(px, py, 116, 84, 56, 255);
            } else {
                const float f = (y + 400.0f) / 800.0f;  // the earth darkens downwards
                image.set(px, py, uint8_t(150.0f - 58.0f * f), uint8_t(108.0f - 46.0f * f), uint8_t(64.0f - 28.0f * f),
                          255);
            }
        }
    }
    return image;
}

// The outline replaces the top and bottom rows, so the shading shows in rows 1 to 4, where light
// falls from 0.98 to 0.62.
Image ropeImage() {
    // Two strands twisted round each other: bands slanting across the rope,
    // lit along its top, in the rope tone of the SWF art's palette.
    const int length = 64, thick = 6;
    Image image(length, thick);
    for (int y = 0; y < thick; ++y) {
        for (int x = 0; x < length; ++x) {
            // Two dark pixels in every six; adding y shifts the band one pixel left on each row,
            // which gives the slant.
            const bool dark = (x + y) % 6 < 2;
            const float light = 1.1f - 0.12f * float(y);
            const float r = dark ? 96.0f : 176.0f * light, g = dark ? 72.0f : 140.0f * light, b = dark ? 44.0f : 92.0f;
            const bool edge = y == 0 || y == thick - 1;
            image.set(x, y, uint8_t(std::min(255.0f, edge ? 38.0f : r)), uint8_t(std::min(255.0f, edge ? 30.0f : g)),
                      uint8_t(std::min(255.0f, edge ? 26.0f : b)), 255);
        }
    }
    return image;
}

// A red beam, opaque in the middle and fading to nothing at rows 0 and 7, where d is 1.
Image beamImage() {
    const int length = 64, thick = 8;
    const float c = (thick - 1) / 2.0f;
    Image image(length, thick);
    for (int y = 0; y < thick; ++y) {
        // 0 at the core, 1 at the edges; a faint ripple along the beam.
        const float d = std::fabs(float(y) - c) / c;
        for (int x = 0; x < length; ++x) {
            // The ripple repeats every 16 pixels, so four whole waves fit the 64 and the strip's
            // ends meet when it is repeated. It scales alpha between 0.8 and 1.
            const float ripple = 0.9f + 0.1f * std::cos(float(x) * 3.14159265f / 8.0f);
            // Reaches 0 at d = 0.4, so just rows 3 and 4 (d = 1/7) are lightened, to about 0.64;
            // rows 2 and 5 already have d = 3/7.
            const float core = std::max(0.0f, 1.0f - 2.5f * d);
            const float alpha = std::max(0.0f, 1.0f - d * d) * ripple;
            image.set(x, y, 255, uint8_t(60 + 190 * core), uint8_t(40 + 200 * core), uint8_t(255 * alpha));
        }
    }
    return image;
}

// Finds the bolt's height in each column, then colours the column by distance from it: a white
// core inside a blue glow.
Image lightningImage() {
    const int length = 64, thick = 16;
    Image image(length, thick);
    // The bolt's centre line: straight runs between kinks, back at the middle
    // at both ends so that the strip tiles.
    const float kinks[] = {7.5f, 3.0f, 11.0f, 5.0f, 12.5f, 7.5f};
    const int runs = int(sizeof kinks / sizeof kinks[0]) - 1;
    for (int x = 0; x < length; ++x) {
        // Position counted in runs. For x = 32 it is 2.5, so i = 2 and the centre lies halfway
        // from 11 to 5, at 8. x ends at 63, so at stays below 5 and kinks[i + 1] stays within the
        // array.
        const float at = float(x) / float(length) * float(runs);
        const int i = std::min(runs - 1, int(at));
        const float centre = kinks[i] + (kinks[i + 1] - kinks[i]) * (at - float(i));
        for (int y = 0; y < thick; ++y) {
            const float d = std::fabs(float(y) - centre);
            if (d < 1.2f) {
                image.set(x, y, 255, 255, 255, 255);
            } else {
                // Drops from 1 at the core's edge to 0 at d = 6.2; squaring it below makes the
                // glow fade faster.
                const float glow = std::max(0.0f, 1.0f - (d - 1.2f) / 5.0f);
                image.set(x, y, 150, 190, 255, uint8_t(220 * glow * glow));
            }
        }
    }
    return image;
}

// Every column is the same, so stretching the strip lengthwise does not distort it.
Image rotateLineImage() {
    // The strip from a turn's pivot to the pointer: a brass band lit along
    // its top, edged in the outline colour. The strip stretches it whole.
    const int length = 16, thick = 4;
    Image image(length, thick);
    const uint8_t band[thick][3] = {{38, 30, 26}, {250, 220, 120}, {150, 104, 30}, {38, 30, 26}};
    for (int y = 0; y < thick; ++y) {
        for (int x = 0; x < length; ++x) image.set(x, y, band[y][0], band[y][1], band[y][2], 255);
    }
    return image;
}

// Fills the arrow's shape, then outlines it by testing the same shape grown by 1.5 pixels. The tip
// sits at (2, 2), which leaves room for the outline and must match the registration point in
// sampleSources.
Image cursorImage() {
    const int size = 32;
    Image image(size, size);
    // The arrow: a triangle from the tip down and to the right, with a tail.
    auto inside = [](float x, float y, float grow) {
        const bool head =
            y >= 2.0f - grow && x >= 2.0f - grow && x - 2.0f <= (y - 2.0f) * 0.62f + grow && y <= 24.0f + grow;
        const float t = (x - 2.0f) * 0.5f - (y - 2.0f) * 0.866f;  // across the tail's axis
        const float along = (x - 2.0f) * 0.866f + (y - 2.0f) * 0.5f;
        // The tail is a bar 5 pixels wide sloping 30 degrees below the horizontal. Its axis is set
        // 6 pixels off the line through the tip, and it starts 12 pixels along, where it meets the
        // head.
        const bool tail = std::fabs(t + 6.0f) <= 2.5f + grow && along >= 12.0f && along <= 27.0f + grow;
        return head || tail;
    };
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float px = float(x) + 0.5f, py = float(y) + 0.5f;
            if (inside(px, py, 0.0f)) {
                const uint8_t shade = uint8_t(230 - 3 * y);
                image.set(x, y, shade, uint8_t(shade * 0.8f), 60, 255);
            } else if (inside(px, py, 1.5f)) {
                image.set(x, y, 30, 24, 16, 255);
            }
        }
    }
    return image;
}

// Returns path and content pairs. A still picture's settings take its full name plus ".xml", while
// the numbered spin frames share one propeller_spin.xml. Registration points are written as
// literal text, mostly half the picture's size, so they must be edited by hand when a size
// changes.
std::vector<std::pair<std::string, std::vector<uint8_t>>> sampleSources() {
    auto png = [](const Image& image) {
        RgbaImage rgba;
        rgba.width = image.width;
        rgba.height = image.height;
        rgba.rgba = image.rgba;
        std::vector<uint8_t> bytes;
        imageCodec::encodePng(rgba, bytes);
        return bytes;
    };
    auto text = [](const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); };
    std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
    files.emplace_back("sprites/propeller.png", png(propellerImage(0)));
    files.emplace_back("sprites/propeller.png.xml",
                       text("<settings>\n    <registrationPoint>32, 32</registrationPoint>\n</settings>\n"));
    // Three blades: a turn of 120 degrees looks like a whole turn.
    const int frames = 6;
    for (int i = 0; i < frames; ++i) {
        files.emplace_back("sprites/propeller_spin_" + std::to_string(i) + ".png",
                           png(propellerImage(120.0f * float(i) / float(frames))));
    }
    files.emplace_back("sprites/propeller_spin.xml",
                       text("<settings>\n    <frameRate>12.5</frameRate>\n    <loop>true</loop>\n"
                            "    <registrationPoint>32, 32</registrationPoint>\n</settings>\n"));
    files.emplace_back("sprites/smoke.png", png(smokeImage()));
    files.emplace_back("sprites/smoke.png.xml",
                       text("<settings>\n    <registrationPoint>16, 16</registrationPoint>\n</settings>\n"));
    files.emplace_back("sprites/rope.png", png(ropeImage()));
    files.emplace_back("sprites/rope.png.xml",
                       text("<settings>\n    <registrationPoint>32, 3</registrationPoint>\n</settings>\n"));
    files.emplace_back("sprites/beam.png", png(beamImage()));
    files.emplace_back("sprites/beam.png.xml",
                       text("<settings>\n    <registrationPoint>32, 4</registrationPoint>\n</settings>\n"));
    files.emplace_back("sprites/lightning.png", png(lightningImage()));
    files.emplace_back("sprites/lightning.png.xml",
                       text("<settings>\n    <registrationPoint>32, 8</registrationPoint>\n</settings>\n"));
    files.emplace_back("sprites/rotateLine.png", png(rotateLineImage()));
    files.emplace_back("sprites/rotateLine.png.xml",
                       text("<settings>\n    <registrationPoint>8, 2</registrationPoint>\n</settings>\n"));
    files.emplace_back("sprites/cursor.png", png(cursorImage()));
    files.emplace_back("sprites/cursor.png.xml",
                       text("<settings>\n    <registrationPoint>2, 2</registrationPoint>\n</settings>\n"));
    // Objects showing the SWF sprite /ground/tile show this bitmap instead.
    files.emplace_back("swfSprites/ground/tile.png", png(groundTileImage()));
    files.emplace_back("swfSprites/ground/tile.png.xml",
                       text("<settings>\n    <registrationPoint>20, 20</registrationPoint>\n</settings>\n"));
    appendCutsceneSources(files);
    appendWorldPictureSources(files);
    return files;
}

// Returns named, encoded sprite files, each stressing something different: alpha values, animation
// data, packs, and input that stops midway.
std::vector<std::pair<std::string, std::vector<uint8_t>>> fuzzSeeds() {
    std::vector<std::pair<std::string, std::vector<uint8_t>>> seeds;

    File plain;
    plain.base.image = Image(3, 2);
    const uint8_t alphas[6] = {0, 1, 255, 255, 0, 0};
    for (int i = 0; i < 6; ++i) plain.base.image.set(i % 3, i / 3, 255, 255, 255, alphas[i]);
    plain.base.path = "/plain.png";
    seeds.emplace_back("plain", encode(plain));

    File anim;
    anim.base.image = Image::filled(4, 4, 0, 0, 255, 255);
    anim.base.path = "/anim.png";
    Anim walk;
    walk.name = "walk";
    for (int i = 0; i < 2; ++i) {
        Record frame;
        frame.image = Image::filled(4, 4, uint8_t(100 * i), 200, 0, uint8_t(255 - 100 * i));
        frame.path = "/anim_walk_" + std::to_string(i) + ".png";
        walk.frames.push_back(frame);
    }
    // Four steps over two frames, so frames repeat and order is longer than the frame list. times
    // has one entry per step, and loopDuration is their sum: 0.1 + 0.2 + 0.3 + 0.4 = 1.
    walk.order = {0, 1, 1, 0};
    walk.times = {0.1f, 0.2f, 0.3f, 0.4f};
    walk.loopDuration = 1.0f;
    walk.events = {{1.0f, "step"}};
    walk.eventTimes = {0.04f};
    anim.anims.push_back(walk);
    seeds.emplace_back("anim", encode(anim));

    // The fuzzer loads its input as the pack "p"; a frame in that pack names the file being loaded.
    File pack;
    pack.hasSubSprites = true;
    pack.subSprites = {{"/a.png", 0, 0, 2, 2}, {"/b.png", 2, 2, 4, 4}};
    pack.base.image = Image::filled(4, 4, 255, 0, 255, 255);
    pack.base.path = "/spritePack/p/pack.png";
    Anim packed;
    packed.name = "packed";
    Record inPack;
    inPack.image = Image(2, 2);
    // Path and pack tie this frame to the first sub-sprite above, "/a.png" in pack "p".
    inPack.path = "/a.png";
    inPack.pack = "p";
    packed.frames.push_back(inPack);
    packed.times = {0.04f};
    pack.anims.push_back(packed);
    seeds.emplace_back("pack", encode(pack));

    std::vector<uint8_t> cut = encode(anim);
    cut.resize(cut.size() / 2);
    seeds.emplace_back("truncated", cut);
    return seeds;
}

}  // namespace spritefile
