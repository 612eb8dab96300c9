/*
 * Builds small scenes for render tests and reads back what they drew. An object gets its placement
 * and layer first, then a quad that registers a draw callback with a graphical space. When that
 * callback runs, it appends four vertices and six indices to the batch of the global render
 * manager. Pixel tests need the GL window opened before any of this, and must read the frame after
 * the batch is flushed but before the buffers are swapped.
 */
#include "RenderTestSupport.h"

#include "fs/FileSystem.h"
#include "fs/MountImplFopen.h"
#include "platform/Window.h"
#include "render/RenderManager.h"
#include "render/Vbo.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

void ensureRenderManager() {
    if (!g_renderManager) RenderManager::create();
}

// The name counts only when there is a parent, since it is registered there; for a root it is
// ignored.
StrongPtr<GameObject> makeLayered(GameObject* parent, float layer, const Vec2& pos, const std::string& name) {
    StrongPtr<GameObject> o(new GameObject());
    if (parent) {
        o->setParent(parent);
        parent->addChild(o.get());
        if (!name.empty()) parent->nameChild(name, o.get());
    }
    StrongPtr<CoPlacement> placement(new CoPlacement());
    placement->setTransform(Mat3::translation(pos));
    o->setComponent(CoPlacement::typeName(), placement.get());
    StrongPtr<CoRenderLayer> renderLayer(new CoRenderLayer());
    renderLayer->setLayer(layer);
    o->setComponent(CoRenderLayer::typeName(), renderLayer.get());
    return o;
}

// The object must already have its placement, because the bounds are worked out here, once, from
// its stored position. A quad at (900, 540) with half size (200, 200) gets the bounds 700, 340,
// 1100, 740. Moving, turning or scaling the object later does not update them.
CoTestQuad* CoTestQuad::attach(GameObject* object, WoGraphical* space, const Vec2& halfSize, const Vec4& color) {
    StrongPtr<CoTestQuad> quad(new CoTestQuad(halfSize, color));
    object->setComponent("testQuad", quad.get());
    Renderable& r = quad->m_renderable;
    r.m_owner = object;
    const Vec2 p = object->co<CoPlacement>()->getStoredTransform().getPosition();
    r.m_bounds[0] = p.x() - halfSize.x();
    r.m_bounds[1] = p.y() - halfSize.y();
    r.m_bounds[2] = p.x() + halfSize.x();
    r.m_bounds[3] = p.y() + halfSize.y();
    r.m_hasBounds = true;
    // The callback is stored inside the quad itself, so capturing a StrongPtr would make the quad
    // keep itself alive.
    CoTestQuad* raw = quad.get();
    r.m_draw = [raw] { raw->draw(); };
    space->addRenderable(&r);
    return raw;
}

void CoTestQuad::draw() {
    // The hook runs before the early return, so a test that only records the order needs no render
    // manager here.
    if (m_onDraw) m_onDraw(*this);
    if (!m_writeVertices) return;
    RenderManager& rm = *g_renderManager;
    RenderCommand* cmd = rm.getCommand(rm.m_whiteTexture, false, m_additive);
    const int base = rm.addVertices(cmd, 4);
    // A negative base means the batch gave no vertices; leaving now keeps the command's count in
    // step with the indices pushed.
    if (base < 0) return;
    const Mat4 f = rm.drawTransform(getOwner()->co<CoPlacement>()->getTransform(), m_renderable.m_drawDepth);
    const float xs[4] = {-m_halfSize.x(), m_halfSize.x(), m_halfSize.x(), -m_halfSize.x()};
    const float ys[4] = {-m_halfSize.y(), -m_halfSize.y(), m_halfSize.y(), m_halfSize.y()};
    MainVertex* v = rm.vbo()->vertices() + base;
    for (int i = 0; i < 4; ++i) {
        const Vec4 p = f * Vec4(xs[i], ys[i], 0, 1);
        v[i].x = p.x();
        v[i].y = p.y();
        v[i].z = p.z();
        packColor(m_color, v[i].colorScale);
        packColor(Vec4(0, 0, 0, 0), v[i].colorAdd);
        // All four corners sample the same texel centre, so the colour stays flat across the
        // rectangle.
        v[i].u = v[i].v = 0.5f;
    }
    // Corners are numbered from this quad's first vertex: with base 8 the indices become 8, 9, 10,
    // 8, 10, 11. The command counts indices, hence 6 and not 4.
    const uint16_t quad[6] = {0, 1, 2, 0, 2, 3};
    for (uint16_t i : quad) rm.indices()->m_indices.push_back(uint16_t(base + i));
    cmd->count += 6;
}

bool openGlWindow(int width, int height) {
    static bool opened = false;
    // The flag is set only after every step has succeeded, so a call after a failure tries the
    // whole setup again.
    if (!opened) {
        // The software rasteriser would otherwise take every core from the tests running beside us.
        setenv("LP_NUM_THREADS", "1", 0);
        std::string error;
        if (!platform::initVideo(error)) {
            ADD_FAILURE() << "no video: " << error;
            return false;
        }
        platform::WindowDesc desc;
        desc.title = "render test";
        desc.width = width;
        desc.height = height;
        // Never mapped: the suite shares one X screen, and a window of ours must
        // not cover another test's window whose pixels it reads back.
        desc.show = false;
        platform::WindowResult result = platform::openWindow(desc);
        if (!result.ok) {
            ADD_FAILURE() << "no window: " << result.error;
            return false;
        }
        glewInit();
        glGetError();  // glewInit may leave an error behind on some drivers
        fs::resetForTests();
        // Mounted before createShader runs below, which reads its shader sources from here.
        fs::mount("/assets", new fs::MountImplFopen(std::string(TARNWING_SOURCE_DIR) + "/data/assets"));
        opened = true;
    }
    // A manager made by ensureRenderManager may exist without a main shader, so its mere presence
    // is not enough.
    if (!g_renderManager || !g_renderManager->m_mainShader) {
        RenderManager::create();
        g_renderManager->createShader();
    }
    int w = 0, h = 0;
    platform::windowClientSize(w, h);
    if (w != width || h != height) {
        platform::setWindowGeometry(false, 0, 0, width, height);
        struct Ignore : platform::WindowEventHandler {
            void onCloseRequested() override {}
            void onClientResized(int, int) override {}
        } ignore;
        // The new size arrives through window events, so they are pumped while waiting, for at
        // most 200 rounds of 10 ms, about two seconds.
        for (int i = 0; i < 200 && (w != width || h != height); ++i) {
            platform::pumpEvents(ignore);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            platform::windowClientSize(w, h);
        }
        if (w != width || h != height) {
            ADD_FAILURE() << "window stayed " << w << "x" << h;
            return false;
        }
        // The driver takes the drawable's new size at a swap.
        platform::swapBuffers();
    }
    return true;
}

namespace pixeltest {

// Width is widened to size_t before multiplying, so the byte count is not computed in int.
Frame::Frame(int width, int height) : m_width(width), m_height(height), m_pixels(size_t(width) * height * 4) {
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, m_pixels.data());
}

// GL stores the bottom row first, so y is flipped: in a 640x360 frame, (0, 0) reads row 359, byte
// 919040. Coordinates are not checked and must lie inside the frame.
Rgb Frame::at(int x, int y) const {
    const size_t i = (size_t(m_height - 1 - y) * m_width + x) * 4;
    return Rgb{m_pixels[i], m_pixels[i + 1], m_pixels[i + 2]};
}

int Frame::count(const Rgb& c) const {
    int n = 0;
    for (int y = 0; y < m_height; ++y) {
        for (int x = 0; x < m_width; ++x) n += at(x, y) == c;
    }
    return n;
}

::testing::AssertionResult colourNear(const Rgb& c, const Rgb& want) {
    // The tolerance absorbs rounding: a clear colour of 0.3 is 76.5 of 255, which may read back as
    // 76 or 77.
    if (std::abs(c.r - want.r) <= 3 && std::abs(c.g - want.g) <= 3 && std::abs(c.b - want.b) <= 3)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << c.r << ", " << c.g << ", " << c.b << ") instead of (" << want.r
                                         << ", " << want.g << ", " << want.b << ")";
}

}  // namespace pixeltest
