#include "builder/hud/CoTutorialBox.h"

#include "core/FormatString.h"
#include "core/Log.h"
#include "object/CoPlacement.h"
#include "object/Env.h"
#include "object/GoTempl.h"
#include "render/CoSpriteRender.h"
#include "render/WoGraphical.h"
#include "shape/CoShapeSource.h"
#include "shape/ShapeConvexPoly.h"
#include "shape/ShapeMulti.h"
#include "ship/contracts/BattlePhase.h"
#include "swf/CoSwfRender.h"

#include <algorithm>
#include <cmath>

namespace {

enum Fault : unsigned {
    kNoPlacement = 1,
    kNoShapeSource = 2,
    kNoOutline = 4,
    kNoOutlineSource = 8,
    kTargetWithoutPlacement = 16,
    kAnchorWithoutPlacement = 32,
};

const char* const kUiSpace = "ui";

// The vector scaled to length 1; unchanged when its length is 0.
Vec2 normalisedOrSame(const Vec2& v) {
    const float length = v.length();
    return length > 0.0f ? v * (1.0f / length) : v;
}

float cross(const Vec2& a, const Vec2& b) { return a.x() * b.y() - a.y() * b.x(); }

StrongPtr<ShapeConvexPoly> convexPoly(const VertexList& vertices) {
    StrongPtr<ShapeConvexPoly> poly(new ShapeConvexPoly);
    poly->setVertices(vertices);
    poly->rebuild();
    return poly;
}

// Whether the target's own art accepts the point of its space; a target
// without art never does.
bool artHits(GameObject* target, const Vec2& point) {
    if (CoSpriteRender* sprite = target->find<CoSpriteRender>()) return sprite->m_placement && sprite->hitTest(point);
    if (CoSwfRender* swf = target->find<CoSwfRender>()) return swf->m_placement && swf->hitTest(point);
    return false;
}

bool hasArt(GameObject* target) { return target->find<CoSpriteRender>() || target->find<CoSwfRender>(); }

// Whether the target's art accepts one of 16 points on the circle of that
// radius round the "ui" point: art the circle crosses is found while it
// reaches within 98% of the radius.
bool artNear(GameObject* target, const Vec2& centre, float radius) {
    const std::string& space = target->co<CoPlacement>()->m_spaceName;
    for (int i = 0; i < 16; ++i) {
        const float angle = float(i) * 0.39269908f;
        const Vec2 at = centre + Vec2(std::cos(angle), std::sin(angle)) * radius;
        if (artHits(target, mapPointBetweenSpaces(target->getEnv(), kUiSpace, space, at))) return true;
    }
    return false;
}

}  // namespace

Vec2 mapPointBetweenSpaces(Env* env, const std::string& from, const std::string& to, const Vec2& point) {
    if (!env || from == to) return point;
    return WoGraphical::of(*env, from)->pointToSpace(to, point);
}

CoTutorialBox::MyDef::MyDef() {
    m_steersTheGame = true;
    property("targets", &CoTutorialBox::m_targets);
    property("width", &CoTutorialBox::m_width);
    property("height", &CoTutorialBox::m_height);
    property("margin", &CoTutorialBox::m_margin);
    componentRef(&CoTutorialBox::m_shapeSource);
    componentRef(&CoTutorialBox::m_placement);
}

CoTutorialBox::CoTutorialBox() = default;
CoTutorialBox::~CoTutorialBox() = default;

void CoTutorialBox::start(int /*phase*/) {
    m_box[0] = -m_margin;
    m_box[1] = -m_margin;
    m_box[2] = m_width + m_margin;
    m_box[3] = m_height + m_margin;
    addThinker(3.0f);
}

void CoTutorialBox::update(float dt) {
    GameObject* owner = getOwner();
    if (isBattleIntroStarted(owner->getEnv())) {
        owner->kill();
        return;
    }
    if (m_appearTimer > 0.0f) m_appearTimer -= dt;
    rebuildShape();
}

void CoTutorialBox::onKill() { m_targets.clear(); }

void CoTutorialBox::setTarget(GameObject* target) { m_targets.push_back(StrongPtr<GameObject>(target)); }

void CoTutorialBox::reportOnce(unsigned bit, const std::string& text) {
    if (m_reported & bit) return;
    m_reported |= bit;
    logLine("error", formatString("tutorialBox on %s: %s", templPathOf(getOwner()), text).c_str());
}

void CoTutorialBox::placeAt(GameObject* anchor, float alignX, float alignY, float offsetX, float offsetY) {
    if (!anchor) return;
    if (!m_placement) {
        reportOnce(kNoPlacement, "the popup has no placement; it is neither placed nor drawn");
        return;
    }
    CoPlacement* anchorPlacement = anchor->find<CoPlacement>();
    if (!anchorPlacement) {
        reportOnce(kAnchorWithoutPlacement,
                   formatString("the anchor %s has no placement; the popup stays where it is", templPathOf(anchor)));
        return;
    }
    const Vec2 at = mapPointBetweenSpaces(anchor->getEnv(), anchorPlacement->m_spaceName, kUiSpace,
                                          anchorPlacement->getTransform().getPosition()) +
                    Vec2(offsetX, offsetY);
    const float w = m_box[2] - m_box[0], h = m_box[3] - m_box[1];
    const Vec2 centre((m_box[0] + m_box[2]) * 0.5f, (m_box[1] + m_box[3]) * 0.5f);
    m_placement->setTransform(Mat3::translation(at - centre - Vec2(alignX * w * 0.5f, alignY * h * 0.5f)));
}

bool CoTutorialBox::findTip(GameObject* target, const Vec2& boxCentre, Vec2& tip) {
    CoPlacement* placement = target->find<CoPlacement>();
    if (!placement) {
        reportOnce(kTargetWithoutPlacement,
                   formatString("the target %s has no placement; it gets no pointer", templPathOf(target)));
        return false;
    }
    Env* env = target->getEnv();
    const std::string& space = placement->m_spaceName;
    const Vec2 from = mapPointBetweenSpaces(env, kUiSpace, space, boxCentre);
    const Vec2 origin = placement->getTransform().getPosition();
    const Vec2 originUi = mapPointBetweenSpaces(env, space, kUiSpace, origin);
    if (!hasArt(target)) {
        tip = originUi;
        return true;
    }
    // Halving keeps the hit tests per frame to the logarithm of the distance.
    Vec2 outside = from, inside = (from + origin) * 0.5f;
    while ((inside - origin).length() > 1.0f && !artHits(target, inside)) {
        outside = inside;
        inside = (inside + origin) * 0.5f;
    }
    if (!artHits(target, inside)) {
        tip = mapPointBetweenSpaces(env, space, kUiSpace, inside);
        return true;
    }
    // The art's edge between the two, to within 1/4096 of the distance.
    for (int i = 0; i < 12; ++i) {
        const Vec2 mid = (inside + outside) * 0.5f;
        if (artHits(target, mid)) {
            inside = mid;
        } else {
            outside = mid;
        }
    }
    // Out from the edge towards the box until the pointer's end, outline
    // included, leaves the art in sight, however the edge runs there.
    tip = mapPointBetweenSpaces(env, space, kUiSpace, outside);
    const Vec2 away = normalisedOrSame(boxCentre - originUi) * kPointerStep;
    for (int i = 0; i < kMaxPointerSteps && artNear(target, tip, kPointerGap); ++i) tip += away;
    return true;
}

void CoTutorialBox::rebuildShape() {
    if (!m_placement) {
        reportOnce(kNoPlacement, "the popup has no placement; it is neither placed nor drawn");
        return;
    }
    const float t = m_appearTimer / m_appearTime;
    const float s = std::min(1.0f, 1.0f - t * t);
    m_box[0] = -m_margin * s;
    m_box[1] = -m_margin * s;
    m_box[2] = (m_width + m_margin) * s;
    m_box[3] = (m_height + m_margin) * s;
    const Vec2 lo = boxMin(), hi = boxMax();

    StrongPtr<ShapeMulti> shape(new ShapeMulti);
    shape->addShape(convexPoly({lo, Vec2(hi.x(), lo.y()), hi, Vec2(lo.x(), hi.y())}));

    const Mat3& m = m_placement->getTransform();
    const Vec2 popupAt = m.getPosition();
    const Vec2 boxCentre = popupAt + (lo + hi) * 0.5f;
    for (size_t i = 0; i < m_targets.size();) {
        GameObject* target = m_targets[i].get();
        if (target && target->isDead()) {
            m_targets.erase(m_targets.begin() + long(i));
            continue;
        }
        ++i;
        Vec2 tipUi;
        if (!target || !findTip(target, boxCentre, tipUi)) continue;
        // Into the popup's frame: the transpose of its rotation undoes it.
        const Vec2 d = tipUi - popupAt;
        const Vec2 tip(d.x() * m(0, 0) + d.y() * m(1, 0), d.x() * m(0, 1) + d.y() * m(1, 1));
        const Vec2 c(std::clamp(tip.x(), lo.x(), hi.x()), std::clamp(tip.y(), lo.y(), hi.y()));
        // Beside the box the base runs along y; beyond its top or bottom edge, along x.
        const int axis = std::fabs(tip.y() - c.y()) < std::fabs(tip.x() - c.x()) ? 1 : 0;
        float toMin = lo[axis] - c[axis], toMax = hi[axis] - c[axis];
        const float edge = std::fabs(toMin - toMax);
        if (edge > kMaxPointerBase) {
            toMin *= kMaxPointerBase / edge;
            toMax *= kMaxPointerBase / edge;
        }
        Vec2 p1 = c, p2 = c;
        p1[axis] += toMin;
        p2[axis] += toMax;
        if (cross(p1 - tip, p2 - p1) < 0.0f) {
            shape->addShape(convexPoly({p2, p1, tip}));
        } else {
            shape->addShape(convexPoly({tip, p1, p2}));
        }
    }
    shape->rebuild();
    if (m_shapeSource) {
        m_shapeSource->setShape(shape);
    } else {
        reportOnce(kNoShapeSource, "the popup has no shapeSource; its box is not drawn");
    }
    rebuildOutline(*shape);
}

void CoTutorialBox::rebuildOutline(const ShapeMulti& shape) {
    GameObject* outline = getOwner()->findChild("outline");
    if (!outline) {
        reportOnce(kNoOutline, "the popup has no child \"outline\"; no outline is drawn");
        return;
    }
    CoShapeSource* source = outline->find<CoShapeSource>();
    if (!source) {
        reportOnce(kNoOutlineSource, "the popup's \"outline\" has no shapeSource; no outline is drawn");
        return;
    }
    const float w = kOutlineWidth;
    StrongPtr<ShapeMulti> grown(new ShapeMulti);
    for (const StrongPtr<Shape>& part : shape.shapes()) {
        const VertexList& v = static_cast<const ShapeConvexPoly&>(*part).vertices();
        const size_t n = v.size();
        VertexList out;
        out.reserve(n * 2);
        for (size_t i = 0; i < n; ++i) {
            const Vec2& prev = v[(i + n - 1) % n];
            const Vec2& cur = v[i];
            const Vec2& next = v[(i + 1) % n];
            const Vec2 din = normalisedOrSame(cur - prev), dout = normalisedOrSame(next - cur);
            const Vec2 nin(din.y(), -din.x()), nout(dout.y(), -dout.x());
            const Vec2 b = normalisedOrSame(nin + nout);
            const float k = 1.0f / std::min(Vec2::dot(b, nin), Vec2::dot(b, nout));
            // Edges that continue each other meet in one mitred point; a
            // sharper corner (and a degenerate one, whose k is not finite)
            // is cut flat 8 units past it.
            if (k <= 1.0f && std::isfinite(k)) {
                out.push_back(cur + b * (w * k));
            } else {
                out.push_back(cur + nin * w + din * w);
                out.push_back(cur + nout * w - dout * w);
            }
        }
        grown->addShape(convexPoly(out));
    }
    grown->rebuild();
    source->setShape(grown);
}
