/*
 * Gives drawing benchmarks a GL context, a crowd of objects and a frame to time. The context must
 * be opened first, because the frame functions and counters go through the global render manager
 * created there. A frame is then begun, filled by the caller and finished. Nothing here swaps
 * buffers, so the finished picture can still be counted in the back buffer.
 */
#include "BenchGl.h"

#include "engine/Display.h"
#include "fs/FileSystem.h"
#include "fs/MountImplFopen.h"
#include "object/CoPlacement.h"
#include "object/Env.h"
#include "object/EnvDir.h"
#include "object/GameObject.h"
#include "platform/Window.h"
#include "render/CoRenderLayer.h"
#include "render/RenderManager.h"
#include "render/Shader.h"
#include "render/WoGraphical.h"

#include <GL/glew.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

bool openBenchGlContext(const char* title) {
    std::string error;
    if (!platform::initVideo(error)) return false;
    platform::WindowDesc desc;
    desc.title = title;
    desc.width = kBenchWindowWidth;
    desc.height = kBenchWindowHeight;
    desc.show = false;
    if (!platform::openWindow(desc).ok) return false;
    // GLEW loads its entry points from the current context, so the window comes first; reading the
    // error afterwards clears one that glewInit may leave.
    glewInit();
    glGetError();
    fs::mount("/assets", new fs::MountImplFopen(std::string(TARNWING_SOURCE_DIR) + "/data/assets"));
    RenderManager::create();
    g_renderManager->createShader();
    return g_renderManager->m_mainShader->isUsable();
}

// For i = 50, x is 40 + 1850 % 1840 = 50 and y is 40 + 2650 % 1000 = 690.
Vec2 benchScreenPosition(int i) { return Vec2(float(40 + (i * 37) % 1840), float(40 + (i * 53) % 1000)); }

StrongPtr<GameObject> newScreenObject(Env& env, int i) {
    StrongPtr<GameObject> o(new GameObject());
    o->m_envDir = env.m_rootDir.get();
    StrongPtr<CoPlacement> placement(new CoPlacement());
    placement->setTransform(Mat3::translation(benchScreenPosition(i)));
    o->setComponent(CoPlacement::typeName(), placement.get());
    StrongPtr<CoRenderLayer> layer(new CoRenderLayer());
    o->setComponent(CoRenderLayer::typeName(), layer.get());
    return o;
}

void resetRenderCounters() { g_renderManager->m_calls = g_renderManager->m_dynCalls = g_renderManager->m_polys = 0; }

void beginScreenFrame() {
    glViewport(0, 0, kBenchWindowWidth, kBenchWindowHeight);
    glClearColor(0.3f, 0.3f, 0.3f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    resetDepthBias();
    g_renderManager->m_projection = orthoMatrix(0, float(g_gameSize.x()), float(g_gameSize.y()), 0, -1, 1);
    glEnable(GL_DEPTH_TEST);
    // With LEQUAL, a later quad at equal depth still draws over an earlier one.
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_BLEND);
}

void finishScreenFrame() {
    g_renderManager->flush();
    glFinish();
}

int pixelsDrawn() {
    std::vector<uint8_t> rgba(size_t(kBenchWindowWidth) * kBenchWindowHeight * 4);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, kBenchWindowWidth, kBenchWindowHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    // The clear colour 0.3 is byte 76 or 77, as the driver rounds.
    int drawn = 0;
    for (size_t i = 0; i < rgba.size(); i += 4) {
        for (int c = 0; c < 3; ++c) {
            // The tolerance accepts 76 to 78 as background; the break counts a pixel once however
            // many channels differ.
            if (std::abs(int(rgba[i + size_t(c)]) - 77) > 1) {
                ++drawn;
                break;
            }
        }
    }
    return drawn;
}
