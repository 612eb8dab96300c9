/*
 * Creates 2D textures and fills them through GL's current binding: the uploads take no texture
 * name, so another bind after `create` redirects them.
 */
#include "render/GlTextureSetup.h"

#include "render/RenderManager.h"

#include <GL/glew.h>

unsigned GlTextureSetup::create() const {
    GLuint name = 0;
    glGenTextures(1, &name);
    if (g_renderManager) {
        g_renderManager->bindTexture(name);
    } else {
        // Without a render manager there is no binding cache to keep true.
        glBindTexture(GL_TEXTURE_2D, name);
    }
    const GLint glFilter = filter == Filter::Nearest ? GL_NEAREST : GL_LINEAR;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, glFilter);
    // GL's default minifying filter needs a full mipmap chain; without this line a texture with
    // only level 0 would be incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, glFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    if (generateMipmaps) glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, GL_TRUE);
    return name;
}

void GlTextureSetup::uploadRgba(int level, int width, int height, const void* rgba) {
    // Under an alignment of 8, a 3-pixel row (12 bytes) would be read as 16, skewing later rows.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
}

void GlTextureSetup::uploadRgbaRect(int x, int y, int width, int height, const void* rgba) {
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Level 0 must already be sized by `uploadRgba` and contain the whole rectangle, or GL raises
    // an error and changes nothing.
    glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
}
