#pragma once
/// Where the builder's pieces are joined: one weld site for every largest
/// group of pieces whose rivetable areas share a common region.

#include "shape/OverlapRings.h"
#include "shape/Shape.h"

#include <vector>

class GameObject;

/// One place where pieces are welded.
struct WeldSite {
    /// World pixels: a rivet's centre when one lies in the region, otherwise
    /// the mean of the region's first ring's vertices.
    Vec2 centre;
    /// A `ShapeMulti` of `ShapeConvexPoly` pieces (not rebuilt), one per ring
    /// of the region, relative to centre.
    StrongPtr<Shape> shape;
    /// At least two pieces, each once, in key order.
    std::vector<GameObject*> joinedPieces;
};

/// Appends a site for each group of pieces whose rivetable areas (the shapes
/// of the rivetable objects among each piece and its descendants, circles
/// standing for rivets) share a region. out is not cleared. A rivetable object
/// without a shape source is reported and left out.
void findWeldSites(const std::vector<GameObject*>& pieces, std::vector<WeldSite>& out);

/// Appends the sites `findWeldSites` finds that join one of `moved` to a piece
/// that is not moved, and no other. Only the areas whose box meets a moved
/// piece's area can share a region with it, so the search runs on those
/// alone: cheap enough for every frame of a drag on a large ship.
void findWeldSitesOfMoved(const std::vector<GameObject*>& pieces, const std::vector<GameObject*>& moved,
                          std::vector<WeldSite>& out);

/// Appends the object when it has a "builderRivetable" component, then does
/// the same for each child in order, recursively; dead objects included.
void collectRivetables(GameObject* object, std::vector<GameObject*>& found);

/// Appends a site for each group found among areas, each area keyed by its
/// piece. Intersections are explored depth-first in index order, so a larger
/// group is found before the groups inside it, and those are then not
/// reported. Areas of one piece may intersect each other without making a
/// site. The search visits every chain of overlapping areas, so it is meant
/// for the few pieces of one builder action, not for every frame.
void findWeldSitesInAreas(const std::vector<StrongPtr<OverlapRings>>& areas, std::vector<WeldSite>& out);

/// `findWeldSitesInAreas` for the sites that join a piece of `moved` to a
/// piece that is not, searched among the moved pieces' areas and the areas
/// whose box meets one of theirs.
void findWeldSitesOfMovedInAreas(const std::vector<StrongPtr<OverlapRings>>& areas,
                                 const std::vector<GameObject*>& moved, std::vector<WeldSite>& out);
