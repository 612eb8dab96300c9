#include "BenchGl.h"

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

#include <GL/glew.h>

#include <string>

bool openBenchGlContext(const char* title) {
    std::string error;
    if (!platform::initVideo(error)) return false;
    platform::WindowDesc desc;
    desc.title = title;
    desc.width = 1280;
    desc.height = 720;
    desc.show = false;
    if (!platform::openWindow(desc).ok) return false;
    glewInit();
    glGetError();
    fs::mount("/assets", new fs::MountImplFopen(std::string(TARNWING_SOURCE_DIR) + "/data/assets"));
    RenderManager::create();
    g_renderManager->createShader();
    return g_renderManager->m_mainShader->isUsable();
}

StrongPtr<GameObject> newScreenObject(Env& env, int i) {
    StrongPtr<GameObject> o(new GameObject());
    o->m_envDir = env.m_rootDir.get();
    StrongPtr<CoPlacement> placement(new CoPlacement());
    placement->setTransform(Mat3::translation(Vec2(float(40 + (i * 37) % 1840), float(40 + (i * 53) % 1000))));
    o->setComponent(CoPlacement::typeName(), placement.get());
    StrongPtr<CoRenderLayer> layer(new CoRenderLayer());
    o->setComponent(CoRenderLayer::typeName(), layer.get());
    return o;
}

void resetRenderCounters() { g_renderManager->m_calls = g_renderManager->m_dynCalls = g_renderManager->m_polys = 0; }
