#include "shape/ShapeSpline.h"

#include "shape/ShapeVisitor.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

/// One cubic segment as P(t) = A t³ + B t² + C t + D.
struct Cubic {
    Vec2 a, b, c, d;

    Cubic(const Vec2& p0, const Vec2& p1, const Vec2& p2, const Vec2& p3)
        : a(-1.0f * p0 + 3.0f * p1 - 3.0f * p2 + p3),
          b(3.0f * p0 - 6.0f * p1 + 3.0f * p2),
          c(3.0f * p1 - 3.0f * p0),
          d(p0) {}

    Vec2 at(float t) const { return a * (t * t * t) + b * (t * t) + c * t + d; }
};

// Splitting at the chord's farthest point ends where the curve is flat; these
// limits only guard against coordinates too large or too odd for float steps.
constexpr int kMaxFlattenDepth = 32;
constexpr int kMaxSplitsPerRange = 64;

/// Appends the interior points of the curve between parameters a and b.
void flattenRange(const Cubic& curve, float a, float b, float tolerance, VertexList& out, int depth) {
    if (depth >= kMaxFlattenDepth) return;
    Vec2 pa = curve.at(a);
    for (int split = 0; split < kMaxSplitsPerRange; ++split) {
        const Vec2 pb = curve.at(b);
        const Vec2 nrm = leftNormal(pa, pb);
        // Extremes of the distance nrm·(P(t) − Pa) from the chord.
        const float v = 3.0f * Vec2::dot(nrm, curve.a);
        const float u = 2.0f * Vec2::dot(nrm, curve.b);
        const float w = Vec2::dot(nrm, curve.c);
        const float disc = u * u - 4.0f * v * w;
        if (disc < 0.0f) return;
        const float root = std::sqrt(disc);
        float roots[2] = {(root - u) / (2.0f * v), (-u - root) / (2.0f * v)};
        // When the cubic terms cancel across the chord (handles placed
        // symmetrically) the distance is quadratic and its one extreme is the
        // linear root; the quadratic formula would divide by zero and flatten
        // the bulge away.
        if (v == 0.0f && u != 0.0f) roots[0] = roots[1] = -w / u;
        bool found = false;
        float picked = 0.0f, pickedDistance = 0.0f;
        for (float r : roots) {
            if (!(r > a && r < b)) continue;  // also never picks a root that is not a number
            const float distance = std::fabs(Vec2::dot(nrm, curve.at(r) - pa));
            if (!found || distance > pickedDistance) {
                found = true;
                picked = r;
                pickedDistance = distance;
            }
        }
        if (!found || pickedDistance < tolerance) return;
        flattenRange(curve, a, picked, tolerance, out, depth + 1);
        out.push_back(curve.at(picked));
        a = picked;
        pa = curve.at(picked);
    }
}

}  // namespace

StrongPtr<Shape> ShapeSpline::clone() const {
    StrongPtr<ShapeSpline> copy(new ShapeSpline);
    copy->m_vertices = m_vertices;
    copy->rebuild();
    return copy;
}

int ShapeSpline::segmentCount() const {
    const int n = static_cast<int>(m_vertices.size());
    // Fewer than 3 control points make no knot at all, open or cyclic.
    if (n < 3) return 0;
    const int count = (n - 3) / 3 + (m_cyclic ? 1 : 0);
    return count > 0 ? count : 0;
}

VertexList ShapeSpline::flattenSpline(float tolerance) const {
    VertexList out;
    const int segments = segmentCount();
    const int n = static_cast<int>(m_vertices.size());
    for (int k = 0; k < segments; ++k) {
        const Vec2& p0 = m_vertices[3 * k + 1];
        const Vec2& p3 = m_vertices[(3 * k + 4) % n];
        const Cubic curve(p0, m_vertices[3 * k + 2], m_vertices[(3 * k + 3) % n], p3);
        out.push_back(p0);
        flattenRange(curve, 0.0f, 1.0f, tolerance, out, 0);
        if (k == segments - 1) out.push_back(p3);
    }
    if (!isCounterClockwise(out)) std::reverse(out.begin(), out.end());
    return out;
}

void ShapeSpline::rebuild() {
    m_pieces.clear();
    const VertexList curve = flattenSpline(kFlattenTolerance);
    for (VertexList& vertices : buildSplineStrip(curve, m_cyclic, kBandThickness)) {
        StrongPtr<ShapeConvexPoly> piece(new ShapeConvexPoly);
        piece->setVertices(vertices);
        m_pieces.push_back(piece);
    }
}

Vec2 ShapeSpline::closestPoint(const Vec2& p, float margin) const { return closestOfParts(m_pieces, p, margin); }

Vec2 ShapeSpline::randomPoint() const {
    if (m_vertices.empty()) return Vec2();
    const Vec2 fallback = m_pieces.empty() ? m_vertices[0] : m_pieces[0]->vertices()[0];
    if (m_cyclic) return rejectionSample(*this, fallback);
    const ShapeBox box = bounds(Mat3::identity());
    const float x = box.minX + randomUnit() * (box.maxX - box.minX);
    const float y = box.minY + randomUnit() * (box.maxY - box.minY);
    return closestPoint(Vec2(x, y), 0.0f);
}

bool ShapeSpline::equals(const Shape& other) const {
    if (other.typeId() != kTypeId) return false;
    return m_vertices == static_cast<const ShapeSpline&>(other).m_vertices;
}

ShapeBox ShapeSpline::bounds(const Mat3& m) const {
    ShapeBox box = ShapeBox::empty();
    for (const Vec2& v : m_vertices) box.add(m.transformPoint(v));
    return box;
}

void ShapeSpline::accept(ShapeVisitor& visitor) { visitor.visitSpline(*this); }
