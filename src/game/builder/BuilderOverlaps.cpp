/*
 * Finds where moved pieces collide with other pieces' builder areas or stick out of build zones,
 * and builds the region of each such place. The overload without a world wakes the builder areas
 * and hands an `EnvBuilderOverlapWorld` to the other, which asks it for the candidates and zones
 * of each moved area. Shapes travel as `OverlapRings`: a pair of areas goes to `overlapRegion`, an
 * area and a zone's box to `zoneExcessRegion`. Both turn each clipped ring into one convex piece.
 */
#include "builder/BuilderOverlaps.h"

#include "builder/CoBuildZone.h"
#include "builder/CoBuilderNonoverlap.h"
#include "builder/CoBuilderRivetable.h"
#include "object/Env.h"
#include "object/GameObject.h"
#include "physics/CoBody.h"
#include "physics/WoPhysical.h"
#include "shape/CoShapeSource.h"
#include "shape/RingShapeVisitor.h"
#include "shape/ShapeConvexPoly.h"
#include "ship/contracts/BattlePhase.h"

#include <algorithm>

namespace {

void appendPiece(ShapeMulti& region, const Ring& ring) {
    StrongPtr<ShapeConvexPoly> piece(new ShapeConvexPoly);
    piece->setVertices(ring.vertices());
    region.addShape(piece);
}

}  // namespace

// Every pair of rings is clipped, so areas of 3 and 2 rings take 6 clips and give at most 6
// pieces, which are not merged.
StrongPtr<ShapeMulti> overlapRegion(const OverlapRings& k, const OverlapRings& o) {
    StrongPtr<ShapeMulti> region(new ShapeMulti);
    for (const auto& a : k.rings())
        for (const auto& b : o.rings())
            if (StrongPtr<Ring> c = a->clip(*b)) appendPiece(*region, *c);
    return region;
}

StrongPtr<ShapeMulti> zoneExcessRegion(const OverlapRings& k, const ShapeBox& kb, const ShapeBox& zb) {
    std::vector<Ring> strips;
    // Each side is compared strictly, so an area flush with the zone adds no strip. With kb from
    // (0,0) to (10,10) and zb from (2,3) to (20,20), the strips are x 0 to 2 over the full height
    // and y 0 to 3 over the full width; the corner lies in both.
    if (kb.minX < zb.minX)
        strips.emplace_back(VertexList{{kb.minX, kb.minY}, {zb.minX, kb.minY}, {zb.minX, kb.maxY}, {kb.minX, kb.maxY}});
    if (kb.minY < zb.minY)
        strips.emplace_back(VertexList{{kb.minX, kb.minY}, {kb.maxX, kb.minY}, {kb.maxX, zb.minY}, {kb.minX, zb.minY}});
    if (kb.maxX > zb.maxX)
        strips.emplace_back(VertexList{{zb.maxX, kb.minY}, {kb.maxX, kb.minY}, {kb.maxX, kb.maxY}, {zb.maxX, kb.maxY}});
    if (kb.maxY > zb.maxY)
        strips.emplace_back(VertexList{{kb.minX, zb.maxY}, {kb.maxX, zb.maxY}, {kb.maxX, kb.maxY}, {kb.minX, kb.maxY}});
    // Null, unlike a region without children, tells the caller to make no record.
    if (strips.empty()) return nullptr;
    StrongPtr<ShapeMulti> region(new ShapeMulti);
    // The strips are only clipped, never clip, so they need no planes.
    for (const auto& a : k.rings())
        for (const Ring& b : strips)
            if (StrongPtr<Ring> c = a->clip(b)) appendPiece(*region, *c);
    return region;
}

namespace {

bool contains(const std::vector<GameObject*>& list, const GameObject* object) {
    return std::find(list.begin(), list.end(), object) != list.end();
}

/// The object's shape as world rings keyed by itself; null (reported) when it
/// has no shape source, an empty area when its source holds no shape.
StrongPtr<OverlapRings> ringsOf(GameObject* object) {
    CoShapeSource* source = object->co<CoShapeSource>();
    if (!source) return nullptr;
    RingShapeVisitor visitor(object, object, false);
    if (source->getShape()) source->getShape()->accept(visitor);
    return visitor.result();
}

/// The box of the object's shape under its placement; false (reported) without a shape source.
bool worldBounds(GameObject* object, ShapeBox& box) {
    CoShapeSource* source = object->co<CoShapeSource>();
    if (!source) return false;
    box = source->getShape() ? source->getShape()->bounds(source->getTransform()) : ShapeBox::empty();
    return true;
}

}  // namespace

void computeBuilderOverlaps(const std::vector<GameObject*>& moved, BuilderOverlapWorld& world,
                            std::vector<BuilderOverlap>& out) {
    const ComponentName rivetable = CoBuilderRivetable::typeKey();
    const ComponentName nonoverlap = CoBuilderNonoverlap::typeKey();
    // Both lists are filled from all moved pieces before the first test, so that a piece late in
    // `moved` is already known when an earlier one is tested against it.
    std::vector<GameObject*> areas, bodies;
    for (GameObject* piece : moved) {
        piece->collectDescendantsWithComponent(rivetable, areas);
        piece->collectDescendantsWithComponent(nonoverlap, areas);
        if (piece->hasComponent(rivetable) || piece->hasComponent(nonoverlap)) areas.push_back(piece);
        piece->collectDescendantsWithComponent(CoBody::typeKey(), bodies);
        if (piece->hasComponent(CoBody::typeKey())) bodies.push_back(piece);
    }

    std::vector<GameObject*> tested;
    for (GameObject* k : areas) {
        // An object with both markers is collected twice; one test covers it.
        if (contains(tested, k)) continue;
        tested.push_back(k);
        StrongPtr<OverlapRings> ringsK = ringsOf(k);
        if (!ringsK) continue;
        const bool kRivetable = k->hasComponent(rivetable);

        std::vector<GameObject*> others;
        world.overlappingObjects(k, others);
        for (GameObject* o : others) {
            if (contains(bodies, o)) continue;
            const bool oNonoverlap = o->hasComponent(nonoverlap);
            // Rivetable areas may overlap anything but a non-overlap area.
            if (kRivetable && !oNonoverlap) continue;
            // An object with neither marker is no builder area. What passes is a non-overlap o, or
            // a rivetable o against a k that is only non-overlap.
            if (!oNonoverlap && !o->hasComponent(rivetable)) continue;
            StrongPtr<OverlapRings> ringsO = ringsOf(o);
            if (!ringsO) continue;
            // The record is made even when no ring clips another: the world's query decides that
            // there is an overlap, the region only shows where.
            out.push_back({overlapRegion(*ringsK, *ringsO), {k, o}});
        }

        std::vector<GameObject*> zones;
        world.buildZones(k, zones);
        // Each zone is judged alone: an area lying within one zone still gets a record for a
        // second zone that its box leaves.
        for (GameObject* zone : zones) {
            ShapeBox zb, kb;
            if (!worldBounds(zone, zb) || !worldBounds(k, kb)) continue;
            if (StrongPtr<ShapeMulti> region = zoneExcessRegion(*ringsK, kb, zb)) out.push_back({region, {k, zone}});
        }
    }
}

namespace {

/// The live world: bodies answer the overlap query, the environment lists its zones.
class EnvBuilderOverlapWorld : public BuilderOverlapWorld {
public:
    void overlappingObjects(GameObject* k, std::vector<GameObject*>& out) override {
        if (CoBody* body = k->co<CoBody>()) body->overlappingObjects(out);
    }
    void buildZones(GameObject* k, std::vector<GameObject*>& out) override {
        Env* env = k->getEnv();
        if (!env || isEnemyEditMode(env)) return;
        for (const auto& zone : env->objectsWithComponent(CoBuildZone::typeName())) out.push_back(zone.get());
    }
};

}  // namespace

void computeBuilderOverlaps(const std::vector<GameObject*>& moved, std::vector<BuilderOverlap>& out) {
    // The areas sit out the battle; the builder sees them where their pieces are.
    for (GameObject* piece : moved)
        if (Env* env = piece->getEnv()) WoPhysical::of(*env)->wakeBuilderAreas();
    EnvBuilderOverlapWorld world;
    computeBuilderOverlaps(moved, world, out);
}
