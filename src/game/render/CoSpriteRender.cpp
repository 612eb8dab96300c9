/*
 * Draws an object's current sprite as one textured quad and answers pick tests against its pixels.
 * Once start has found its siblings and an environment, it registers a renderable whose callback
 * is draw, and transform changes come in through updateBounds. The vertices of a drawn quad are
 * also kept in a SpriteQuad owned by the space, marked as placed. Whatever changes the colour,
 * scale or transform through the methods here clears that mark, so code that writes those fields
 * directly must clear it as well.
 */
#include "render/CoSpriteRender.h"

#include "core/Log.h"
#include "core/Strings.h"
#include "object/CoPlacement.h"
#include "object/Env.h"
#include "object/GoTempl.h"
#include "render/CoSpriteSource.h"
#include "render/RenderManager.h"
#include "render/Sprite.h"
#include "render/SpriteQuad.h"
#include "render/Vbo.h"
#include "render/WoGraphical.h"
#include "shape/CoShapeSource.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// The cast holds because MyDef registers this function under CoSpriteRender's own type name.
bool pickSprite(Component& component, const Vec2& point) {
    return static_cast<CoSpriteRender&>(component).hitTest(point);
}

// trunc(value) as an int, or false when it is not a number or lies beyond
// the range any texture reaches (converting those would be undefined).
bool truncToPixel(float value, int& out) {
    // The comparison is negated so that NaN, which fails every comparison, is turned away along
    // with the infinities. The limit of 1e9 fits in a 32-bit int.
    if (!(std::fabs(value) < 1.0e9f)) return false;
    out = int(value);
    return true;
}

}  // namespace

CoSpriteRender::MyDef::MyDef() {
    property("depth", &CoSpriteRender::m_depth);
    property("colorScale", &CoSpriteRender::m_colorScale);
    property("useShape", &CoSpriteRender::m_useShape);
    property("scale", &CoSpriteRender::setScale);
    property("scaleV", &CoSpriteRender::setScaleV);
    property("texScaleV", &CoSpriteRender::m_texScale);
    property("uvRate", &CoSpriteRender::m_uvRate);
    componentRef(&CoSpriteRender::m_placement);
    componentRef(&CoSpriteRender::m_source);
    componentRef(&CoSpriteRender::m_shapeSource);
    WoGraphical::registerPickTest(typeName(), &pickSprite);
}

CoSpriteRender::CoSpriteRender() = default;

CoSpriteRender::~CoSpriteRender() {
    // The renderable's address is the key of the quad, so the entry must go before this object's
    // memory does.
    if (WoGraphical* space = m_quadSpace.get()) space->removeSpriteQuad(&m_renderable);
}

// The quad is looked up on each use instead of being held as a pointer. It is null until start has
// added one, so callers must test it.
SpriteQuad* CoSpriteRender::quad() const {
    WoGraphical* space = m_quadSpace.get();
    return space ? space->spriteQuadOf(&m_renderable) : nullptr;
}

void CoSpriteRender::unplace() {
    if (SpriteQuad* q = quad()) q->placed = false;
}

void CoSpriteRender::setScaleV(const Vec2& scale) {
    m_scale = scale;
    unplace();
}

void CoSpriteRender::setColorScale(const Vec4& color) {
    m_colorScale = color;
    unplace();
}

void CoSpriteRender::setColorAdd(const Vec4& color) {
    m_colorAdd = color;
    unplace();
}

// Null until start succeeds. Drawing, hit tests and bounds all ask here first, so after a failed
// start they return before they reach a null m_placement.
Sprite* CoSpriteRender::sprite() const { return m_started && m_source ? m_source->getSprite() : nullptr; }

void CoSpriteRender::hideCursorArt() {
    // Kept from the first call only: a second one would remember the hidden colour.
    if (!m_cursorArtHidden) m_cursorColorScale = m_colorScale;
    m_cursorArtHidden = true;
    setColorScale(Vec4(0, 0, 0, 0));
}

void CoSpriteRender::drawCursorArt(const Vec2& at) {
    if (!g_renderManager) return;
    // The pointer is in game units: no space's view applies.
    std::vector<Mat4>& views = g_renderManager->m_matrixStack;
    // The depth is taken with or without a sprite, so that the draws after it keep theirs.
    const float depth = nextDepthBias(1.0f);
    const Sprite* s = sprite();
    if (!s || !s->m_texture) return;
    views.push_back(Mat4::identity());
    MainVertex vertices[4];
    placeQuad(*s, Mat3::translation(at), depth, m_cursorColorScale, vertices);
    g_renderManager->appendQuad(s->m_texture->m_glName, vertices);
    views.pop_back();
}

void CoSpriteRender::start(int /*phase*/) {
    GameObject* owner = getOwner();
    Env* env = owner ? owner->getEnv() : nullptr;
    if (!m_placement || !m_source || !env) {
        logLine("error", formatMessage("spriteRender on %s needs a placement, a spriteSource and an environment; "
                                       "it draws nothing",
                                       templPathOf(owner).c_str())
                             .c_str());
        return;
    }
    // Must be set before updateBounds is called below: until then sprite() returns null and no
    // bounds would be computed.
    m_started = true;
    m_renderable.m_owner = owner;
    m_renderable.m_draw = [this] { draw(); };
    m_renderable.m_translucent = true;
    m_placement->m_transformChangedEvent.subscribe(owner, this, &CoSpriteRender::updateBounds);
    // The subscription reports later changes only, so the present transform is passed in by hand.
    updateBounds(m_placement->getStoredTransform());
    WoGraphical* space = WoGraphical::of(*env, m_placement->m_spaceName);
    space->addRenderable(&m_renderable);
    // Without a link there is no quad entry and m_quadSpace stays empty; draw then still appends
    // its vertices but keeps none.
    if (m_renderable.isLinked()) {
        space->addSpriteQuad(&m_renderable);
        m_quadSpace = space;
        m_source->feedSpriteQuad(space, &m_renderable);
    }
}

bool CoSpriteRender::updateBounds(const Mat3& transform) {
    // Comes before the sprite test, so that a move made while there is no sprite still drops the
    // old placement.
    unplace();
    const Sprite* s = sprite();
    if (!s) return false;
    float box[4];
    if (m_useShape) {
        const Shape* shape = m_shapeSource ? m_shapeSource->getShape().get() : nullptr;
        ShapeBox b = shape ? shape->bounds(Mat3::identity()) : ShapeBox::empty();
        // An inverted box means the shape is missing or empty. A 20 by 20 box around the origin
        // takes its place, so that the renderable still has an area.
        if (b.maxX < b.minX || b.maxY < b.minY) b = ShapeBox{-10, -10, 10, 10};
        box[0] = b.minX;
        box[1] = b.minY;
        box[2] = b.maxX;
        box[3] = b.maxY;
    } else {
        // Moves the sprite's rectangle so that its registration point lies at the local origin. A
        // rectangle from (10, 20) to (42, 52) with registration (26, 36) becomes (-16, -16) to
        // (16, 16).
        box[0] = s->m_rect[0] - s->m_reg.x();
        box[1] = s->m_rect[1] - s->m_reg.y();
        box[2] = s->m_rect[2] - s->m_reg.x();
        box[3] = s->m_rect[3] - s->m_reg.y();
    }
    box[0] *= m_scale.x();
    box[2] *= m_scale.x();
    box[1] *= m_scale.y();
    box[3] *= m_scale.y();
    transformBox(box, transform, m_renderable.m_bounds);
    m_renderable.m_hasBounds = true;
    if (Env* env = getOwner()->getEnv()) WoGraphical::of(*env, m_placement->m_spaceName)->markMoved(&m_renderable);
    return false;
}

void CoSpriteRender::draw() {
    SpriteQuad* q = quad();
    // Cleared before the early return, so a quad whose sprite or texture has gone does not stay
    // marked as placed.
    if (q) q->placed = false;
    const Sprite* s = sprite();
    if (!s || !s->m_texture) return;
    const Texture& texture = *s->m_texture;
    const float depth = m_renderable.m_drawDepth;
    MainVertex vertices[4];
    placeQuad(*s, m_placement->getTransform(), depth, m_colorScale, vertices, q ? &q->transform : nullptr);
    // A parallaxed transform follows the view centre, which tells no one: such a quad is placed every frame.
    if (q && m_placement->m_parallaxScale == 0) {
        // The vertices are stored along with what they were computed from: scale, sprite, depth
        // and view stamp. The placed mark is set last, once the whole record agrees.
        q->keep(vertices);
        q->scale = m_scale;
        spriteBox(*s, m_scale, q->box);
        q->shown = const_cast<Sprite*>(s);
        q->placedSprite = s;
        q->depth = depth;
        q->viewStamp = g_renderManager->viewProjectionStamp();
        q->placed = true;
    }
    g_renderManager->appendQuad(texture.m_glName, vertices);
}

// Packs a colour again only when its bytes differ from those of the last call. The returned
// pointer leads into this cache, so it must be used before the next call with another colour.
const uint8_t* CoSpriteRender::PackedColor::bytesOf(const Vec4& c) {
    // Bytes, not values: a NaN never equals itself.
    if (!valid || std::memcmp(color.data(), c.data(), sizeof(Vec4)) != 0) {
        color = c;
        packColor(c, bytes);
        valid = true;
    }
    return bytes;
}

// Computes the four vertices for both the normal draw and the cursor draw. The colour scale is a
// parameter because those two differ in it, while the added colour is always the member's. When
// drawTransform is given it receives the matrix used, so the caller can keep it with the quad.
void CoSpriteRender::placeQuad(const Sprite& s, const Mat3& transform, float depth, const Vec4& colorScale,
                               MainVertex out[4], Mat4* drawTransform) {
    const Mat4 f = g_renderManager->drawTransform(transform, depth);
    const uint8_t* scaleBytes = m_packedScale.bytesOf(colorScale);
    const uint8_t* addBytes = m_packedAdd.bytesOf(m_colorAdd);
    for (int i = 0; i < 4; ++i) {
        std::memcpy(out[i].colorScale, scaleBytes, 4);
        std::memcpy(out[i].colorAdd, addBytes, 4);
    }
    placeSpriteCorners(s, f, m_scale, out);
    if (drawTransform) *drawTransform = f;
}

bool CoSpriteRender::hitTest(const Vec2& point) {
    const Sprite* s = sprite();
    if (!s || !s->m_texture) return false;
    const Texture& texture = *s->m_texture;
    const Vec2 local = m_placement->getInverseTransform().transformPoint(point);
    int u = 0, v = 0;
    // Undoes the scale and the registration shift to get a texture pixel: local x 10 with scale 2
    // and registration 16 gives 21. A scale of 0 yields infinity or NaN, which truncToPixel
    // refuses, so such a sprite is never hit.
    if (!truncToPixel(local.x() / m_scale.x() + s->m_reg.x(), u) ||
        !truncToPixel(local.y() / m_scale.y() + s->m_reg.y(), v)) {
        return false;
    }
    if (m_useShape) {
        const CoShapeSource* shape = m_shapeSource;
        if (!shape || !shape->containsPoint(point)) return false;
        const int w = int(texture.m_width), h = int(texture.m_height);
        // A remainder by zero is undefined, so a texture without area counts as a miss.
        if (w <= 0 || h <= 0) return false;
        // The texture repeats over the shape; % keeps the sign of u, as fmod does.
        u %= w;
        v %= h;
    }
    // Right and bottom edges are exclusive: with a rectangle from 0 to 32, pixel 31 can hit and 32
    // cannot.
    if (float(u) < s->m_rect[0] || float(u) >= s->m_rect[2] || float(v) < s->m_rect[1] || float(v) >= s->m_rect[3]) {
        return false;
    }
    // Fully transparent pixels do not count as hits, even inside the rectangle; the faintest alpha
    // above 0 does.
    return texture.alphaAt(u, v) > 0;
}
