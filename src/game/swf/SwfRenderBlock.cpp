#include "swf/SwfRenderBlock.h"

#include "render/RenderManager.h"
#include "render/Vbo.h"
#include "swf/SwfColorTransform.h"

#include <algorithm>
#include <cstring>

SwfRenderBlock::SwfRenderBlock() = default;
SwfRenderBlock::~SwfRenderBlock() = default;

void SwfRenderBlock::upload() {
    premultiplied.resize(colors.size());
    std::transform(colors.begin(), colors.end(), premultiplied.begin(), premultiplyColor);
    StrongPtr<MainShaderVbo> buffer(new MainShaderVbo());
    if (!buffer->acquireData() || !buffer->reserve(vertexCount())) return;
    MainVertex* v = buffer->vertices();
    for (int i = 0; i < vertexCount(); ++i) {
        const size_t k = size_t(i);
        v[i].x = positions[k].x();
        v[i].y = positions[k].y();
        v[i].z = positions[k].z();
        std::memcpy(v[i].colorScale, &premultiplied[k], 4);
        std::memset(v[i].colorAdd, 0, 4);
        v[i].u = texCoords[k].x();
        v[i].v = texCoords[k].y();
    }
    buffer->upload(false);
    vbo = buffer;
}

void SwfRenderBlock::draw(const Mat4& matrix, const Vec4& colorScale, const Vec4& colorAdd) {
    const int n = vertexCount();
    if (n == 0) return;
    if (!vbo) upload();
    if (!vbo) return;
    RenderManager& rm = *g_renderManager;
    const Vec4 scale(colorScale.x() * colorScale.w(), colorScale.y() * colorScale.w(), colorScale.z() * colorScale.w(),
                     colorScale.w());
    for (int first = 0; first < n; first += kMaxRunVertices) {
        RenderCommand* cmd = rm.allocCommand();
        cmd->vbo = vbo.get();
        std::copy(matrix.data(), matrix.data() + 16, cmd->matrix);
        cmd->antialiased = true;
        cmd->additive = false;
        cmd->texture = texture;
        cmd->colorScale = scale;
        cmd->colorAdd = colorAdd;
        cmd->indices = nullptr;
        cmd->firstIndex = 0;
        cmd->firstVertex = first;
        cmd->count = std::min(kMaxRunVertices, n - first);
    }
}
