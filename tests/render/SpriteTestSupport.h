#pragma once
// Shared by the sprite tests: compiled sprite files written with the tools'
// writer into a scratch folder mounted under "/assets/t" (sprites) and
// "/assets/spritePack" (packs), a fresh sprite cache per test, and the log
// captured. Loading runs without GL unless a test turns uploads on.

#include "LogCapture.h"
#include "SpriteFileEncoder.h"
#include "fs/FileSystem.h"
#include "fs/FsTestSupport.h"
#include "fs/MountImplFopen.h"
#include "render/Sprite.h"
#include "render/SpriteAnim.h"
#include "render/Texture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class SpriteFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        Texture::setGlUploads(false);
        Sprite::clearCacheForTests();
        m_scratch.write("t/.keep", "");
        m_scratch.write("spritePack/.keep", "");
        fs::mount("/assets/t", new fs::MountImplFopen(m_scratch.at("t")));
        fs::mount("/assets/spritePack", new fs::MountImplFopen(m_scratch.at("spritePack")));
    }
    void TearDown() override {
        Sprite::clearCacheForTests();
        fs::mount("/assets/t", nullptr);
        fs::mount("/assets/spritePack", nullptr);
        Texture::setGlUploads(true);
    }

    /// Writes the bytes as the compiled file of a sprite path ("/t/..." or "/spritePack/...").
    void install(const std::string& spritePath, const std::vector<uint8_t>& bytes) {
        m_scratch.write(spritePath.substr(1), std::string(bytes.begin(), bytes.end()));
    }
    void install(const std::string& spritePath, const spritefile::File& file) {
        install(spritePath, spritefile::encode(file));
    }
    /// The "error" lines logged so far.
    std::vector<std::string> errors() const { return m_log.lines("error"); }

    ScratchFolder m_scratch;
    LogCapture m_log;
};

/// A record of an image, registration point at the origin.
inline spritefile::Record record(const spritefile::Image& image, const std::string& path, float regX = 0,
                                 float regY = 0) {
    spritefile::Record r;
    r.image = image;
    r.path = path;
    r.regX = regX;
    r.regY = regY;
    return r;
}

/// The 3 x 2 image whose alphas are (0, 1, 255 / 255, 0, 0).
inline spritefile::Image maskImage() {
    spritefile::Image image(3, 2);
    const uint8_t alphas[6] = {0, 1, 255, 255, 0, 0};
    for (int i = 0; i < 6; ++i) image.set(i % 3, i / 3, 200, 100, 50, alphas[i]);
    return image;
}

/// A sprite file with one animation of n distinct 4 x 4 frames.
inline spritefile::File animatedFile(const std::string& animName, int frames, std::vector<float> times,
                                     std::vector<int> order = {}) {
    spritefile::File file;
    file.base.image = spritefile::Image::filled(4, 4, 0, 0, 255, 255);
    file.base.path = "/base.png";
    spritefile::Anim anim;
    anim.name = animName;
    for (int i = 0; i < frames; ++i) {
        anim.frames.push_back(record(spritefile::Image::filled(4, 4, uint8_t(i * 40), 0, 0, 255),
                                     "/base_" + animName + "_" + std::to_string(i) + ".png"));
    }
    anim.order = std::move(order);
    anim.times = std::move(times);
    file.anims.push_back(anim);
    return file;
}
