#include "render/SpriteQuad.h"

void placeSpriteCorners(const Sprite& s, const Mat4& f, const Vec2& scale, MainVertex out[4]) {
    const Texture& texture = *s.m_texture;
    const float xs[4] = {s.m_rect[0], s.m_rect[2], s.m_rect[2], s.m_rect[0]};
    const float ys[4] = {s.m_rect[1], s.m_rect[1], s.m_rect[3], s.m_rect[3]};
    for (int i = 0; i < 4; ++i) {
        // f x (x, y, 0, 1), without the product with 0 (which changes no sum).
        const float x = (xs[i] - s.m_reg.x()) * scale.x(), y = (ys[i] - s.m_reg.y()) * scale.y();
        MainVertex& v = out[i];
        v.x = (f[0] * x + f[4] * y) + f[12];
        v.y = (f[1] * x + f[5] * y) + f[13];
        v.z = (f[2] * x + f[6] * y) + f[14];
        v.u = xs[i] / texture.m_width;
        v.v = ys[i] / texture.m_height;
    }
}
