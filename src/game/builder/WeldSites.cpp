/*
 * Finds the places where the rivetable areas of two or more pieces overlap, and describes each as
 * a site with a centre, a shape and the pieces it joins. Areas are gathered from the pieces'
 * object trees, intersected by a recursive search that keeps only the largest groups, and the
 * surviving regions become sites. The variant for moved pieces runs the same search on fewer areas
 * and then filters its sites. Nothing is welded here: the search reads geometry, and sites are
 * appended to the caller's list.
 */
#include "builder/WeldSites.h"

#include "builder/CoBuilderRivetable.h"
#include "object/Env.h"
#include "object/GameObject.h"
#include "physics/WoPhysical.h"
#include "shape/CoShapeSource.h"
#include "shape/RingShapeVisitor.h"
#include "shape/ShapeConvexPoly.h"
#include "shape/ShapeMulti.h"

#include <algorithm>

namespace {

ShapeBox boxOf(const OverlapRings& area) {
    ShapeBox box = ShapeBox::empty();
    for (const auto& ring : area.rings())
        for (const Vec2& v : ring->vertices()) box.add(v);
    return box;
}

// Edges count as meeting, so areas that merely touch still go on to the real clip, which decides.
bool boxesMeet(const ShapeBox& a, const ShapeBox& b) {
    return a.minX <= b.maxX && b.minX <= a.maxX && a.minY <= b.maxY && b.minY <= a.maxY;
}

// Call it only for boxes that meet, or the result is inverted. With x ranges 0..4 and 3..9 it
// gives 3..4. The result may be larger than the clipped region but never cuts into it, so no
// overlap is missed.
ShapeBox common(const ShapeBox& a, const ShapeBox& b) {
    return {std::max(a.minX, b.minX), std::max(a.minY, b.minY), std::min(a.maxX, b.maxX), std::min(a.maxY, b.maxY)};
}

// qBox holds q's region. Clipping is the search's cost, and on a whole ship
// most pairs of areas lie apart: their boxes tell so without a clip.
void enumerate(const std::vector<StrongPtr<OverlapRings>>& areas, const std::vector<ShapeBox>& boxes,
               const StrongPtr<OverlapRings>& q, const ShapeBox& qBox, size_t i,
               std::vector<StrongPtr<OverlapRings>>& results) {
    // Starting after i tries each combination of areas once, in rising index order. Recursing
    // before q itself is judged puts larger groups into the results first, which the inclusion
    // test below depends on.
    for (size_t j = i + 1; j < areas.size(); ++j) {
        if (!boxesMeet(qBox, boxes[j])) continue;
        StrongPtr<OverlapRings> r = OverlapRings::intersect(*q, *areas[j]);
        if (!r->rings().empty()) enumerate(areas, boxes, r, common(qBox, boxes[j]), j, results);
    }
    if (q->key()->ids().size() < 2) return;
    // With areas of pieces A, B and C all overlapping, A-B-C is recorded first; A-B, A-C and B-C
    // are then dropped because its key includes theirs.
    for (const auto& found : results)
        if (found->key()->includes(*q->key())) return;
    results.push_back(q);
}

}  // namespace

void findWeldSitesInAreas(const std::vector<StrongPtr<OverlapRings>>& areas, std::vector<WeldSite>& out) {
    std::vector<ShapeBox> boxes;
    boxes.reserve(areas.size());
    for (const auto& area : areas) boxes.push_back(boxOf(*area));
    std::vector<StrongPtr<OverlapRings>> results;
    for (size_t i = 0; i < areas.size(); ++i) enumerate(areas, boxes, areas[i], boxes[i], i, results);

    for (const auto& q : results) {
        WeldSite site;
        if (q->hasMark()) {
            site.centre = q->mark();
        } else {
            // The search only passes on intersections that have rings, so there is a first one.
            // The centre is the mean of its corners: (0,0), (2,0), (2,2), (0,2) give (1,1).
            // Further rings don't shift it.
            const VertexList& first = q->rings().front()->vertices();
            Vec2 sum;
            for (const Vec2& v : first) sum += v;
            site.centre = sum * (1.0f / static_cast<float>(first.size()));
        }
        StrongPtr<ShapeMulti> shape(new ShapeMulti);
        for (const auto& ring : q->rings()) {
            VertexList local;
            local.reserve(ring->vertices().size());
            // The shape is stored relative to the centre, since the weld object is itself placed
            // there.
            for (const Vec2& v : ring->vertices()) local.push_back(v - site.centre);
            StrongPtr<ShapeConvexPoly> piece(new ShapeConvexPoly);
            piece->setVertices(local);
            shape->addShape(piece);
        }
        site.shape = shape;
        site.joinedPieces = q->key()->ids();
        out.push_back(std::move(site));
    }
}

void findWeldSitesOfMovedInAreas(const std::vector<StrongPtr<OverlapRings>>& areas,
                                 const std::vector<GameObject*>& moved, std::vector<WeldSite>& out) {
    auto isMoved = [&moved](GameObject* piece) { return std::find(moved.begin(), moved.end(), piece) != moved.end(); };
    std::vector<ShapeBox> boxes;
    boxes.reserve(areas.size());
    std::vector<ShapeBox> movedBoxes;
    for (const auto& area : areas) {
        boxes.push_back(boxOf(*area));
        const auto& ids = area->key()->ids();
        // The first id is enough because each incoming area is keyed by a single piece.
        if (!ids.empty() && isMoved(ids.front())) movedBoxes.push_back(boxes.back());
    }
    // Every member of a site shares its region, so meets each moved member's
    // area; a larger site holding one holds the moved piece too. The areas
    // keep their order, so the search finds what the full one finds.
    std::vector<StrongPtr<OverlapRings>> near;
    for (size_t i = 0; i < areas.size(); ++i) {
        for (const ShapeBox& m : movedBoxes) {
            if (!boxesMeet(boxes[i], m)) continue;
            near.push_back(areas[i]);
            // One meeting box suffices; going on could add the same area twice.
            break;
        }
    }
    std::vector<WeldSite> found;
    findWeldSitesInAreas(near, found);
    for (WeldSite& site : found) {
        bool withMoved = false, withOther = false;
        for (GameObject* piece : site.joinedPieces) (isMoved(piece) ? withMoved : withOther) = true;
        // Areas near a moved piece can also overlap among themselves. With only A moved, a site of
        // A and B is kept, while one of B and C is dropped, as is a site whose pieces all moved.
        if (withMoved && withOther) out.push_back(std::move(site));
    }
}

void collectRivetables(GameObject* object, std::vector<GameObject*>& found) {
    if (object->hasComponent(CoBuilderRivetable::typeKey())) found.push_back(object);
    for (const auto& child : object->children()) collectRivetables(child.get(), found);
}

namespace {

// The rivetable areas of the pieces, each keyed by its piece, in piece order.
void collectAreas(const std::vector<GameObject*>& pieces, std::vector<StrongPtr<OverlapRings>>& areas) {
    // The areas sit out the battle; the builder sees them where their pieces are.
    for (GameObject* piece : pieces)
        if (Env* env = piece->getEnv()) WoPhysical::of(*env)->wakeBuilderAreas();
    // A second pass, so that the areas of all the pieces are awake before the first is read.
    for (GameObject* piece : pieces) {
        std::vector<GameObject*> rivetables;
        collectRivetables(piece, rivetables);
        for (GameObject* rivetable : rivetables) {
            CoShapeSource* source = rivetable->co<CoShapeSource>();
            if (!source) continue;
            RingShapeVisitor visitor(piece, rivetable, true);
            if (source->getShape()) source->getShape()->accept(visitor);
            areas.push_back(visitor.result());
        }
    }
}

}  // namespace

void findWeldSites(const std::vector<GameObject*>& pieces, std::vector<WeldSite>& out) {
    std::vector<StrongPtr<OverlapRings>> areas;
    collectAreas(pieces, areas);
    findWeldSitesInAreas(areas, out);
}

void findWeldSitesOfMoved(const std::vector<GameObject*>& pieces, const std::vector<GameObject*>& moved,
                          std::vector<WeldSite>& out) {
    std::vector<StrongPtr<OverlapRings>> areas;
    collectAreas(pieces, areas);
    findWeldSitesOfMovedInAreas(areas, moved, out);
}
