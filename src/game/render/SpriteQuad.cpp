#include "render/SpriteQuad.h"

#include <cstring>

namespace {

// The positions of the box's corners, in order around it, under f.
template <class Vertex>
void placeBoxCorners(const float box[4], const Mat4& f, Vertex out[4]) {
    const float xs[4] = {box[0], box[2], box[2], box[0]};
    const float ys[4] = {box[1], box[1], box[3], box[3]};
    for (int i = 0; i < 4; ++i) {
        // f x (x, y, 0, 1), without the product with 0 (which changes no sum).
        const float x = xs[i], y = ys[i];
        Vertex& v = out[i];
        v.x = (f[0] * x + f[4] * y) + f[12];
        v.y = (f[1] * x + f[5] * y) + f[13];
        v.z = (f[2] * x + f[6] * y) + f[14];
    }
}

// The texture coordinates of the sprite's rectangle, corners in the same order.
template <class Vertex>
void placeSpriteUvs(const Sprite& s, Vertex out[4]) {
    const Texture& texture = *s.m_texture;
    const float xs[4] = {s.m_rect[0], s.m_rect[2], s.m_rect[2], s.m_rect[0]};
    const float ys[4] = {s.m_rect[1], s.m_rect[1], s.m_rect[3], s.m_rect[3]};
    for (int i = 0; i < 4; ++i) {
        out[i].u = xs[i] / texture.m_width;
        out[i].v = ys[i] / texture.m_height;
    }
}

}  // namespace

void spriteBox(const Sprite& s, const Vec2& scale, float box[4]) {
    box[0] = (s.m_rect[0] - s.m_reg.x()) * scale.x();
    box[1] = (s.m_rect[1] - s.m_reg.y()) * scale.y();
    box[2] = (s.m_rect[2] - s.m_reg.x()) * scale.x();
    box[3] = (s.m_rect[3] - s.m_reg.y()) * scale.y();
}

void placeSpriteCorners(const Sprite& s, const Mat4& f, const Vec2& scale, MainVertex out[4]) {
    float box[4];
    spriteBox(s, scale, box);
    placeBoxCorners(box, f, out);
    placeSpriteUvs(s, out);
}

void placeShownSprite(SpriteQuad& q) {
    const Sprite& s = *q.shown;
    float box[4];
    spriteBox(s, q.scale, box);
    // Bytes, not values: a NaN never equals itself, and -0 and 0 would pass for each other.
    if (std::memcmp(box, q.box, sizeof box) != 0) {
        placeBoxCorners(box, q.transform, q.corners);
        std::memcpy(q.box, box, sizeof box);
    }
    placeSpriteUvs(s, q.corners);
    q.placedSprite = &s;
}

void SpriteQuad::keep(const MainVertex vertices[4]) {
    plainCornersOf(vertices, corners);
    std::memcpy(colorScale, vertices[0].colorScale, sizeof colorScale);
    std::memcpy(colorAdd, vertices[0].colorAdd, sizeof colorAdd);
    plain = isPlainQuad(vertices);
}

void SpriteQuad::mainVertices(MainVertex out[4]) const { mainVerticesOf(corners, colorScale, colorAdd, out); }
