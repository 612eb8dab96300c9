/*
 * Keeps the rings as the defining data and derives convex pieces from them. Closest points, bounds
 * and random sampling work on the pieces, so setRings has no effect on them until rebuild runs.
 * Equality compares the rings alone.
 */
#include "shape/ShapePoly.h"

#include "core/Log.h"
#include "shape/PolygonDecomposition.h"
#include "shape/ShapeVisitor.h"

#include <cfloat>

StrongPtr<Shape> ShapePoly::clone() const {
    StrongPtr<ShapePoly> copy(new ShapePoly);
    copy->m_rings = m_rings;
    copy->rebuild();
    return copy;
}

void ShapePoly::rebuild() {
    // Old pieces go first, so a repeated rebuild does not add to them and a polygon without rings
    // ends up with none.
    m_pieces.clear();
    if (m_rings.empty()) {
        m_area = 0.0f;
        return;
    }
    m_area = polygonArea(m_rings[0]);
    std::vector<VertexList> pieces;
    std::string error;
    // A failure does not stop the rebuild: pieces from outlines that did decompose are still in
    // the list and are used below.
    if (!decomposePolygon(m_rings, pieces, error))
        logChannelMessage("error", "Polygon shape left without some of its pieces: %s", error.c_str());
    for (VertexList& vertices : pieces) {
        StrongPtr<ShapeConvexPoly> piece(new ShapeConvexPoly);
        piece->setVertices(vertices);
        m_pieces.push_back(piece);
    }
}

Vec2 ShapePoly::closestPoint(const Vec2& p, float margin) const { return closestOfParts(m_pieces, p, margin); }

Vec2 ShapePoly::randomPoint() const {
    // Without pieces the first point of the first ring stands in, or the origin when there is
    // none.
    if (m_pieces.empty()) return m_rings.empty() || m_rings[0].empty() ? Vec2() : m_rings[0][0];
    // Each piece from the decomposition has vertices, so the first one can be indexed.
    return rejectionSample(*this, m_pieces[0]->vertices()[0]);
}

bool ShapePoly::equals(const Shape& other) const {
    if (other.typeId() != kTypeId) return false;
    return m_rings == static_cast<const ShapePoly&>(other).m_rings;
}

ShapeBox ShapePoly::bounds(const Mat3& m) const {
    ShapeBox box = ShapeBox::empty();
    // With no pieces the box stays inverted, even if there are rings.
    for (const auto& piece : m_pieces) box.unite(piece->bounds(m));
    return box;
}

void ShapePoly::accept(ShapeVisitor& visitor) { visitor.visitPoly(*this); }
