#pragma once
/// The ship builder's overlap test: where a moved piece overlaps a part it
/// may not overlap, and where it sticks out of a build zone. Rivetable areas
/// may overlap anything but a non-overlap area (that is how pieces come to be
/// welded); non-overlap areas may overlap neither.

#include "shape/OverlapRings.h"
#include "shape/Shape.h"
#include "shape/ShapeMulti.h"

#include <vector>

class GameObject;

/// One overlap found by the builder's test.
struct BuilderOverlap {
    /// A `ShapeMulti` of `ShapeConvexPoly` pieces in world pixels: the
    /// overlapping region, possibly without children.
    StrongPtr<Shape> shape;
    /// Exactly two: the moved object, then the object it overlaps or the
    /// build zone it leaves.
    std::vector<GameObject*> objects;
};

/// The region common to two areas: every ring of k clipping every ring of o,
/// each result a convex piece (not rebuilt). May have no children.
StrongPtr<ShapeMulti> overlapRegion(const OverlapRings& k, const OverlapRings& o);

/// The parts of k's outline outside the zone's box zb, given k's own box kb:
/// k's rings clipping the strips of kb beyond each side of zb (corner parts may
/// appear twice). Null when kb lies within zb; a shape without children when
/// only the box, not the outline, sticks out.
StrongPtr<ShapeMulti> zoneExcessRegion(const OverlapRings& k, const ShapeBox& kb, const ShapeBox& zb);
