/*
 * Turns convex outlines into clipping planes and cuts other outlines by them, one edge at a time.
 * finish has to run after the vertices are set and before clip is called on a ring, since clip
 * reads only the stored normals and offsets of the cutting ring. Without planes nothing is cut
 * away.
 */
#include "shape/Ring.h"

#include <algorithm>

namespace {
// Vertices closer than this are one vertex; outlines narrower are nothing.
constexpr float kMinFeature = 0.1f;
}  // namespace

void Ring::finish() {
    size_t n = m_vertices.size();
    // After an erase j stays put, so the vertex that moved into its place is tested against its
    // own successor. The modulo closes the ring; a lone remaining vertex is compared with itself
    // and erased too.
    for (size_t j = 0; j < n;) {
        if ((m_vertices[(j + 1) % n] - m_vertices[j]).length() < kMinFeature) {
            m_vertices.erase(m_vertices.begin() + static_cast<std::ptrdiff_t>(j));
            --n;
        } else {
            ++j;
        }
    }
    m_normals.resize(n);
    m_offsets.resize(n);
    for (size_t i = 0; i < n; ++i) {
        m_normals[i] = outwardNormal(m_vertices[i], m_vertices[(i + 1) % n]);
        m_offsets[i] = truncateToInt(Vec2::dot(m_vertices[i], m_normals[i]));
    }
}

StrongPtr<Ring> Ring::clip(const Ring& other) const {
    VertexList poly = other.m_vertices;
    VertexList out;
    for (size_t i = 0; i < m_normals.size() && !poly.empty(); ++i) {
        const Vec2& nrm = m_normals[i];
        const float d = static_cast<float>(m_offsets[i]);
        out.clear();
        Vec2 prev = poly.back();
        float od = Vec2::dot(nrm, prev);
        bool prevIn = od <= d;
        for (const Vec2& p : poly) {
            const float w = Vec2::dot(nrm, p);
            const bool pIn = w <= d;
            if (pIn != prevIn) {
                // The ends lie on different sides of the plane, so w - od is not zero. With od 2,
                // d 5 and w 8, f is 0.5, the midpoint. The crossing goes in before p to keep the
                // outline's order.
                const float f = (d - od) / (w - od);
                out.push_back(prev * (1.0f - f) + p * f);
            }
            if (pIn) out.push_back(p);
            prev = p;
            od = w;
            prevIn = pIn;
        }
        poly.swap(out);
    }
    if (poly.size() < 3) return nullptr;
    ShapeBox box = ShapeBox::empty();
    for (const Vec2& v : poly) box.add(v);
    if (std::max(box.maxX - box.minX, box.maxY - box.minY) < kMinFeature) return nullptr;
    StrongPtr<Ring> ring(new Ring(poly));
    ring->finish();
    if (ring->m_vertices.size() < 3) return nullptr;
    return ring;
}
