/*
 * Each draw turns two end points into one textured quad in the render manager's shared buffers.
 * start registers draw as a callback with the graphical world. draw then refreshes the end points
 * from the objects they follow, reserves four vertices in the texture's command, fills them, and
 * adds six indices that refer to them.
 */
#include "fx/CoTileLineBetween.h"

#include "fx/FxDraw.h"
#include "object/CoPlacement.h"
#include "object/GoTempl.h"
#include "render/CoSpriteSource.h"
#include "render/RenderManager.h"
#include "render/Sprite.h"
#include "render/Texture.h"
#include "render/Vbo.h"

#include <cmath>
#include <vector>

namespace {

bool isDeadObject(const GameObject* object) { return object && object->getState() == GameObject::Dead; }

}  // namespace

CoTileLineBetween::MyDef::MyDef() {
    property("p0", &CoTileLineBetween::m_p0);
    property("p1", &CoTileLineBetween::m_p1);
    property("go0", &CoTileLineBetween::setFrom);
    property("go1", &CoTileLineBetween::setTo);
    property("color0", &CoTileLineBetween::m_color0);
    property("color1", &CoTileLineBetween::m_color1);
    property("width0", &CoTileLineBetween::m_width0);
    property("width1", &CoTileLineBetween::m_width1);
    property("useSpriteWidth", &CoTileLineBetween::m_useSpriteWidth);
    property("baseScaleLen", &CoTileLineBetween::m_baseScaleLen);
    componentRef(&CoTileLineBetween::m_placement);
    componentRef(&CoTileLineBetween::m_spriteSource);
}

void CoTileLineBetween::onKill() {
    m_go0 = nullptr;
    m_go1 = nullptr;
}

void CoTileLineBetween::start(int /*phase*/) {
    // The result can go unread: on failure the error is already logged and the callback is never
    // stored.
    registerDrawable(*this, "tileLineBetween", m_placement, m_renderable, [this] { draw(); });
}

void CoTileLineBetween::draw() {
    const Sprite* sprite = m_spriteSource ? m_spriteSource->getSprite() : nullptr;
    if (!sprite || !sprite->m_texture) return;
    // A strip tied to an object that has gone would hang in the air at its last place.
    if (isDeadObject(m_go0.get()) || isDeadObject(m_go1.get())) return;
    // Written back into the member, so the last position stays as the end point once the object is
    // let go.
    if (m_go0) m_p0 = positionOf(m_go0.get());
    if (m_go1) m_p1 = positionOf(m_go1.get());

    const Texture& texture = *sprite->m_texture;
    RenderManager& rm = *g_renderManager;
    RenderCommand* cmd = rm.getCommand(texture.m_glName, true, false);
    const int first = rm.addVertices(cmd, 4);
    if (first < 0) return;
    const Mat4 m = rm.drawTransform(Mat3::identity(), m_renderable.m_drawDepth);

    const Vec2 d = m_p1 - m_p0;
    const float length = std::sqrt(d.x() * d.x() + d.y() * d.y());
    // With both ends on one spot the direction stays zero instead of dividing by zero, and the
    // quad shrinks to a point. Otherwise d = (3, 4) gives n = (0.6, 0.8) and the sideways s =
    // (-0.8, 0.6).
    const Vec2 n = length != 0 ? Vec2(d.x() / length, d.y() / length) : Vec2(0, 0);
    const Vec2 s(-n.y(), n.x());
    const float k = m_useSpriteWidth ? texture.m_width : 1.0f;
    // Half widths, since the corners go out to both sides: width 0.5 on a 64 pixel texture gives
    // 16 each way, 32 across.
    const float h0 = m_width0 * k * 0.5f, h1 = m_width1 * k * 0.5f;
    uint8_t c0[4], c1[4];
    colorToBytes(m_color0, c0);
    colorToBytes(m_color1, c1);

    const float u0 = sprite->m_rect[0] / texture.m_width, u1 = sprite->m_rect[2] / texture.m_width;
    const float v0 = sprite->m_rect[1] / texture.m_height, v1 = sprite->m_rect[3] / texture.m_height;
    // The corners go round the outline, so the colours and texture coordinates below must keep
    // this order; triangles 0-1-2 and 0-2-3 share the diagonal.
    const Vec2 corners[4] = {m_p0 - s * h0, m_p1 - s * h1, m_p1 + s * h1, m_p0 + s * h0};
    const uint8_t* colors[4] = {c0, c1, c1, c0};
    const float us[4] = {u0, u1, u1, u0};
    const float vs[4] = {v0, v0, v1, v1};
    MainVertex* v = rm.vbo()->vertices() + first;
    for (int i = 0; i < 4; ++i) {
        const Vec4 p = m * Vec4(corners[i].x(), corners[i].y(), 0, 1);
        v[i].x = p.x();
        v[i].y = p.y();
        v[i].z = p.z();
        for (int b = 0; b < 4; ++b) {
            v[i].colorScale[b] = colors[i][b];
            v[i].colorAdd[b] = 0;
        }
        v[i].u = us[i];
        v[i].v = vs[i];
    }
    std::vector<uint16_t>& indices = rm.indices()->m_indices;
    const uint16_t quad[6] = {0, 1, 2, 0, 2, 3};
    // Indices count from the start of the shared vertex buffer, hence the shift by first.
    for (uint16_t i : quad) indices.push_back(uint16_t(first + i));
    cmd->count += 6;
}
