/*
 * Clips convex rings against each other and gathers the results as convex children of a new
 * multi-shape. Both region functions walk the ring pairs, skip those whose clip gives null and
 * pass the rest to one helper. The space outside a box is not convex, so the zone test first
 * covers it with up to four rectangular strips.
 */
#include "shape/BuilderOverlaps.h"

#include "shape/ShapeConvexPoly.h"

namespace {

void appendPiece(ShapeMulti& region, const Ring& ring) {
    StrongPtr<ShapeConvexPoly> piece(new ShapeConvexPoly);
    piece->setVertices(ring.vertices());
    region.addShape(piece);
}

}  // namespace

StrongPtr<ShapeMulti> overlapRegion(const OverlapRings& k, const OverlapRings& o) {
    StrongPtr<ShapeMulti> region(new ShapeMulti);
    for (const auto& a : k.rings())
        for (const auto& b : o.rings())
            if (StrongPtr<Ring> c = a->clip(*b)) appendPiece(*region, *c);
    return region;
}

StrongPtr<ShapeMulti> zoneExcessRegion(const OverlapRings& k, const ShapeBox& kb, const ShapeBox& zb) {
    std::vector<Ring> strips;
    // With the shape's box spanning x 0 to 10 and the zone x 2 to 8, the side strips cover 0 to 2
    // and 8 to 10.
    if (kb.minX < zb.minX)
        strips.emplace_back(VertexList{{kb.minX, kb.minY}, {zb.minX, kb.minY}, {zb.minX, kb.maxY}, {kb.minX, kb.maxY}});
    if (kb.minY < zb.minY)
        strips.emplace_back(VertexList{{kb.minX, kb.minY}, {kb.maxX, kb.minY}, {kb.maxX, zb.minY}, {kb.minX, zb.minY}});
    if (kb.maxX > zb.maxX)
        strips.emplace_back(VertexList{{zb.maxX, kb.minY}, {kb.maxX, kb.minY}, {kb.maxX, kb.maxY}, {zb.maxX, kb.maxY}});
    if (kb.maxY > zb.maxY)
        strips.emplace_back(VertexList{{kb.minX, zb.maxY}, {kb.maxX, zb.maxY}, {kb.maxX, kb.maxY}, {kb.minX, kb.maxY}});
    if (strips.empty()) return nullptr;
    StrongPtr<ShapeMulti> region(new ShapeMulti);
    // The strips are only clipped, never clip, so they need no planes.
    for (const auto& a : k.rings())
        for (const Ring& b : strips)
            if (StrongPtr<Ring> c = a->clip(b)) appendPiece(*region, *c);
    return region;
}
