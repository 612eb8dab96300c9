#pragma once
// Shared by the tests of the auxiliary renderers: a level read from the
// test's own "go" elements (every one made and started), the settings on a
// scratch save folder, hand-made sprites, and a GL frame of 320 x 240 in
// which a world point shows at the same window pixel.

#include "LogCapture.h"
#include "engine/Config.h"
#include "fs/FileSystem.h"
#include "fs/FsTestSupport.h"
#include "fs/MountImplFopen.h"
#include "object/CoPlacement.h"
#include "object/Env.h"
#include "object/EnvDir.h"
#include "object/GameObject.h"
#include "object/TemplDir.h"
#include "render/RenderManager.h"
#include "render/RenderTestSupport.h"
#include "render/Sprite.h"
#include "render/Texture.h"
#include "render/WoGraphical.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace auxtest {

/// Objects with a placement at (x, y) and a render layer, holding `body`.
inline std::string placed(const std::string& name, float x, float y, const std::string& body) {
    return "<go name=\"" + name + "\"><placement><transform><translate>" + std::to_string(x) + ", " +
           std::to_string(y) + "</translate></transform></placement><renderLayer/>" + body + "</go>";
}

struct Level {
    ScratchFolder scratch;
    StrongPtr<TemplDir> templates;
    StrongPtr<Env> env;

    explicit Level(const std::string& gos) {
        fs::resetForTests();
        scratch.write("objects/level.xml", "<gos>" + gos + "</gos>");
        scratch.write("save/.keep", "");
        fs::mount("/objects", new fs::MountImplFopen(scratch.at("objects")));
        fs::mount("/save", new fs::MountImplFopen(scratch.at("save")));
        fs::alias("/config", "/save/config");
        g_config = new Config("/config/config.xml");
        templates = new TemplDir;
        templates->open("/objects/");
        env = new Env(templates.get());
        env->m_rootDir->populate();
    }
    ~Level() {
        env->destroyAllObjects();
        env = nullptr;
        g_config = nullptr;
        fs::resetForTests();
    }
    GameObject* go(const std::string& path) { return env->findGo(path); }
    template <class C>
    C* co(const std::string& path) {
        return go(path)->co<C>();
    }
    WoGraphical* space(const std::string& name = "default") { return WoGraphical::of(*env, name); }
    /// The settings file as it is on disk.
    std::string settingsFile() const { return scratch.read("save/config/config.xml"); }
};

/// A sprite over the whole of a new w x h texture of one RGBA colour; with
/// `upload` false it has no GL name (for tests without GL).
inline StrongPtr<Sprite> solidSprite(int w, int h, uint8_t r, uint8_t g, uint8_t b, uint8_t a, bool upload) {
    StrongPtr<Texture> texture(new Texture());
    texture->m_width = float(w);
    texture->m_height = float(h);
    if (upload) {
        std::vector<uint8_t> bytes;
        for (int i = 0; i < w * h; ++i) bytes.insert(bytes.end(), {r, g, b, a});
        texture->createGlTexture();
        texture->uploadLevel(0, w, h, bytes.data(), 0);
    }
    StrongPtr<Sprite> sprite(new Sprite());
    sprite->m_texture = texture;
    sprite->m_rect[2] = float(w);
    sprite->m_rect[3] = float(h);
    return sprite;
}

/// A frame of the window: 320 x 240, cleared to mid grey, world = window pixels.
class Frame {
public:
    static constexpr int kW = 320, kH = 240;
    Frame() {
        glViewport(0, 0, kW, kH);
        g_renderManager->flush();
        g_renderManager->m_projection = orthoMatrix(0, float(kW), float(kH), 0, -1, 1);
        glClearColor(0.5f, 0.5f, 0.5f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDisable(GL_DEPTH_TEST);
        glEnable(GL_BLEND);
    }
    ~Frame() { g_renderManager->m_projection = Mat4::identity(); }
    /// Draws the space and reads the pixels back.
    void draw(WoGraphical& space) {
        resetDepthBias();
        space.render(false);
        g_renderManager->flush();
        m_pixels.assign(size_t(kW * kH * 4), 0);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadBuffer(GL_BACK);
        glReadPixels(0, 0, kW, kH, GL_RGBA, GL_UNSIGNED_BYTE, m_pixels.data());
    }
    /// RGB of window pixel (x, y), y down.
    std::vector<int> at(int x, int y) const {
        const uint8_t* p = &m_pixels[(size_t(kH - 1 - y) * kW + size_t(x)) * 4];
        return {p[0], p[1], p[2]};
    }
    static bool near(const std::vector<int>& got, const std::vector<int>& want, int tolerance = 4) {
        for (int i = 0; i < 3; ++i) {
            if (std::abs(got[i] - want[i]) > tolerance) return false;
        }
        return true;
    }
    static std::string text(const std::vector<int>& c) {
        return std::to_string(c[0]) + "," + std::to_string(c[1]) + "," + std::to_string(c[2]);
    }

private:
    std::vector<uint8_t> m_pixels;
};

const std::vector<int> kGrey{127, 127, 127};

/// For the components that take part in drawing without a window: the render
/// manager is there to take their commands, and the log is captured.
class AuxRenderTest : public ::testing::Test {
protected:
    void SetUp() override { ensureRenderManager(); }
    LogCapture m_log;
};

}  // namespace auxtest
