#include "render/RenderManager.h"

#include "engine/Log.h"

#include <GL/glew.h>

#include <cstdio>

StrongPtr<RenderManager> g_renderManager;

RenderManager::RenderManager() : m_projection(orthoMatrix(0, 1920, 1080, 0, -1, 1)) {}

void RenderManager::create() { g_renderManager = new RenderManager(); }

void RenderManager::createShader() {
    const unsigned char white[4] = {255, 255, 255, 255};
    glGenTextures(1, &m_whiteTexture);
    glBindTexture(GL_TEXTURE_2D, m_whiteTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glBindTexture(GL_TEXTURE_2D, 0);
}

void RenderManager::flush() {
    // Nothing is batched yet; the projection still goes to the fixed pipeline
    // so the frame's state is the one draw commands will see.
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(m_projection.data());
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void RenderManager::logStats() {
    char line[128];
    std::snprintf(line, sizeof line, "polys: %d calls: %d dyn calls: %d", m_numPolys / 100, m_numCalls / 100,
                  m_numDynCalls / 100);
    logLine("render", line);
    m_numPolys = m_numCalls = m_numDynCalls = 0;
}

Mat4 orthoMatrix(float left, float right, float bottom, float top, float nearZ, float farZ) {
    Mat4 out;
    out[0] = 2.0f / (right - left);
    out[5] = 2.0f / (top - bottom);
    out[10] = -2.0f / (farZ - nearZ);
    out[12] = -(right + left) / (right - left);
    out[13] = -(top + bottom) / (top - bottom);
    out[14] = -(farZ + nearZ) / (farZ - nearZ);
    out[15] = 1.0f;
    return out;
}
