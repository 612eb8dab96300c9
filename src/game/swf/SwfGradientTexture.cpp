/*
 * Hands out rows of one shared texture and computes the texels of linear gradients. The texture,
 * the next free row and the "full" report are globals that are reset together. A fill claims a
 * row, has its texels made, and then has them written to that row; making texels touches no GL
 * state.
 */
#include "swf/SwfGradientTexture.h"

#include "core/Log.h"
#include "render/GlTextureSetup.h"
#include "render/RenderManager.h"
#include "swf/SwfColorTransform.h"

#include <GL/glew.h>

#include <algorithm>
#include <vector>

namespace {

unsigned g_gradientTexture = 0;
// Starts at 1 because row 0 stays white for solid fills.
int g_nextGradientRow = 1;
bool g_reportedFull = false;

int toTexel(float position) {
    // Shifts -16384..16384 to 0..32768 and divides by 32: position 0 gives texel 512, and 16384
    // gives 1024, clamped to 1023.
    const int t = int(float(int(position + 16384.0f)) * 0.03125f);
    return std::clamp(t, 0, kGradientTextureSize - 1);
}

}  // namespace

unsigned gradientTexture() {
    if (g_gradientTexture != 0) return g_gradientTexture;
    // Nearest: each row is one gradient, and sampling must not mix two.
    GlTextureSetup setup;
    setup.filter = GlTextureSetup::Filter::Nearest;
    g_gradientTexture = setup.create();
    const std::vector<uint32_t> white(size_t(kGradientTextureSize) * kGradientTextureSize, 0xFFFFFFFFu);
    GlTextureSetup::uploadRgba(0, kGradientTextureSize, kGradientTextureSize, white.data());
    return g_gradientTexture;
}

int claimGradientRow() {
    if (g_nextGradientRow < kGradientTextureSize) return g_nextGradientRow++;
    // Writing past the last row would land outside the texture.
    if (!g_reportedFull) {
        g_reportedFull = true;
        logText("swfLoad",
                "the gradient texture has no free row left; further linear gradients are drawn in the "
                "colour of their first stop");
    }
    return 0;
}

void makeGradientRow(const SwfFillStyle& fill, uint32_t texels[kGradientTextureSize]) {
    std::fill(texels, texels + kGradientTextureSize, 0u);
    const int k = int(fill.stops.size());
    if (k == 0) return;
    const float kRatioToPosition = 128.50197f;  // 32768 / 255
    // The first and last rounds have the same stop at both ends, giving flat colour from the left
    // edge to the first stop and from the last stop to the right edge. With stops at 0 and 255
    // both are empty, and round 0 fills texels 0 to 1023.
    for (int v = -1; v < k; ++v) {
        const SwfGradientStop& a = fill.stops[size_t(std::max(v, 0))];
        const SwfGradientStop& b = fill.stops[size_t(std::min(v + 1, k - 1))];
        const float start = v == -1 ? -16384.0f : float(a.ratio) * kRatioToPosition - 16384.0f;
        const float end = v < k - 1 ? float(b.ratio) * kRatioToPosition - 16384.0f : 16384.0f;
        const int j = toTexel(start), e = toTexel(end);
        // Skips segments without width, which would divide by zero below, and stops whose ratios
        // run backwards.
        if (j == e || e < j) continue;
        for (int s = 0; s <= e - j; ++s) {
            const float t = float(s) / float(e - j);
            int c[4];
            for (int i = 0; i < 4; ++i) {
                const float ca = a.color[i], cb = b.color[i];
                c[i] = int(ca + (cb - ca) * t);
            }
            // Premultiplies after blending, so colour and alpha are interpolated separately: 200
            // at alpha 128 becomes 100.
            for (int i = 0; i < 3; ++i) c[i] = c[i] * c[3] / 255;
            texels[j + s] =
                packSwfColor(std::min(c[0], 255), std::min(c[1], 255), std::min(c[2], 255), std::min(c[3], 255));
        }
    }
}

void writeGradientRow(int row, const uint32_t texels[kGradientTextureSize]) {
    // Refusing row 0 protects the white row when `claimGradientRow` had none left and returned 0.
    if (row <= 0 || row >= kGradientTextureSize) return;
    g_renderManager->bindTexture(gradientTexture());
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, row, kGradientTextureSize, 1, GL_RGBA, GL_UNSIGNED_BYTE, texels);
}

void resetGradientTexture() {
    if (g_gradientTexture != 0 && g_renderManager) g_renderManager->deleteTexture(g_gradientTexture);
    g_gradientTexture = 0;
    g_nextGradientRow = 1;
    g_reportedFull = false;
}
