#include "builder/WeldSites.h"

#include "builder/CoBuilderRivetable.h"
#include "object/GameObject.h"
#include "shape/CoShapeSource.h"
#include "shape/RingShapeVisitor.h"
#include "shape/ShapeConvexPoly.h"
#include "shape/ShapeMulti.h"

namespace {

void enumerate(const std::vector<StrongPtr<OverlapRings>>& areas, const StrongPtr<OverlapRings>& q, size_t i,
               std::vector<StrongPtr<OverlapRings>>& results) {
    for (size_t j = i + 1; j < areas.size(); ++j) {
        StrongPtr<OverlapRings> r = OverlapRings::intersect(*q, *areas[j]);
        if (!r->rings().empty()) enumerate(areas, r, j, results);
    }
    if (q->key()->ids().size() < 2) return;
    for (const auto& found : results)
        if (found->key()->includes(*q->key())) return;
    results.push_back(q);
}

}  // namespace

void findWeldSitesInAreas(const std::vector<StrongPtr<OverlapRings>>& areas, std::vector<WeldSite>& out) {
    std::vector<StrongPtr<OverlapRings>> results;
    for (size_t i = 0; i < areas.size(); ++i) enumerate(areas, areas[i], i, results);

    for (const auto& q : results) {
        WeldSite site;
        if (q->hasMark()) {
            site.centre = q->mark();
        } else {
            const VertexList& first = q->rings().front()->vertices();
            Vec2 sum;
            for (const Vec2& v : first) sum += v;
            site.centre = sum * (1.0f / static_cast<float>(first.size()));
        }
        StrongPtr<ShapeMulti> shape(new ShapeMulti);
        for (const auto& ring : q->rings()) {
            VertexList local;
            local.reserve(ring->vertices().size());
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

void collectRivetables(GameObject* object, std::vector<GameObject*>& found) {
    if (object->hasComponent(CoBuilderRivetable::typeName())) found.push_back(object);
    for (const auto& child : object->children()) collectRivetables(child.get(), found);
}

void findWeldSites(const std::vector<GameObject*>& pieces, std::vector<WeldSite>& out) {
    std::vector<StrongPtr<OverlapRings>> areas;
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
    findWeldSitesInAreas(areas, out);
}
