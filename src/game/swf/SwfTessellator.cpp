/*
 * Turns edge paths into index lists in stages that hand over through members. Flattened edges live
 * in an arena, and one map per fill points to them by start point; chaining empties those maps
 * into rings. Counting and thinning don't shorten the rings: they only change use counts, which
 * decide the points GLU is fed. GLU answers through callbacks that write to the current fill's
 * list, while one map from coordinates to index serves all fills. The stages depend on `run`'s
 * order, and counting must cover every fill before any ring is thinned.
 */
#include "swf/SwfTessellator.h"

#include "core/FormatString.h"
#include "core/Log.h"
#include "swf/Swf.h"
#include "swf/SwfShape.h"

#include <GL/glu.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>

namespace {

float squaredDistance(const Vec2& a, const Vec2& b) {
    const float dx = a.x() - b.x(), dy = a.y() - b.y();
    return dx * dx + dy * dy;
}

SwfTessellator* self(void* data) { return static_cast<SwfTessellator*>(data); }

void GLAPIENTRY onBegin(GLenum type, void* data) { self(data)->beginPrimitive(type); }
// The pointer is the cell passed to `gluTessVertex` or returned by `combineVertex`, so it must
// still point to an `unsigned` here.
void GLAPIENTRY onVertex(void* vertex, void* data) { self(data)->addPrimitiveVertex(*static_cast<unsigned*>(vertex)); }
// Nothing is left to flush, because triangles are written as their vertices arrive.
void GLAPIENTRY onEnd(void*) {}
void GLAPIENTRY onCombine(GLdouble coords[3], void* /*neighbours*/[4], GLfloat /*weights*/[4], void** out, void* data) {
    *out = self(data)->combineVertex(coords[0], coords[1]);
}

// GLU takes every callback through one function-pointer type.
template <class F>
_GLUfuncptr gluCallback(F f) {
    // The cast drops the signature, so the compiler can't check that a callback fits the GLU_TESS_
    // name it is registered under.
    return reinterpret_cast<_GLUfuncptr>(reinterpret_cast<void (*)()>(f));
}

}  // namespace

void tessellateSwfShape(Swf* swf, SwfShape* shape) {
    SwfTessellator t(swf, shape);
    t.run();
    shape->failed = t.failed;
}

// Copies the float bits, so points share a key only when bit-identical: 0.0 and -0.0 are different
// keys.
SwfTessellator::FloatPoint SwfTessellator::FloatPoint::of(const Vec2& p) {
    FloatPoint k;
    std::memcpy(&k.x, &p.x(), 4);
    std::memcpy(&k.y, &p.y(), 4);
    return k;
}

SwfTessellator::SwfTessellator(Swf* swf, SwfShape* shape) : m_swf(swf), m_shape(shape) {}
SwfTessellator::~SwfTessellator() = default;

// Meant for one call per object: the vertex map, use counts and point total are not reset here. If
// `buildSegments` gives up, the shape keeps no vertices and one empty triangle list per fill.
void SwfTessellator::run() {
    const size_t fills = m_shape->fillStyles.size();
    m_ringMaps.assign(fills, RingMap());
    m_rings.clear();
    for (size_t i = 0; i < fills; ++i) m_rings.push_back(StrongPtr<swftes::SpiderRings>(new swftes::SpiderRings()));
    m_shape->vertices.clear();
    m_shape->triangles.assign(fills, std::vector<unsigned>());
    if (!buildSegments()) return;
    for (size_t f = 0; f < fills; ++f) buildRings(f);
    // Counts first, over every ring, so that thinning one ring sees the points others share.
    for (const auto& rings : m_rings)
        for (const std::vector<Vec2>& ring : rings->rings)
            for (const Vec2& p : ring) ++m_useCounts[FloatPoint::of(p)];
    for (auto& rings : m_rings)
        for (std::vector<Vec2>& ring : rings->rings) thinRing(ring);
    for (size_t f = 0; f < fills; ++f) tessellateFill(f);
}

// Points come as anchor, control, anchor, with neighbouring curves sharing an anchor: five points
// make two curves, at i = 0 and 2.
bool SwfTessellator::buildSegments() {
    const float step = 1.0f / 49.0f;
    for (const SwfEdgePath& path : m_shape->paths) {
        const int f0 = path.fill0Style ? path.fill0Style->index : -1;
        const int f1 = path.fill1Style ? path.fill1Style->index : -1;
        if (f0 < 0 && f1 < 0) continue;
        for (size_t i = 0; i + 2 < path.points.size(); i += 2) {
            const Vec2 p0(float(path.points[i].x), float(path.points[i].y));
            const Vec2 c(float(path.points[i + 1].x), float(path.points[i + 1].y));
            const Vec2 p1(float(path.points[i + 2].x), float(path.points[i + 2].y));
            Segment seg{p0};
            // A control point equal to the end point marks a straight edge, which needs no samples
            // between its ends.
            if (path.points[i + 1] != path.points[i + 2]) {
                const Vec2 a = (c - p0) * 2.0f;
                const Vec2 b = p0 - c * 2.0f + p1;
                for (int k = 1; k <= 48; ++k) {
                    const float t = float(k) * step;
                    const Vec2 s = p0 + a * t + b * (t * t);
                    // Distances are squared, so 100 means ten units. Testing against `p1` too
                    // keeps the last sample from crowding the end point.
                    if (squaredDistance(s, seg.back()) >= 100.0f && squaredDistance(s, p1) >= 100.0f) seg.push_back(s);
                }
            }
            seg.push_back(p1);
            // Counts a stored copy for each filled side: a straight edge with fills on both sides
            // adds 4.
            m_points += seg.size() * ((f0 >= 0) + (f1 >= 0));
            if (m_points > kMaxPoints) {
                // The ring maps still hold pointers into the cleared arena, so the caller must
                // stop when this returns false.
                m_segmentArena.clear();
                logText("swfLoad", formatString("%s: shape %d has more than %d points once its curves are flattened; "
                                                "it is not drawn",
                                                m_swf->name, m_shape->id, kMaxPoints)
                                       .c_str());
                return false;
            }
            if (f1 >= 0) {
                // The deque keeps earlier elements in place as it grows, which the stored pointers
                // rely on.
                m_segmentArena.push_back(seg);
                addSegment(f1, &m_segmentArena.back());
            }
            if (f0 >= 0) {
                // The other side gets the same samples reversed rather than computed anew, so both
                // fills hold bit-identical points along their common edge.
                m_segmentArena.push_back(Segment(seg.rbegin(), seg.rend()));
                addSegment(f0, &m_segmentArena.back());
            }
        }
    }
    return true;
}

void SwfTessellator::addSegment(int fill, Segment* segment) {
    const Vec2& s = segment->front();
    m_ringMaps[size_t(fill)][IntPoint{int32_t(s.x()), int32_t(s.y())}].push_back(segment);
}

// Each segment is taken out of the map as it is walked, so it ends up in at most one ring and the
// loops finish. A zero-length segment ends where it starts and closes at once as a ring of one
// point.
void SwfTessellator::buildRings(size_t fill) {
    RingMap& map = m_ringMaps[fill];
    std::vector<IntPoint> starts;
    starts.reserve(map.size());
    for (const auto& entry : map) starts.push_back(entry.first);
    for (const IntPoint& start : starts) {
        for (;;) {
            std::vector<Segment*>& first = map[start];
            if (first.empty()) break;
            std::vector<Segment*> walk{first.back()};
            first.pop_back();
            IntPoint cur{int32_t(walk.back()->back().x()), int32_t(walk.back()->back().y())};
            Vec2 previous = walk.back()->front();
            bool closed = true;
            while (!(cur == start)) {
                auto found = map.find(cur);
                if (found == map.end() || found->second.empty()) {
                    closed = false;
                    break;
                }
                std::vector<Segment*>& list = found->second;
                const Vec2 here(float(cur.x), float(cur.y));
                const Vec2 inc = here - previous;
                size_t chosen = list.size();
                float chosenCross = 0;
                Vec2 best(0, 0);
                // Where several segments leave a point, the first is the initial choice. A later
                // one replaces it if the choice has a negative cross product and its own is not
                // negative, or if its chord lies within 90 degrees of the chosen chord. Arriving
                // along (10, 0), a choice of (0, -5) has cross -50 and loses to (0, 5) with cross
                // 50.
                for (size_t k = 0; k < list.size(); ++k) {
                    const Vec2 d = list[k]->back() - here;
                    const float cross = inc.x() * d.y() - inc.y() * d.x();
                    const float dot = d.x() * best.x() + d.y() * best.y();
                    if (chosen == list.size() || (chosenCross < 0 && cross >= 0) || dot > 0) {
                        chosen = k;
                        chosenCross = cross;
                        best = d;
                    }
                }
                Segment* next = list[chosen];
                list.erase(list.begin() + long(chosen));
                walk.push_back(next);
                previous = here;
                cur = IntPoint{int32_t(next->back().x()), int32_t(next->back().y())};
            }
            if (!closed) {
                // The segments walked so far are dropped, and the next start point is tried.
                // Segments still listed under this one can be used by later walks.
                failed = true;
                break;
            }
            std::vector<Vec2> ring;
            // Leaves out each segment's last point, because the next segment begins with it; the
            // last segment ends on the ring's first point. Four straight sides thus give four
            // points.
            for (const Segment* s : walk) ring.insert(ring.end(), s->begin(), s->end() - 1);
            m_rings[fill]->rings.push_back(std::move(ring));
        }
    }
}

// Makes one pass, deciding for each point whether it can go, and stops removing at three points
// left. The ring itself is unchanged: a removal lowers the point's shared count, so a point that
// another ring keeps is still fed for both.
void SwfTessellator::thinRing(std::vector<Vec2>& ring) {
    const size_t n = ring.size();
    if (n <= 3) return;
    size_t aliveCount = n;
    // Points after i are not visited yet, so alive; before i the nearest
    // alive point is the last one kept, or the ring's end while none is.
    const size_t none = n;
    size_t firstKept = none, lastKept = none;
    for (size_t i = 0; i < n && aliveCount > 3; ++i) {
        const size_t before = lastKept != none ? lastKept : n - 1;
        const size_t after = i + 1 < n ? i + 1 : firstKept;
        assert(after != none);  // more than three alive: one was kept before the last point
        // Every point removed since the last kept one is measured against the
        // chord again, so a run is cut short where that would cost more than it saves.
        const size_t between = (after + n - before - 1) % n;
        float error = 0;
        if (between > kMaxThinRun) {
            // An infinite error forces the point to be kept, which ends the run.
            error = std::numeric_limits<float>::infinity();
        } else {
            const Vec2& a = ring[before];
            const Vec2& b = ring[after];
            const Vec2 chord = b - a;
            const float length = std::sqrt(chord.x() * chord.x() + chord.y() * chord.y());
            for (size_t k = (before + 1) % n; k != after; k = (k + 1) % n) {
                const Vec2& p = ring[k];
                // A chord of no length has no normal: the distance to its end stands in.
                const float e = length > 0
                                    ? std::fabs((-chord.y() * (p.x() - b.x()) + chord.x() * (p.y() - b.y())) / length)
                                    : std::sqrt(squaredDistance(p, b));
                error = std::max(error, e);
            }
        }
        // The error is the largest distance from the chord, scaled to pixels. For a chord from (0,
        // 0) to (100, 0), a point at (50, 5) is off by 5: at scale 0.05 that is 0.25 and it goes,
        // at 0.2 it is 1 and it stays.
        if (error * m_shape->displayScale <= 0.5f) {
            --aliveCount;
            --m_useCounts[FloatPoint::of(ring[i])];
        } else {
            if (firstKept == none) firstKept = i;
            lastKept = i;
        }
    }
}

// Returns a new cell on each call, even for a known point, while equal points share one vertex
// index. GLU holds these pointers until the polygon ends, so the cells must not move; the deque
// ensures that.
unsigned* SwfTessellator::indexCell(const Vec2& p) {
    const FloatPoint key = FloatPoint::of(p);
    auto found = m_vertexMap.find(key);
    unsigned index;
    if (found != m_vertexMap.end()) {
        index = found->second;
    } else {
        index = unsigned(m_shape->vertices.size());
        m_shape->vertices.push_back(p);
        m_vertexMap.emplace(key, index);
    }
    m_cellArena.push_back(index);
    return &m_cellArena.back();
}

void SwfTessellator::tessellateFill(size_t fill) {
    m_output = &m_shape->triangles[fill];
    m_output->clear();
    const swftes::SpiderRings& rings = *m_rings[fill];
    if (rings.rings.empty()) return;
    GLUtesselator* tess = gluNewTess();
    if (!tess) return;
    gluTessCallback(tess, GLU_TESS_BEGIN_DATA, gluCallback(&onBegin));
    gluTessCallback(tess, GLU_TESS_VERTEX_DATA, gluCallback(&onVertex));
    gluTessCallback(tess, GLU_TESS_END_DATA, gluCallback(&onEnd));
    // GLU needs this callback wherever contours cross or points coincide, as it must then create a
    // vertex.
    gluTessCallback(tess, GLU_TESS_COMBINE_DATA, gluCallback(&onCombine));
    gluTessBeginPolygon(tess, this);
    for (const std::vector<Vec2>& ring : rings.rings) {
        gluTessBeginContour(tess);
        const Vec2* firstFed = nullptr;
        for (const Vec2& p : ring) {
            // A count of zero means that every ring using the point dropped it. If only one of two
            // rings did, the count is 1 and both feed it, so neighbouring fills keep matching
            // borders.
            if (m_useCounts[FloatPoint::of(p)] <= 0) continue;
            GLdouble xyz[3] = {p.x(), p.y(), 0};
            gluTessVertex(tess, xyz, indexCell(p));
            if (!firstFed) firstFed = &p;
        }
        if (firstFed) {
            GLdouble xyz[3] = {firstFed->x(), firstFed->y(), 0};
            gluTessVertex(tess, xyz, indexCell(*firstFed));
        }
        gluTessEndContour(tess);
    }
    gluTessEndPolygon(tess);
    gluDeleteTess(tess);
    m_output = nullptr;
}

void SwfTessellator::beginPrimitive(unsigned type) {
    m_primitiveType = type;
    m_primitiveCount = 0;
}

// Unpacks GLU's primitives into plain triangles. Fans and strips do arrive, because no edge flag
// callback is set to restrict GLU to separate triangles.
void SwfTessellator::addPrimitiveVertex(unsigned index) {
    if (!m_output) return;
    ++m_primitiveCount;
    switch (m_primitiveType) {
    case GL_TRIANGLES:
        m_triangle[(m_primitiveCount - 1) % 3] = index;
        if (m_primitiveCount % 3 == 0) emitTriangle(m_triangle[0], m_triangle[1], m_triangle[2]);
        break;
    case GL_TRIANGLE_FAN:
        if (m_primitiveCount == 1) {
            m_fanFirst = index;
        } else if (m_primitiveCount == 2) {
            m_fanPrevious = index;
        } else {
            // Fan vertices 0, 1, 2, 3 give (0, 1, 2) and (0, 2, 3).
            emitTriangle(m_fanFirst, m_fanPrevious, index);
            m_fanPrevious = index;
        }
        break;
    case GL_TRIANGLE_STRIP:
        if (m_primitiveCount == 1) {
            m_stripA = index;
        } else if (m_primitiveCount == 2) {
            m_stripB = index;
        } else {
            emitTriangle(m_stripA, m_stripB, index);
            // Replacing the two held vertices in turn keeps the winding constant: strip vertices 0
            // to 4 give (0, 1, 2), (2, 1, 3) and (2, 3, 4).
            if (m_primitiveCount % 2 == 1) {
                m_stripA = index;
            } else {
                m_stripB = index;
            }
        }
        break;
    default: break;
    }
}

void SwfTessellator::emitTriangle(unsigned a, unsigned b, unsigned c) {
    // The first point of a ring is fed twice to close it; GLU may hand the
    // pair back as a triangle with no area, which would only cost vertices.
    if (a == b || b == c || a == c) return;
    m_output->insert(m_output->end(), {a, b, c});
}

// Goes through the same lookup as ring points, so a crossing that rounds to a known point reuses
// its index.
unsigned* SwfTessellator::combineVertex(double x, double y) { return indexCell(Vec2(float(x), float(y))); }
