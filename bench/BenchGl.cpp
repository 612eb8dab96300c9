#include "BenchGl.h"

#include "fs/FileSystem.h"
#include "fs/MountImplFopen.h"
#include "platform/Window.h"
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
