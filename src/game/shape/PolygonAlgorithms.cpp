/*
 * Provides the polygon arithmetic under the shapes: area and winding, normals, inside tests,
 * cutting, curve bands and random points. Winding is what ties the functions together, because the
 * convex test takes its outward normals from a counter-clockwise order, so rings must be oriented
 * before they reach it. Inside tests come in two kinds: an even-odd one on whole pixels that works
 * for any outline, and a float one for convex lists that returns the point itself when it is
 * inside.
 */
#include "shape/PolygonAlgorithms.h"

#include "core/Random.h"
#include "shape/Shape.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

namespace {

// A shape without area would keep rejection sampling going forever.
constexpr int kMaxRejectionDraws = 1000;

}  // namespace

int truncateToInt(float v) {
    if (std::isnan(v)) return 0;
    // INT_MAX as a float rounds up to 2^31, so the comparison must include equality; converting a
    // float beyond the int range is undefined.
    if (v >= static_cast<float>(INT_MAX)) return INT_MAX;
    if (v <= static_cast<float>(INT_MIN)) return INT_MIN;
    return static_cast<int>(v);
}

float signedArea(const VertexList& list) {
    float sum = 0.0f;
    const size_t n = list.size();
    for (size_t i = 0; i < n; ++i) {
        const Vec2& a = list[i];
        const Vec2& b = list[(i + 1) % n];
        sum += a.x() * b.y() - a.y() * b.x();
    }
    return sum * 0.5f;
}

bool isCounterClockwise(const VertexList& list) { return signedArea(list) > 0.0f; }

float polygonArea(const VertexList& list) { return std::fabs(signedArea(list)); }

Vec2 normaliseOrKeep(const Vec2& v) {
    const float len = v.length();
    return len > 0.0f ? v / len : v;
}

Vec2 outwardNormal(const Vec2& a, const Vec2& b) {
    const Vec2 e = b - a;
    return normaliseOrKeep(Vec2(e.y(), -e.x()));
}

Vec2 leftNormal(const Vec2& a, const Vec2& b) {
    const Vec2 e = b - a;
    return normaliseOrKeep(Vec2(-e.y(), e.x()));
}

Vec2 closestPointOnSegment(const Vec2& p, const Vec2& a, const Vec2& b) {
    const Vec2 ab = b - a;
    const float len2 = ab.lengthSquared();
    // Written as a negation so that a length that is not a number also ends here instead of
    // reaching the division.
    if (!(len2 > 0.0f)) return a;
    float t = Vec2::dot(p - a, ab) / len2;
    if (t < 0.0f) t = 0.0f;
    if (t > 1.0f) t = 1.0f;
    return a + ab * t;
}

bool pointInRingInt(const Vec2& p, const VertexList& ring) {
    // 64-bit products: whole-pixel coordinates may be large enough to overflow int.
    const int64_t px = truncateToInt(p.x());
    const int64_t py = truncateToInt(p.y());
    const size_t n = ring.size();
    int crossings = 0;
    for (size_t i = 0; i < n; ++i) {
        int64_t ax = truncateToInt(ring[i].x()), ay = truncateToInt(ring[i].y());
        int64_t bx = truncateToInt(ring[(i + 1) % n].x()), by = truncateToInt(ring[(i + 1) % n].y());
        // lo is the end with the smaller y, b when they are equal.
        int64_t lox = bx, loy = by, hix = ax, hiy = ay;
        if (ay < by) {
            lox = ax;
            loy = ay;
            hix = bx;
            hiy = by;
        }
        // The upper end is excluded, so a vertex shared by two rising edges counts once, and
        // horizontal edges are skipped before the division by their height.
        if (loy == hiy || py < loy || py >= hiy) continue;
        const int64_t xc = lox + (py - loy) * (hix - lox) / (hiy - loy);
        // Counts edges at or to the left of the point. For a square from 0 to 10, (0, 5) crosses
        // one edge and is inside, while (10, 5) crosses two and is outside.
        if (px >= xc) ++crossings;
    }
    return (crossings & 1) != 0;
}

// The test is one-way: a small ring inside a large one touches it, but the large one does not
// touch the small one.
bool ringTouchesRing(const VertexList& a, const VertexList& b) {
    for (const Vec2& v : a)
        if (pointInRingInt(v, b)) return true;
    return false;
}

Vec2 closestPointOnConvex(const Vec2& p, const VertexList& list, float margin) {
    const size_t n = list.size();
    for (size_t i = 0; i < n; ++i) {
        const Vec2& a = list[i];
        const Vec2& b = list[(i + 1) % n];
        const Vec2 nrm = outwardNormal(a, b);
        // Needs counter-clockwise vertices. An edge without length has a zero normal and so cannot
        // reject a point at margin 0.
        if (Vec2::dot(p, nrm) > Vec2::dot(a, nrm) + margin) return closestPointOnSegment(p, a, b);
    }
    return p;
}

bool containsPointConvex(const Vec2& p, const VertexList& list) { return closestPointOnConvex(p, list, 0.0f) == p; }

std::optional<Vec2> rayPairIntersection(const Vec2& q1, const Vec2& p1, const Vec2& p0, const Vec2& q0) {
    const Vec2 d1 = normaliseOrKeep(q1 - p1);
    const Vec2 d2 = normaliseOrKeep(q0 - p0);
    const float k = d2.x() * d1.y() - d2.y() * d1.x();
    // With unit directions k is the sine of the angle between the rays; it is also 0 when either
    // ray has no length.
    if (std::fabs(k) < 1.1920929e-7f) return std::nullopt;
    // cross(a, d) = d.x a.y − d.y a.x
    auto crossAd = [](const Vec2& a, const Vec2& d) { return d.x() * a.y() - d.y() * a.x(); };
    const float t1 = (crossAd(p0, d2) - crossAd(p1, d2)) / k;
    if (t1 < 0.0f || t1 > (q1 - p1).length() + 10.0f) return std::nullopt;
    const Vec2 x = p1 + d1 * t1;
    const float t2 = Vec2::dot(d2, x - p0);
    if (t2 < 0.0f || t2 > (q0 - p0).length() + 10.0f) return std::nullopt;
    return x;
}

// With three nested squares the outer touches none, the middle one and the inner two, so only the
// middle ends up clockwise.
void normaliseRingOrientation(std::vector<VertexList>& rings) {
    for (VertexList& ring : rings)
        if (!isCounterClockwise(ring)) std::reverse(ring.begin(), ring.end());
    // Nesting does not depend on orientation, so count before reversing any.
    std::vector<bool> odd(rings.size(), false);
    for (size_t i = 0; i < rings.size(); ++i) {
        int touches = 0;
        for (size_t j = 0; j < rings.size(); ++j)
            if (j != i && ringTouchesRing(rings[i], rings[j])) ++touches;
        odd[i] = (touches & 1) != 0;
    }
    for (size_t i = 0; i < rings.size(); ++i)
        if (odd[i]) std::reverse(rings[i].begin(), rings[i].end());
}

namespace {

void splitElongatedDepth(const VertexList& piece, std::vector<VertexList>& out, int depth) {
    const size_t n = piece.size();
    if (n < 3) return;
    std::vector<float> len(n);
    for (size_t i = 0; i < n; ++i) len[i] = (piece[(i + 1) % n] - piece[i]).length();
    const float shortest = *std::min_element(len.begin(), len.end());
    // The negated test also drops pieces whose shortest length is not a number.
    if (!(shortest > 0.0f)) return;
    const size_t longest = static_cast<size_t>(std::max_element(len.begin(), len.end()) - len.begin());
    // Each cut at least halves the longest edge; the depth limit only guards
    // against input whose lengths are not numbers.
    if (len[longest] < 4.0f * shortest || depth >= 32) {
        out.push_back(piece);
        return;
    }
    // Starts from any index other than the longest edge, so that the loop below cannot pick the
    // same edge twice.
    size_t second = longest == 0 ? 1 : 0;
    for (size_t i = 0; i < n; ++i)
        if (i != longest && len[i] > len[second]) second = i;
    const Vec2 midLongest = (piece[longest] + piece[(longest + 1) % n]) * 0.5f;
    const Vec2 midSecond = (piece[second] + piece[(second + 1) % n]) * 0.5f;
    // Both halves walk the vertices in the original order, which keeps the winding. An 8 by 1
    // rectangle is cut into two of 4 by 1; these are exactly at the ratio of 4, so each is cut
    // again, leaving four of 2 by 1.
    VertexList first{midLongest, midSecond};
    for (size_t i = (second + 1) % n;; i = (i + 1) % n) {
        first.push_back(piece[i]);
        if (i == longest) break;
    }
    VertexList other{midSecond, midLongest};
    for (size_t i = (longest + 1) % n;; i = (i + 1) % n) {
        other.push_back(piece[i]);
        if (i == second) break;
    }
    splitElongatedDepth(first, out, depth + 1);
    splitElongatedDepth(other, out, depth + 1);
}

}  // namespace

void splitElongated(const VertexList& piece, std::vector<VertexList>& out) { splitElongatedDepth(piece, out, 0); }

std::vector<VertexList> buildSplineStrip(const VertexList& curve, bool cyclic, float thickness) {
    std::vector<VertexList> pieces;
    if (curve.size() < 2) return pieces;
    // The sign applies to left normals: positive offsets the band to the left, negative to the
    // right.
    const float s = (cyclic && isCounterClockwise(curve)) ? 1.0f : -1.0f;
    const int m = static_cast<int>(curve.size()) - 1;
    auto segmentNormal = [&](int k) { return leftNormal(curve[k], curve[k + 1]); };
    for (int k = 0; k < m; ++k) {
        const Vec2& p0 = curve[k];
        const Vec2& p1 = curve[k + 1];
        // A closed curve has to repeat its first vertex at the end, since the last segment is
        // taken as the neighbour of the first and no closing segment is added. At the ends of an
        // open curve a segment is its own neighbour, which cuts the band off square.
        const int prev = cyclic ? (k - 1 + m) % m : std::max(k - 1, 0);
        const int next = cyclic ? (k + 1) % m : std::min(k + 1, m - 1);
        const Vec2 nPrev = segmentNormal(prev), nCur = segmentNormal(k), nNext = segmentNormal(next);
        const Vec2 mA = normaliseOrKeep(nPrev + nCur);
        const Vec2 mB = normaliseOrKeep(nCur + nNext);
        // Dividing the offset by this cosine keeps the band's width constant through a bend. At a
        // right angle the cosine is about 0.707, so the corner moves about 1.41 times the
        // thickness; the floor of 0.3 limits that to about 3.33 times.
        float dA = Vec2::dot(nCur, mA);
        float dB = Vec2::dot(nCur, mB);
        // A very sharp bend would push the mitre out without bound.
        if (!(dA > 0.3f)) dA = 0.3f;
        if (!(dB > 0.3f)) dB = 0.3f;
        const Vec2 q0 = p0 + mA * (s * thickness / dA);
        const Vec2 q1 = p1 + mB * (s * thickness / dB);
        VertexList piece{p0, p1};
        // Where the two mitred sides meet, the four-cornered piece could cross itself, so a
        // triangle ending at the meeting point replaces it.
        if (std::optional<Vec2> x = rayPairIntersection(q1, p1, p0, q0)) {
            piece.push_back(*x);
        } else {
            piece.push_back(q1);
            piece.push_back(q0);
        }
        // A band on the right of the segment lists its vertices clockwise, so the order is turned
        // round.
        if (s < 0.0f) std::reverse(piece.begin(), piece.end());
        pieces.push_back(std::move(piece));
    }
    return pieces;
}

float randomUnit() { return static_cast<float>(gameRand()) / static_cast<float>(GAME_RAND_MAX); }

Vec2 rejectionSample(const Shape& shape, const Vec2& fallback) {
    const ShapeBox box = shape.bounds(Mat3::identity());
    // An inverted box or one with bounds that are not numbers returns before any random number is
    // drawn.
    if (!(box.minX <= box.maxX && box.minY <= box.maxY)) return fallback;
    for (int i = 0; i < kMaxRejectionDraws; ++i) {
        // x and y are drawn in separate statements because the evaluation order of constructor
        // arguments is unspecified, and swapping the draws would change the points a given random
        // sequence yields.
        const float x =
            box.minX + static_cast<float>(gameRand()) * (box.maxX - box.minX) / static_cast<float>(GAME_RAND_MAX);
        const float y =
            box.minY + static_cast<float>(gameRand()) * (box.maxY - box.minY) / static_cast<float>(GAME_RAND_MAX);
        const Vec2 p(x, y);
        // Exact equality works only because a shape's closestPoint is expected to return an inside
        // point unaltered, not recomputed.
        if (shape.closestPoint(p, 0.0f) == p) return p;
    }
    return fallback;
}
