#include "ship/CoShip.h"

#include "core/FormatString.h"
#include "object/CoPlacement.h"
#include "object/CoTempl.h"
#include "object/Env.h"
#include "object/GoTempl.h"
#include "object/PlayerFileWrites.h"
#include "physics/CoBody.h"
#include "physics/WoPhysical.h"
#include "shape/CoShapeSource.h"
#include "shape/ShapeConvexPoly.h"
#include "shape/ShapePoly.h"
#include "ship/CoPiece.h"
#include "ship/CoVictoryPiece.h"
#include "ship/CoWeld.h"
#include "ship/contracts/ShipGun.h"
#include "ship/contracts/ShipSaveable.h"

#include <algorithm>
#include <cmath>

namespace {

const float kShipThinkPriority = 100.0f;
// What a saved ship's own template gets beside what its level seeded: the
// number the next piece's name takes.
const PlayerFileWrite kShipWrite(PlayerFilePart::ShipRoot, &CoShip::typeKey, {"nextId"});
// A broken-off piece keeps counting in the bounds for this long.
const float kBoundsGraceSeconds = 2.0f;
// Entries between the one looked at and the one whose objects are asked for.
constexpr size_t kBoundsPrefetchAhead = 4;
const char* const kVictoryPieceTag = "victoryPiece";
// A bounds entry's store count when none vouches for its transform.
const uint64_t kNoStores = CoPlacement::kNoVouching;
// How far, as a share of the sum of its terms' sizes, a placed coordinate
// worked out in floats may lie from the exact one: three roundings of at most
// 2^-24 each, with wide room to spare; and a floor for terms that underflow.
const double kPlacedRounding = 1e-5;
const double kPlacedRoundingFloor = 1e-30;

// Whether every point of a shape's own box (`centre` and `reach` as
// `BoundsEntry` keeps them), placed by `m` as `Mat3::transformPoint` works it
// out in floats, lies strictly inside `box`. Worked out in doubles with room
// for the floats' rounding: a point let pass cannot reach the box's edge, not
// even to tie with it. Not inside when anything is not finite.
bool placedInside(const double centre[2], const double reach[2], const Mat3& m, const ShapeBox& box) {
    const double lo[2] = {box.minX, box.minY};
    const double hi[2] = {box.maxX, box.maxY};
    for (int row = 0; row < 2; ++row) {
        const double a = m(row, 0), b = m(row, 1), t = m(row, 2);
        const double placed = a * centre[0] + b * centre[1] + t;
        const double spread =
            std::fabs(a) * reach[0] + std::fabs(b) * reach[1] + kPlacedRounding * std::fabs(t) + kPlacedRoundingFloor;
        if (!(placed - spread > lo[row] && placed + spread < hi[row])) return false;
    }
    return true;
}

// Whether a shape's bounds under any transform are those of its vertices
// placed by it, all inside its own box: true of polygons, not of a circle,
// whose radius does not scale.
bool boundsOfVertices(const Shape& shape) {
    return shape.typeId() == ShapeConvexPoly::kTypeId || shape.typeId() == ShapePoly::kTypeId;
}

}  // namespace

std::vector<CoBody*> ShipPieceData::liveBodies() const {
    std::vector<CoBody*> out;
    for (const WeakPtr<CoBody>& body : m_bodies) {
        CoBody* b = body.get();
        if (b && isLiveObject(b->getOwner())) out.push_back(b);
    }
    return out;
}

CoShip::MyDef::MyDef() {
    m_trackInEnv = true;
    property("nextId", &CoShip::m_nextId);
    property("healthMultiplier", &CoShip::m_healthMultiplier);
}

CoShip::CoShip() = default;
CoShip::~CoShip() = default;

void CoShip::start(int /*phase*/) {
    addThinker(kShipThinkPriority);
    // A saved ship's welds start after its pieces, one merge each: made one
    // by one, each would move the whole group gathered so far.
    if (Env* env = getOwner()->getEnv()) {
        WoPhysical::of(*env)->mergeBatch().open();
        m_holdingMerges = true;
    }
}

void CoShip::postStart(int /*phase*/) { releaseMerges(); }

void CoShip::onKill() { releaseMerges(); }

void CoShip::releaseMerges() {
    if (!m_holdingMerges) return;
    m_holdingMerges = false;
    if (Env* env = getOwner()->getEnv()) WoPhysical::of(*env)->mergeBatch().close();
}

void CoShip::update(float /*dt*/) {
    if (m_savePending) save();
    if (m_checkConnectivity) {
        m_checkConnectivity = false;
        checkShipConnectivity(getOwner());
    }
}

void CoShip::addPiece(GameObject* piece) {
    if (piece->hasComponent(kVictoryPieceTag)) m_victoryPiece = piece;
    StrongPtr<ShipPieceData> data(new ShipPieceData);
    data->m_piece = piece;
    data->m_coPiece = piece->find<CoPiece>();
    data->m_shapeSource = piece->find<CoShapeSource>();
    std::vector<GameObject*> withBodies;
    piece->collectDescendantsWithComponent(CoBody::typeKey(), withBodies);
    if (piece->hasComponent(CoBody::typeKey())) withBodies.push_back(piece);
    for (GameObject* o : withBodies) data->m_bodies.push_back(o->co<CoBody>());
    m_pieces.push_back(data);
}

std::string CoShip::nextPieceName(const std::string& prefix) {
    std::string name = prefix + std::to_string(m_nextId);
    // Past the largest count a saved ship may hold the ship no longer counts:
    // a count that wrapped would be undefined, and its names taken.
    if (m_nextId < kMaxNextId) ++m_nextId;
    GoTempl* templ = getOwner()->getTempl();
    if (CoTempl* shipTempl = templ ? templ->getComponentTempl(typeName()) : nullptr)
        kShipWrite.set(*shipTempl, "nextId", m_nextId);
    m_savePending = true;
    return name;
}

void CoShip::save() {
    if (!m_savePending || m_savesHeld) return;
    m_savePending = false;
    GameObject* owner = getOwner();
    std::vector<GameObject*> saveables;
    owner->collectDescendantsImplementing<ShipSaveable>(saveables);
    for (GameObject* o : saveables) {
        if (ShipSaveable* s = findShipSaveable(o)) s->saveToTemplate();
    }
    // The disk is the file writer's: the frame that saves only prints.
    if (GoTempl* templ = owner->getTempl()) templ->saveInBackground();
}

CoShip::BoundsWatch::~BoundsWatch() {
    for (const StrongPtr<GoEventHandlerBase>& handler : handlers) handler->cancel();
    if (CoPlacement* placement = marked.get()) placement->clearStoreMark(&heard->moved);
    *heard = BoundsHeard();
    freed->push_back(heard);
}

bool CoShip::syncBoundsEntries() {
    // Asked at every look of the camera, and the records seldom change: their
    // list counts its changes, so an unchanged one is not read.
    if (m_boundsRecordChanges == m_pieces.changeCount()) return false;
    std::vector<BoundsEntry> entries;
    entries.reserve(m_pieces.size());
    size_t kept = 0;  // records keep their order: a kept one is found ahead of the last
    for (const StrongPtr<ShipPieceData>& record : m_pieces) {
        size_t at = kept;
        while (at < m_boundsEntries.size() && m_boundsEntries[at].record != record) ++at;
        if (at < m_boundsEntries.size()) {
            entries.push_back(std::move(m_boundsEntries[at]));
            kept = at + 1;
            continue;
        }
        BoundsEntry entry;
        entry.record = record;
        entry.piece = record->m_piece.get();
        entry.shapeSource = record->m_shapeSource;
        entry.coPiece = record->m_coPiece;
        entry.placement = entry.shapeSource ? entry.shapeSource->getPlacement() : nullptr;
        entries.push_back(std::move(entry));
    }
    m_boundsEntries.swap(entries);
    m_boundsRecordChanges = m_pieces.changeCount();
    return true;
}

void CoShip::hearBoundsNews(BoundsHeard& heard, bool moved) {
    if (!heard.news && !heard.moved.heard) ++m_boundsNews;
    (moved ? heard.moved.heard : heard.news) = true;
}

void CoShip::watchBoundsEntry(BoundsEntry& entry) {
    if (entry.piece->getState() != GameObject::Started) return;
    // A shape source takes its placement as its object starts: from then on it keeps it.
    CoPlacement* placement = entry.shapeSource ? entry.shapeSource->getPlacement() : nullptr;
    if (placement && (placement->followsOnDemand() || placement->m_parallaxScale != 0)) return;
    if (m_freeHeard.empty()) {
        // A block at a time, handed out from its front.
        constexpr size_t kSlots = 64;
        m_heardSlots.emplace_back(new BoundsHeard[kSlots]);
        for (size_t i = kSlots; i-- > 0;) m_freeHeard.push_back(&m_heardSlots.back()[i]);
    }
    entry.watch = std::make_unique<BoundsWatch>();
    BoundsHeard* heard = m_freeHeard.back();
    m_freeHeard.pop_back();
    entry.watch->heard = entry.heard = heard;
    entry.watch->freed = &m_freeHeard;
    std::vector<StrongPtr<GoEventHandlerBase>>& handlers = entry.watch->handlers;
    GameObject* owner = getOwner();
    handlers.push_back(entry.piece->m_killedEvent.subscribe(owner, [this, heard] {
        hearBoundsNews(*heard, false);
        return false;
    }));
    if (entry.coPiece) {
        handlers.push_back(
            entry.coPiece->m_onDisconnected->subscribe(owner, [this, heard] { hearBoundsNews(*heard, false); }));
    }
    // Counted with the other news: the pass only asks whether there is any.
    heard->moved.heardCount = &m_boundsNews;
    if (placement && placement->setStoreMark(&heard->moved)) {
        entry.watch->marked = placement;
    } else if (placement) {
        handlers.push_back(placement->m_transformChangedEvent.subscribe(owner, [this, heard](const Mat3&) {
            hearBoundsNews(*heard, true);
            return false;
        }));
    }
}

void CoShip::lookAtBoundsEntry(BoundsEntry& entry, float t) {
    // Looked at, not held: counting a reference would touch every piece's shape each step.
    const Shape* shape = entry.shapeSource ? entry.shapeSource->getShape().get() : nullptr;
    entry.hasShape = shape != nullptr;
    entry.connected = !entry.coPiece || entry.coPiece->m_connected;
    entry.graceEnd = entry.coPiece ? entry.coPiece->m_disconnectTime + kBoundsGraceSeconds : 0.0f;
    if (!shape) return;
    // Only a heard piece has its transform read after its grace: then the
    // read changes nothing (no following on demand to catch up).
    if (!entry.connected && entry.graceEnd < t && !entry.heard) return;
    // Read through the entry, so that it need not wait for the shape
    // source; a source that took another placement is followed.
    if (entry.shapeSource->getPlacement() != entry.placement) {
        entry.placement = entry.shapeSource->getPlacement();
        entry.stores = kNoStores;
    }
    followBoundsEntry(entry, *shape);
}

void CoShip::followBoundsEntry(BoundsEntry& entry, const Shape& shape) {
    CoPlacement* placement = entry.placement;
    // A piece that has not moved adds its bounds as they are, and most
    // pieces stand still in most steps: their transform is not even read.
    if (&shape != entry.shape.get() || !placement || entry.stores == kNoStores ||
        placement->vouchingStoreCount() != entry.stores) {
        const Mat3 transform = placement ? placement->getTransform() : Mat3::identity();
        if (&shape != entry.shape.get() || transform != entry.transform) {
            entry.bounds = shape.bounds(transform);
            if (&shape != entry.shape.get()) {
                entry.shape = entry.shapeSource->getShape();
                keepLocalBox(entry, shape);
            }
            entry.transform = transform;
        }
        entry.stores = placement ? placement->vouchingStoreCount() : kNoStores;
    }
    entry.passedOver = false;
}

void CoShip::keepLocalBox(BoundsEntry& entry, const Shape& shape) {
    // A placed coordinate a x + b y + t of a point in the box lies within
    // |a| half x + |b| half y of the centre's; its float sum within a share
    // of |a x| + |b y| + |t| of the exact one, and |x|, |y| are at most the
    // box's farthest sides.
    const ShapeBox local = shape.bounds(Mat3::identity());
    const double lo[2] = {local.minX, local.minY};
    const double hi[2] = {local.maxX, local.maxY};
    entry.boxed = boundsOfVertices(shape);
    for (int axis = 0; axis < 2; ++axis) {
        entry.boxed = entry.boxed && std::isfinite(lo[axis]) && std::isfinite(hi[axis]) && lo[axis] <= hi[axis];
        entry.localCentre[axis] = 0.5 * (lo[axis] + hi[axis]);
        entry.localReach[axis] =
            0.5 * (hi[axis] - lo[axis]) + kPlacedRounding * std::max(std::fabs(lo[axis]), std::fabs(hi[axis]));
    }
}

void CoShip::addMovedBounds() {
    for (size_t i : m_boundsMovedOnEdge) {
        BoundsEntry& entry = m_boundsEntries[i];
        followBoundsEntry(entry, *entry.shape);
        m_bounds.unite(entry.bounds);
    }
    for (size_t i : m_boundsMovedInside) {
        BoundsEntry& entry = m_boundsEntries[i];
        // Only a stored transform that nothing shifts is read here, as the
        // look would read it: reading one that follows on demand moves it.
        const CoPlacement* placement = entry.placement;
        if (placement && placement->vouchingStoreCount() != kNoStores &&
            placedInside(entry.localCentre, entry.localReach, placement->getStoredTransform(), m_bounds)) {
            entry.passedOver = true;  // `bounds` and `transform` stay a pair from an earlier store
            continue;
        }
        followBoundsEntry(entry, *entry.shape);
        m_bounds.unite(entry.bounds);
        m_boundsMovedOnEdge.push_back(i);  // worked out: whether it reached a side is asked below
    }
    for (size_t i : m_boundsMovedOnEdge) {
        BoundsEntry& entry = m_boundsEntries[i];
        const ShapeBox& b = entry.bounds;
        entry.onEdge =
            b.minX == m_bounds.minX || b.minY == m_bounds.minY || b.maxX == m_bounds.maxX || b.maxY == m_bounds.maxY;
    }
}

void CoShip::uniteBoundsInOrder(float t) {
    m_bounds = ShapeBox::empty();
    for (BoundsEntry& entry : m_boundsEntries) {
        if (!entry.hasShape || (!entry.connected && entry.graceEnd < t)) continue;
        if (entry.passedOver) followBoundsEntry(entry, *entry.shape);
        m_bounds.unite(entry.bounds);
    }
}

const ShapeBox& CoShip::getBounds() {
    Env* env = getOwner()->getEnv();
    const float t = env ? env->m_time : 0.0f;
    if (t == m_boundsTime) return m_bounds;
    m_boundsTime = t;
    const bool recordsChanged = syncBoundsEntries();
    // Handlers of a dead ship are not called: its pieces are all looked at.
    const bool lookAtAll =
        recordsChanged || CoShapeSource::shapeSetCount() != m_boundsShapeSets || !isLiveObject(getOwner());
    if (!lookAtAll && m_boundsNews == 0 && m_boundsUnwatched == 0 && m_boundsGraceAfter < t && t <= m_boundsGraceUntil)
        return m_bounds;
    m_boundsShapeSets = CoShapeSource::shapeSetCount();
    m_boundsNews = 0;
    m_boundsUnwatched = 0;
    m_boundsGraceAfter = -FLT_MAX;
    m_boundsGraceUntil = FLT_MAX;
    m_bounds = ShapeBox::empty();
    // A heard piece that only moved has its placement read, nothing else:
    // it lives (its kill is heard), and its connection and shape stand.
    const auto lookedAt = [lookAtAll](const BoundsEntry& entry) {
        return lookAtAll || !entry.heard || entry.heard->news;
    };
    for (size_t i = 0; i < m_boundsEntries.size();) {
        // The pieces' objects lie all over the heap: ask for those of an entry
        // a few ahead while this one is looked at.
        if (i + kBoundsPrefetchAhead < m_boundsEntries.size()) {
            const BoundsEntry& ahead = m_boundsEntries[i + kBoundsPrefetchAhead];
            if (lookedAt(ahead)) {
                prefetchLifeOf(ahead.piece);
                if (ahead.shapeSource) __builtin_prefetch(&ahead.shapeSource->getShape());
                if (ahead.coPiece) __builtin_prefetch(&ahead.coPiece->m_connected);
            }
            if (ahead.placement && (lookedAt(ahead) || ahead.heard->moved.heard || ahead.passedOver))
                __builtin_prefetch(&ahead.placement->m_parallaxScale);
        }
        BoundsEntry& entry = m_boundsEntries[i];
        bool putAside = false;
        if (lookedAt(entry)) {
            if (!isLiveObject(entry.piece)) {
                m_pieces.erase(m_pieces.begin() + long(i));
                m_boundsEntries.erase(m_boundsEntries.begin() + long(i));
                // The entries still match the records, one for one.
                m_boundsRecordChanges = m_pieces.changeCount();
                continue;
            }
            // Watched first, so that the look reads the transform a heard piece's bounds rest on.
            if (!entry.heard && isLiveObject(getOwner())) watchBoundsEntry(entry);
            lookAtBoundsEntry(entry, t);
        } else if ((entry.heard->moved.heard || entry.passedOver) && entry.hasShape) {
            // A heard piece's bounds came from the shape it has. A connected
            // polygon is put aside: most of a moving ship lies well inside
            // the box of the pieces that reach its sides.
            putAside = entry.boxed && entry.connected;
            if (!putAside) followBoundsEntry(entry, *entry.shape);
        }
        if (entry.heard) entry.heard->news = entry.heard->moved.heard = false;
        ++i;
        if (!entry.heard) ++m_boundsUnwatched;
        if (!entry.hasShape) continue;
        if (putAside) {
            (entry.onEdge ? m_boundsMovedOnEdge : m_boundsMovedInside).push_back(i - 1);
            continue;
        }
        if (!entry.connected && entry.graceEnd < t) {
            m_boundsGraceAfter = std::max(m_boundsGraceAfter, entry.graceEnd);
            continue;
        }
        if (!entry.connected) m_boundsGraceUntil = std::min(m_boundsGraceUntil, entry.graceEnd);
        m_bounds.unite(entry.bounds);
    }
    if (!m_boundsMovedOnEdge.empty() || !m_boundsMovedInside.empty()) {
        addMovedBounds();
        m_boundsMovedOnEdge.clear();
        m_boundsMovedInside.clear();
        // Out of record order, the sides are the same but for the sign of a
        // side at 0, which the first piece there gives: then in order again.
        if (m_bounds.minX == 0 || m_bounds.minY == 0 || m_bounds.maxX == 0 || m_bounds.maxY == 0) uniteBoundsInOrder(t);
    }
    return m_bounds;
}

namespace {

// Calls `reach` with each live object the welds of the piece `at` join it to,
// in weld order (one met through several welds, each time); nothing for an
// object without a piece. `reach` must leave the weld lists as they are.
template <class Reach>
void forEachWelded(GameObject* at, Reach reach) {
    CoPiece* coPiece = at->find<CoPiece>();
    if (!coPiece) return;
    // getWelds drops the dead welds.
    for (const StrongPtr<GameObject>& weld : coPiece->getWelds()) {
        const auto* coWeld = weld->find<CoWeld>();
        if (!coWeld) continue;
        for (const StrongPtr<GameObject>& next : coWeld->m_pieces)
            if (isLiveObject(next.get())) reach(next.get());
    }
}

}  // namespace

void floodWelds(std::unordered_set<GameObject*>& visited, GameObject* piece) {
    // Depth first on a stack of its own: the reached set is that of the
    // recursive walk, and a long chain of pieces cannot run the call stack out.
    std::vector<GameObject*> pending{piece};
    visited.insert(piece);
    while (!pending.empty()) {
        GameObject* at = pending.back();
        pending.pop_back();
        forEachWelded(at, [&](GameObject* next) {
            if (visited.insert(next).second) pending.push_back(next);
        });
    }
}

namespace {

// Numbers the connectivity checks: a piece the current check's flood reached
// carries its number, so that the check keeps no set of its own.
uint64_t g_floodMarks = 0;

// The live descendants with a piece, depth first, a child before its own
// descendants (the order of the typed collections), dead subtrees skipped,
// and the first of them all with a victory piece. One walk that changes
// nothing: the collection would also prune both child lists of every object.
void collectLivePieces(const GameObject* object, std::vector<GameObject*>& pieces, GameObject*& core) {
    for (const StrongPtr<GameObject>& child : object->children()) {
        if (child->isDead()) continue;
        if (child->find<CoPiece>()) pieces.push_back(child.get());
        if (!core && child->find<CoVictoryPiece>()) core = child.get();
        collectLivePieces(child.get(), pieces, core);
    }
}

// Marks with `mark` what the weld graph reaches from `core`, as `floodWelds`
// floods it; whether a reached object holds a gun.
bool floodWeldsMarking(GameObject* core, uint64_t mark) {
    bool hasGun = core->findComponentImplementing<ShipGun>() != nullptr;
    if (CoPiece* corePiece = core->find<CoPiece>()) corePiece->m_floodMark = mark;
    std::vector<GameObject*> pending{core};
    while (!pending.empty()) {
        GameObject* at = pending.back();
        pending.pop_back();
        forEachWelded(at, [&](GameObject* next) {
            CoPiece* nextPiece = next->find<CoPiece>();
            // Without a piece it is not flooded on from: met again, it only costs a look.
            if (nextPiece && nextPiece->m_floodMark == mark) return;
            if (nextPiece) nextPiece->m_floodMark = mark;
            hasGun = hasGun || next->findComponentImplementing<ShipGun>();
            pending.push_back(next);
        });
    }
    return hasGun;
}

}  // namespace

void checkShipConnectivity(GameObject* shipObject) {
    // Runs whenever a piece dies: typed look-ups, no search by name.
    std::vector<GameObject*> pieces;
    GameObject* core = nullptr;
    collectLivePieces(shipObject, pieces, core);
    // The flood kills nothing: the tree the pieces came from is the one searched.
    const uint64_t mark = ++g_floodMarks;
    const bool hasGun = core && floodWeldsMarking(core, mark);

    // Those the flood reached stay while the reached part holds a gun; the
    // others are picked before any handler runs. Held: handlers may drop objects.
    std::vector<StrongPtr<GameObject>> loose;
    for (GameObject* o : pieces) {
        if (!hasGun || o->find<CoPiece>()->m_floodMark != mark) loose.emplace_back(o);
    }
    for (const StrongPtr<GameObject>& o : loose) {
        CoPiece* piece = o->find<CoPiece>();
        if (!piece || !piece->m_connected || o->isDead()) continue;
        piece->disconnect();
    }
}
