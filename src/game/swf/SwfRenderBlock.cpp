/*
 * Draws a block of textured triangles in one of two ways, chosen by vertex count. Small blocks are
 * transformed on the CPU and added to the render manager's shared vertices and indices; large ones
 * are uploaded once and then drawn by commands that carry the matrix and colour terms. The
 * position, colour and texture coordinate vectors run in parallel and must have equal lengths,
 * because the loops are bounded by the positions alone.
 */
#include "swf/SwfRenderBlock.h"

#include "render/RenderManager.h"
#include "render/Vbo.h"

#include <algorithm>
#include <cmath>
#include <cstring>

SwfRenderBlock::SwfRenderBlock() = default;
SwfRenderBlock::~SwfRenderBlock() = default;

// `vbo` is assigned at the very end, so if the buffer cannot be had it stays null, that draw is
// skipped and the next one tries again.
void SwfRenderBlock::upload() {
    StrongPtr<MainShaderVbo> buffer(new MainShaderVbo());
    if (!buffer->acquireData() || !buffer->reserve(vertexCount())) return;
    MainVertex* v = buffer->vertices();
    for (int i = 0; i < vertexCount(); ++i) {
        const size_t k = size_t(i);
        v[i].x = positions[k].x();
        v[i].y = positions[k].y();
        v[i].z = positions[k].z();
        std::memcpy(v[i].colorScale, &colors[k], 4);
        // The add term of a large block travels in the command, so the vertices add nothing.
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
    if (n <= kMaxBatchedVertices) {
        drawBatched(matrix, colorScale, colorAdd);
        return;
    }
    if (!vbo) upload();
    if (!vbo) return;
    RenderManager& rm = *g_renderManager;
    // 30000 is divisible by 3, so no triangle is split between commands: 75000 vertices give runs
    // of 30000, 30000 and 15000.
    for (int first = 0; first < n; first += kMaxRunVertices) {
        RenderCommand* cmd = rm.allocCommand();
        cmd->vbo = vbo.get();
        std::copy(matrix.data(), matrix.data() + 16, cmd->matrix);
        cmd->antialiased = true;
        cmd->additive = false;
        cmd->texture = texture;
        cmd->colorScale = colorScale;
        cmd->colorAdd = colorAdd;
        cmd->indices = nullptr;
        cmd->firstIndex = 0;
        cmd->firstVertex = first;
        cmd->count = std::min(kMaxRunVertices, n - first);
    }
}

namespace {

// Whether the colour terms can go into the vertices' colour bytes as the
// sprite renderer's tints do: a scale of at least 0 (products past 1 are
// clamped, as the framebuffer clamps them) and an add term within 0..1.
bool bakeable(const Vec4& scale, const Vec4& add) {
    // Written as negated range tests so that a NaN, which fails each comparison, is rejected too.
    for (int c = 0; c < 4; ++c) {
        if (!(scale[c] >= 0.0f && scale[c] < 1.0e6f) || !(add[c] >= 0.0f && add[c] <= 1.0f)) return false;
    }
    return true;
}

}  // namespace

void SwfRenderBlock::drawBatched(const Mat4& m, const Vec4& scale, const Vec4& colorAdd) {
    RenderManager& rm = *g_renderManager;
    // Colour terms in the vertices let the art of every object on this texture
    // share one call; terms that bytes cannot hold stay in the command.
    const bool baked = bakeable(scale, colorAdd);
    // Scale 1 and add 0 would leave the bytes unchanged, so the per-byte rounding below can be
    // skipped.
    const bool plain = scale == Vec4(1, 1, 1, 1) && colorAdd == Vec4(0, 0, 0, 0);
    RenderCommand* cmd =
        baked ? rm.getCommand(texture, true, false) : rm.getCommand(texture, true, false, scale, colorAdd);
    const int n = vertexCount();
    const int base = rm.addVertices(cmd, n);
    // A negative base means no room was given; the block is left out and the command's count stays
    // untouched.
    if (base < 0) return;
    uint8_t addBytes[4] = {0, 0, 0, 0};
    if (baked) packColor(colorAdd, addBytes);
    MainVertex* v = rm.vbo()->vertices() + base;
    for (int i = 0; i < n; ++i) {
        const size_t k = size_t(i);
        const Vec3& p = positions[k];
        // The matrix is column-major with the translation in elements 12 to 14. The bottom row is
        // ignored and there is no division by w, so `m` has to be affine.
        v[i].x = m[0] * p.x() + m[4] * p.y() + m[8] * p.z() + m[12];
        v[i].y = m[1] * p.x() + m[5] * p.y() + m[9] * p.z() + m[13];
        v[i].z = m[2] * p.x() + m[6] * p.y() + m[10] * p.z() + m[14];
        std::memcpy(v[i].colorScale, &colors[k], 4);
        if (baked && !plain) {
            for (int c = 0; c < 4; ++c) {
                // Byte 101 at scale 0.5 gives 50.5 and rounds to 51; 200 at 1.5 gives 300 and is
                // held at 255, since converting a float beyond the byte's range would be
                // undefined.
                const float byte = std::round(float(v[i].colorScale[c]) * scale[c]);
                v[i].colorScale[c] = uint8_t(byte < 255.0f ? byte : 255.0f);
            }
        }
        std::memcpy(v[i].colorAdd, addBytes, 4);
        v[i].u = texCoords[k].x();
        v[i].v = texCoords[k].y();
    }
    std::vector<uint16_t>& indices = rm.indices()->m_indices;
    const size_t first = indices.size();
    indices.resize(first + size_t(n));
    // Indices are 16 bits wide and count from the start of the shared buffer, so `base + n` must
    // not exceed 65536.
    for (int i = 0; i < n; ++i) indices[first + size_t(i)] = uint16_t(base + i);
    cmd->count += n;
}
