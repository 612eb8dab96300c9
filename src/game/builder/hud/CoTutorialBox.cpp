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
#include "swf/CoSwfSource.h"
#include "swf/SwfSprite.h"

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

// Whether the target's art accepts the "ui" point.
bool artHitsUi(GameObject* target, const Vec2& point) {
    const std::string& space = target->co<CoPlacement>()->m_spaceName;
    return artHits(target, mapPointBetweenSpaces(target->getEnv(), kUiSpace, space, point));
}

// Whether the target's art comes within the radius of the "ui" point: the
// point itself, and 16 points on each of the circles of the radius and of
// half of it (art smaller than the circle is met by the inner one).
bool artNear(GameObject* target, const Vec2& centre, float radius) {
    if (artHitsUi(target, centre)) return true;
    for (const float r : {radius, radius * 0.5f}) {
        for (int i = 0; i < 16; ++i) {
            const float angle = float(i) * 0.39269908f;
            if (artHitsUi(target, centre + Vec2(std::cos(angle), std::sin(angle)) * r)) return true;
        }
    }
    return false;
}

// The target's neighbours: the other live, shown direct children of its
// parent with art of their own, but for art behind the target (a backdrop
// under its origin), which it shares no edge with.
std::vector<GameObject*> neighboursOf(GameObject* target) {
    std::vector<GameObject*> out;
    GameObject* parent = target->getParent();
    CoPlacement* placement = target->find<CoPlacement>();
    if (!parent || !placement) return out;
    const Vec2 origin = placement->getTransform().getPosition();
    for (const StrongPtr<GameObject>& child : parent->children()) {
        GameObject* other = child.get();
        if (other == target || !isLiveObject(other) || !other->isActive() || !hasArt(other)) continue;
        CoPlacement* at = other->find<CoPlacement>();
        if (!at) continue;
        const Vec2 there = mapPointBetweenSpaces(target->getEnv(), placement->m_spaceName, at->m_spaceName, origin);
        if (!artHits(other, there)) out.push_back(other);
    }
    return out;
}

// The base of a pointer to the point, in the popup's frame, on the box of
// corners lo and hi: on the edge nearest the point (beside the box it runs
// along y; beyond its top or bottom edge, along x), about the point clamped
// into the box, at most kMaxPointerBase long.
void pointerBase(const Vec2& point, const Vec2& lo, const Vec2& hi, Vec2& p1, Vec2& p2) {
    const Vec2 c(std::clamp(point.x(), lo.x(), hi.x()), std::clamp(point.y(), lo.y(), hi.y()));
    const int axis = std::fabs(point.y() - c.y()) < std::fabs(point.x() - c.x()) ? 1 : 0;
    float toMin = lo[axis] - c[axis], toMax = hi[axis] - c[axis];
    const float edge = std::fabs(toMin - toMax);
    if (edge > CoTutorialBox::kMaxPointerBase) {
        toMin *= CoTutorialBox::kMaxPointerBase / edge;
        toMax *= CoTutorialBox::kMaxPointerBase / edge;
    }
    p1 = c;
    p2 = c;
    p1[axis] += toMin;
    p2[axis] += toMax;
}

// The middle of the target's art, in its space: of its SWF art's bounds, or
// its origin for other art and none.
Vec2 artMiddle(GameObject* target) {
    const Mat3& frame = target->co<CoPlacement>()->getTransform();
    CoSwfRender* art = target->find<CoSwfRender>();
    SwfSprite* sprite = art && art->m_source ? art->m_source->sprite() : nullptr;
    if (!sprite || sprite->bounds.empty()) return frame.getPosition();
    const SwfBounds& b = sprite->bounds;
    const float scale = art->m_scale.x();
    return frame.transformPoint(Vec2((b.minX + b.maxX) * 0.5f * scale, (b.minY + b.maxY) * 0.5f * scale));
}

// The end of a pointer as the screen draws it: the triangle's tip, and the
// two ends of the flat cut its outline makes past the tip, whose middle is
// the pointer's point.
struct PointerEnd {
    Vec2 tip, cut1, cut2;
};

// The pointer of base p1 p2 whose drawn end has its middle on the point. The
// outline cuts a tip of half angle a flat, w (cos a + sin a) past it along
// its bisector and w (cos a - sin a) either side; the angle depends on where
// the tip lies, so two rounds settle it. A point nearer the base than twice
// that reach gets a tip halfway to it.
PointerEnd pointerEndingOn(const Vec2& point, const Vec2& p1, const Vec2& p2) {
    const float w = CoTutorialBox::kOutlineWidth;
    const float room = 0.5f * (point - (p1 + p2) * 0.5f).length();
    PointerEnd end;
    end.tip = point;
    for (int round = 0; round < 3; ++round) {
        const Vec2 e1 = normalisedOrSame(p1 - end.tip), e2 = normalisedOrSame(p2 - end.tip);
        const float half = 0.5f * std::acos(std::clamp(Vec2::dot(e1, e2), -1.0f, 1.0f));
        const Vec2 out = normalisedOrSame(e1 + e2) * -1.0f, across(-out.y(), out.x());
        const Vec2 cutMiddle = end.tip + out * (w * (std::cos(half) + std::sin(half)));
        const Vec2 spread = across * (w * (std::cos(half) - std::sin(half)));
        end.cut1 = cutMiddle + spread;
        end.cut2 = cutMiddle - spread;
        if (round < 2) end.tip = point - out * std::min(w * (std::cos(half) + std::sin(half)), room);
    }
    return end;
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
    showContent(m_appearTimer <= 0.0f);
    addThinker(3.0f);
}

void CoTutorialBox::showContent(bool shown) {
    GameObject* outline = getOwner()->findChild("outline");
    for (const StrongPtr<GameObject>& child : getOwner()->children()) {
        if (child.get() != outline && isLiveObject(child.get())) child->setActive(shown);
    }
}

void CoTutorialBox::update(float dt) {
    GameObject* owner = getOwner();
    if (isBattleIntroStarted(owner->getEnv())) {
        owner->kill();
        return;
    }
    if (m_appearTimer > 0.0f) m_appearTimer -= dt;
    rebuildShape();
    // The text is laid out for the full box: over a box still growing in it
    // would cross its edges.
    showContent(m_appearTimer <= 0.0f);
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

bool CoTutorialBox::pointCandidates(GameObject* target, const Vec2& boxCentre, std::vector<Vec2>& points) {
    points.clear();
    CoPlacement* placement = target->find<CoPlacement>();
    if (!placement) {
        reportOnce(kTargetWithoutPlacement,
                   formatString("the target %s has no placement; it gets no pointer", templPathOf(target)));
        return false;
    }
    Env* env = target->getEnv();
    const std::string& space = placement->m_spaceName;
    const Vec2 from = mapPointBetweenSpaces(env, kUiSpace, space, boxCentre);
    const Vec2 aim = artMiddle(target);
    const Vec2 aimUi = mapPointBetweenSpaces(env, space, kUiSpace, aim);
    if (!hasArt(target)) {
        points.push_back(aimUi);
        return true;
    }
    // Halving keeps the hit tests per frame to the logarithm of the distance.
    Vec2 outside = from, inside = (from + aim) * 0.5f;
    while ((inside - aim).length() > 1.0f && !artHits(target, inside)) {
        outside = inside;
        inside = (inside + aim) * 0.5f;
    }
    if (!artHits(target, inside)) {
        points.push_back(mapPointBetweenSpaces(env, space, kUiSpace, inside));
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
    // In from the rim, step by step, to the art's middle.
    const Vec2 rim = mapPointBetweenSpaces(env, space, kUiSpace, inside);
    const Vec2 in = normalisedOrSame(aimUi - rim);
    const float depth = (aimUi - rim).length();
    for (float d = kPointDepth; d < depth; d += kPointStep) points.push_back(rim + in * d);
    points.push_back(aimUi);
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
        std::vector<Vec2> points;
        if (!target || !target->isActive() || !pointCandidates(target, boxCentre, points)) continue;
        const bool art = hasArt(target);
        const std::vector<GameObject*> neighbours = art ? neighboursOf(target) : std::vector<GameObject*>();
        // On the art and clear of every neighbour's: what the player who
        // points there points at.
        const auto onTarget = [&](const Vec2& at, float gap) {
            return artHitsUi(target, at) && std::none_of(neighbours.begin(), neighbours.end(),
                                                         [&](GameObject* n) { return artNear(n, at, gap); });
        };
        // The first point from the rim in whose drawn end lies wholly on the
        // target; else the first on it; else the last, the art's middle. So
        // the pointer goes no further in than its end needs, and on art
        // narrower than its end it stops at the rim.
        Vec2 tip, p1, p2;
        int fallback = -1;
        for (size_t k = 0; k < points.size(); ++k) {
            // Into the popup's frame: the transpose of its rotation undoes it.
            const Vec2 d = points[k] - popupAt;
            const Vec2 point(d.x() * m(0, 0) + d.y() * m(1, 0), d.x() * m(0, 1) + d.y() * m(1, 1));
            pointerBase(point, lo, hi, p1, p2);
            const PointerEnd end = pointerEndingOn(point, p1, p2);
            tip = end.tip;
            if (!art || k + 1 == points.size()) break;
            if (!onTarget(points[k], kNeighbourGap)) continue;
            if (onTarget(m.transformPoint(end.cut1), kPointDepth) &&
                onTarget(m.transformPoint(end.cut2), kPointDepth)) {
                fallback = -1;
                break;
            }
            if (fallback < 0) fallback = int(k);
        }
        if (fallback >= 0) {
            const Vec2 d = points[size_t(fallback)] - popupAt;
            const Vec2 point(d.x() * m(0, 0) + d.y() * m(1, 0), d.x() * m(0, 1) + d.y() * m(1, 1));
            pointerBase(point, lo, hi, p1, p2);
            tip = pointerEndingOn(point, p1, p2).tip;
        }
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
