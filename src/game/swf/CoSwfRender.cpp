/*
 * Registers a renderable with the render layer's manager, whose callback draws the source's
 * current sprite, and answers picks by testing a point against the art itself. Drawing asks the
 * source for its sprite each time, so a sprite or animation that changes after the start is picked
 * up. A pick goes from world space to the sprite's space, then down through nested children to
 * shapes, where edge crossings decide.
 */
#include "swf/CoSwfRender.h"

#include "object/CoPlacement.h"
#include "object/Env.h"
#include "render/WoGraphical.h"
#include "swf/CoSwfSource.h"
#include "swf/Swf.h"
#include "swf/SwfReader.h"
#include "swf/SwfShape.h"
#include "swf/SwfSprite.h"

#include <cmath>

namespace {

bool pickSwf(Component& component, const Vec2& point) { return static_cast<CoSwfRender&>(component).hitTest(point); }

bool shapeHitTest(const SwfShape& shape, const Vec2& q) {
    // To integers as the art's points are: round half up, toward zero after.
    if (!(std::fabs(q.x()) < 2.0e9f && std::fabs(q.y()) < 2.0e9f)) return false;
    // The range check above keeps these casts within int and also rejects NaN. For example, 2.5
    // becomes 3 and -1.7 becomes -1.
    const int px = int(q.x() + 0.5f), py = int(q.y() + 0.5f);
    int count = 0;
    for (const SwfEdgePath& path : shape.paths) {
        // A new style group starts its own outlines, so the finished group is decided here. An
        // even count needs no reset, as only parity matters.
        if (path.newStyleGroup && count % 2 == 1) return true;
        // An edge filled on both sides or on neither is no border of the filled area.
        if ((path.fill0Style != nullptr) == (path.fill1Style != nullptr)) continue;
        for (size_t i = 0; i + 1 < path.points.size(); ++i) {
            const SwfPoint* a = &path.points[i];
            const SwfPoint* b = &path.points[i + 1];
            if (a->y == b->y) continue;
            if (a->y > b->y) std::swap(a, b);
            // The half-open range counts a vertex shared by two stacked edges once, not twice.
            if (!(a->y < py && py <= b->y)) continue;
            const double dy = double(b->y) - a->y;
            // After the swap dy is positive, so multiplying by it replaces a division without
            // turning the comparison. Edges at or left of the point count: for (0,0) to (10,10),
            // point (6,5) gives 60 >= 50 and counts, while (4,5) gives 40 and does not.
            if (double(px) * dy >= double(a->x) * dy + (double(b->x) - a->x) * (double(py) - a->y)) ++count;
        }
    }
    return count % 2 == 1;
}

}  // namespace

CoSwfRender::MyDef::MyDef() {
    property("outlineColor", &CoSwfRender::m_outlineColor);
    property("scale", &CoSwfRender::setScale);
    property("scaleV", &CoSwfRender::setScaleV);
    property("useShape", &CoSwfRender::m_useShape);
    property("shapeGo", &CoSwfRender::setShapeGo);
    property("colorScale", &CoSwfRender::m_colorScale);
    property("colorAdd", &CoSwfRender::m_colorAdd);
    property("instanceable", &CoSwfRender::m_instanceable);
    property("swfOverrideExtraScale", &CoSwfRender::m_overrideExtraScale);
    componentRef(&CoSwfRender::m_placement);
    componentRef(&CoSwfRender::m_source);
    WoGraphical::registerPickTest(typeName(), &pickSwf);
}

CoSwfRender::CoSwfRender() = default;

void CoSwfRender::start(int /*phase*/) {
    GameObject* owner = getOwner();
    Env* env = owner ? owner->getEnv() : nullptr;
    // Without a source the art was replaced (or never given): inert by design.
    if (!m_source || !m_placement || !env) return;
    m_renderable.m_owner = owner;
    m_renderable.m_draw = [this] { draw(); };
    // Without a sprite yet the renderable is still registered; draw() sets the slots again each
    // time.
    if (SwfSprite* base = m_source->sprite()) m_renderable.setDepthSlots(base->countLayers());
    WoGraphical::of(*env, m_placement->m_spaceName)->addRenderable(&m_renderable);
}

void CoSwfRender::draw() {
    SwfSprite* base = m_source ? m_source->sprite() : nullptr;
    if (!base) return;
    SwfSprite* anim = m_source->animSprite();
    m_renderable.setDepthSlots(std::max(1, (anim ? anim : base)->countLayers()));
    m_renderable.m_translucent = base->translucent;
    // Runs before the early return, so the base sprite's blocks are built even when nothing is
    // drawn.
    base->ensureRenderBlocks();
    if (m_useShape || m_shapeGo) return;
    const Mat3 m = m_placement->getTransform() * Mat3::scale(m_scale);
    SwfSprite* drawn = base;
    int frame = 0;
    if (anim) {
        anim->ensureRenderBlocks();
        frame = m_source->currentFrameIndex();
        drawn = anim;
    }
    drawn->render(m_renderable.m_drawDepth, frame, m, m_colorScale, m_colorAdd);
}

bool CoSwfRender::hitTest(const Vec2& point) {
    if (!m_source || !m_placement) return false;
    SwfSprite* base = m_source->sprite();
    if (!base || !base->swf) return false;
    Vec2 local = m_placement->getInverseTransform().transformPoint(point);
    local = Vec2(local.x() / m_scale.x(), local.y() / m_scale.x());
    return swfCharHitTest(base->swf->character(base->id), local, 0);
}

bool swfCharHitTest(SwfChar* c, const Vec2& q, int nesting) {
    if (!c || nesting > SwfReader::kMaxNesting) return false;
    const SwfBounds& b = c->bounds;
    // Written as a negated inside test so that NaN coordinates miss too.
    if (!(q.x() >= b.minX && q.x() <= b.maxX && q.y() >= b.minY && q.y() <= b.maxY)) return false;
    if (c->kind == SwfChar::kShape) return shapeHitTest(*static_cast<SwfShape*>(c), q);
    if (c->kind != SwfChar::kSprite) return false;
    auto* sprite = static_cast<SwfSprite*>(c);
    if (sprite->frames.empty()) return false;
    for (const SwfFrameAction& a : sprite->frames.front()) {
        if (a.hasColorTransform && a.colorTransform.multAlpha == 0) continue;
        if (!a.hasCharacter) continue;
        SwfChar* d = sprite->swf->character(a.characterId);
        if (!d) continue;
        if (d->kind == SwfChar::kSprite && static_cast<SwfSprite*>(d)->templ) continue;
        // The child's matrix maps child to parent, so its inverse takes the point down: with a
        // child moved by 100 in x, 130 becomes 30.
        const Vec2 p = a.hasMatrix ? a.matrix.inverse().transformPoint(q) : q;
        if (swfCharHitTest(d, p, nesting + 1)) return true;
    }
    return false;
}
