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

/// What the overlap test asks of the world around the moved pieces.
class BuilderOverlapWorld {
public:
    /// The objects whose own fixtures overlap one of k's own fixtures in the
    /// physics world, each once, k excluded, in the query's order.
    virtual void overlappingObjects(GameObject* k, std::vector<GameObject*>& out) = 0;
    /// The objects of k's environment that carry a "buildZone" component, in
    /// the environment's order; none while the builder edits the enemy.
    virtual void buildZones(GameObject* k, std::vector<GameObject*>& out) = 0;

protected:
    ~BuilderOverlapWorld() = default;
};

/// Appends one record per overlap of the moved pieces' builder areas (their
/// own and their live descendants' rivetable and non-overlap shapes) with
/// other pieces' areas they may not overlap, and one per build zone whose box
/// an area's box leaves. Moved pieces never count against each other; an
/// area object with both markers is tested once. out is not cleared. Objects
/// lacking a shape source are reported and left out.
void computeBuilderOverlaps(const std::vector<GameObject*>& moved, BuilderOverlapWorld& world,
                            std::vector<BuilderOverlap>& out);

/// The builder's overlap test in the moved pieces' environment: candidates
/// from each area's body (`CoBody::overlappingObjects`), zones from the
/// environment's list of "buildZone" objects. An area without a body is
/// reported and finds no candidates.
void computeBuilderOverlaps(const std::vector<GameObject*>& moved, std::vector<BuilderOverlap>& out);

/// The region common to two areas: every ring of k clipping every ring of o,
/// each result a convex piece (not rebuilt). May have no children.
StrongPtr<ShapeMulti> overlapRegion(const OverlapRings& k, const OverlapRings& o);

/// The parts of k's outline outside the zone's box zb, given k's own box kb:
/// k's rings clipping the strips of kb beyond each side of zb (corner parts may
/// appear twice). Null when kb lies within zb; a shape without children when
/// only the box, not the outline, sticks out.
StrongPtr<ShapeMulti> zoneExcessRegion(const OverlapRings& k, const ShapeBox& kb, const ShapeBox& zb);
