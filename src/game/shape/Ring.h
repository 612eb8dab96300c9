#pragma once
/// A convex, counter-clockwise outline in world pixels prepared for clipping:
/// one outward unit normal and one whole-number plane offset per edge. A
/// point p is inside edge i's half-plane when dot(normal i, p) ≤ offset i, so
/// each plane may sit up to one pixel from its exact edge, toward the origin.

#include "core/RefCounted.h"
#include "shape/PolygonAlgorithms.h"
#include "shape/Shape.h"

class Ring : public RefCounted {
public:
    Ring() = default;
    explicit Ring(const VertexList& vertices) : m_vertices(vertices) {}

    /// Drops each vertex lying within 0.1 pixel of the next, then computes
    /// the normals and offsets. May leave fewer than 3 vertices; such a ring
    /// still clips with the planes it has left.
    void finish();

    /// The part of other's outline inside all of this ring's planes, as a new
    /// finished ring starting from other's vertex order; none when that part
    /// has fewer than 3 vertices or is under 0.1 pixel across. Only other's
    /// vertices are read, so other need not be finished.
    StrongPtr<Ring> clip(const Ring& other) const;

    const VertexList& vertices() const { return m_vertices; }
    const VertexList& normals() const { return m_normals; }
    const std::vector<int>& offsets() const { return m_offsets; }

private:
    VertexList m_vertices;
    VertexList m_normals;
    std::vector<int> m_offsets;
};
