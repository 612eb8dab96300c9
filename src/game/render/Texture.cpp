/*
 * Manages the GL side of a bitmap texture and answers hit tests from its bit mask.
 * `createGlTexture` must run before `uploadLevel`, which otherwise succeeds without uploading. The
 * process-wide uploads switch turns both into no-ops and makes the limit queries answer without
 * GL.
 */
#include "render/Texture.h"

#include "core/Log.h"
#include "core/Strings.h"
#include "render/GlTextureSetup.h"
#include "render/RenderManager.h"

#include <GL/glew.h>

namespace {
bool g_glUploads = true;

GLenum compressedFormat(int compression) {
    switch (compression) {
    case 1: return GL_COMPRESSED_RGBA_S3TC_DXT1_EXT;
    case 2: return GL_COMPRESSED_RGBA_S3TC_DXT3_EXT;
    default: return GL_COMPRESSED_RGBA_S3TC_DXT5_EXT;
    }
}
}  // namespace

Texture::~Texture() {
    // The render manager may already be gone when the last reference drops; the name is then not
    // deleted here.
    if (m_glName != 0 && g_renderManager) g_renderManager->deleteTexture(m_glName);
}

float Texture::alphaAt(int x, int y) const {
    const int width = int(m_width);
    if (x < 0 || y < 0 || x >= width || y >= int(m_height)) return 0.0f;
    // In an image 10 wide, pixel (3, 2) has index 23: byte 2, bit 7. A mask too short for the
    // index, or empty, reads as clear.
    const size_t i = size_t(y) * size_t(width) + size_t(x);
    if (i / 8 >= m_hitMask.size()) return 0.0f;
    return (m_hitMask[i / 8] >> (i % 8)) & 1 ? 1.0f : 0.0f;
}

void Texture::createGlTexture() {
    if (!g_glUploads || m_glName != 0) return;
    // Linear although every level is loaded: the art is drawn near its own size.
    m_glName = GlTextureSetup().create();
}

bool Texture::uploadLevel(int level, int width, int height, const uint8_t* bytes, int byteCount) {
    if (!g_glUploads || m_glName == 0) return true;
    g_renderManager->bindTexture(m_glName);
    if (m_compression == 0) {
        GlTextureSetup::uploadRgba(level, width, height, bytes);
    } else {
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glCompressedTexImage2D(GL_TEXTURE_2D, level, compressedFormat(m_compression), width, height, 0, byteCount,
                               bytes);
    }
    // Not checkGlError: what GL refuses here came from a file, which must not stop the game.
    bool good = true;
    // GL can hold several error flags and returns one per call, so the loop runs until none is
    // left.
    for (GLenum code = glGetError(); code != GL_NO_ERROR; code = glGetError()) {
        logLine("glerr", formatMessage("%s(%d) glError (0x%x)", __FILE__, __LINE__, unsigned(code)).c_str());
        good = false;
    }
    return good;
}

int Texture::maxSize() {
    if (!g_glUploads) return 16384;
    static GLint size = 0;
    // A query that leaves 0 is repeated at the next call, and 64 is answered meanwhile.
    if (size == 0) glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
    return size > 0 ? size : 64;
}

bool Texture::dxtSupported() { return !g_glUploads || GLEW_EXT_texture_compression_s3tc; }

void Texture::setGlUploads(bool enabled) { g_glUploads = enabled; }

bool Texture::glUploads() { return g_glUploads; }
