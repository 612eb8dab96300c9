#pragma once
/// `CoShip` (tag "ship"): sits on the root object of every ship. It keeps a
/// record of each piece that started under it and the latest victory piece,
/// hands out numbered names for new pieces and welds, saves the ship's
/// template when the builder asks, answers the ship's bounding box, and after
/// a piece has died floods the weld graph from the victory piece and
/// disconnects every connected piece the flood missed — every one, when the
/// reached part holds no gun. Thinks at priority 100, after its pieces (2).
/// The environment tracks ship objects. Main thread only.

#include "core/Matrix.h"
#include "object/CoPlacement.h"
#include "object/ComponentFamily.h"
#include "object/GoEvent.h"
#include "shape/Shape.h"

#include <cfloat>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

class CoBody;
class CoPiece;
class CoShapeSource;

/// One registered piece of a ship.
class ShipPieceData : public RefCounted {
public:
    StrongPtr<GameObject> m_piece;           ///< the piece object
    CoPiece* m_coPiece = nullptr;            ///< its "piece", null when it has none
    CoShapeSource* m_shapeSource = nullptr;  ///< its "shapeSource", null when it has none
    /// The bodies of the piece object's descendants, then its own, as they
    /// were at registration. Held weakly: a part shot off later is gone here.
    std::vector<WeakPtr<CoBody>> m_bodies;

    /// The recorded bodies whose objects are still alive, in recorded order.
    std::vector<CoBody*> liveBodies() const;
};

/// A ship's records of its pieces, in registration order: a vector that
/// counts its changes, so that whoever keeps something per record (the
/// ship's bounds) compares one count to learn whether the records are still
/// those it last saw, instead of reading them all. Records are read, never
/// written in place: the changes are those below.
class ShipPieceList {
public:
    using Record = StrongPtr<ShipPieceData>;
    using const_iterator = std::vector<Record>::const_iterator;

    size_t size() const { return m_records.size(); }
    bool empty() const { return m_records.empty(); }
    const Record& operator[](size_t i) const { return m_records[i]; }
    const Record& front() const { return m_records.front(); }
    const_iterator begin() const { return m_records.begin(); }
    const_iterator end() const { return m_records.end(); }

    void push_back(const Record& record) {
        m_records.push_back(record);
        ++m_changes;
    }
    const_iterator erase(const_iterator at) {
        ++m_changes;
        return m_records.erase(at);
    }
    /// Counts the changes so far: while it stands, so do the records.
    uint64_t changeCount() const { return m_changes; }

private:
    std::vector<Record> m_records;
    uint64_t m_changes = 0;
};

class CoShip : public ComponentT<CoShip> {
public:
    static constexpr const char* className = "CoShip";
    struct MyDef : ComponentDefT<CoShip> {
        MyDef();
    };

    CoShip();
    ~CoShip() override;

    /// Holds the welds' merges back until every piece and weld under the ship
    /// has started (`postStart`, or the ship's kill), so that each piece moves
    /// onto its merged body once ("physics/WeldMergeBatch.h").
    void start(int phase) override;
    void postStart(int phase) override;
    void onKill() override;
    /// Saves when asked to, then floods when a piece died.
    void update(float dt) override;

    /// Records a piece (its start calls this); a victory piece becomes the ship's.
    void addPiece(GameObject* piece);
    void requestSave() { m_savePending = true; }
    void requestConnectivityCheck() { m_checkConnectivity = true; }
    bool connectivityCheckPending() const { return m_checkConnectivity; }
    /// The largest `m_nextId` a saved ship holds: a billion names, far past
    /// any play (each drop names every weld anew), and far from the int's end.
    static constexpr int kMaxNextId = 1 << 30;
    /// prefix + `m_nextId` ("weld7"); counts on (up to `kMaxNextId`), writes
    /// the new count into the ship's template and asks for a save.
    std::string nextPieceName(const std::string& prefix);
    /// The box of the connected pieces' shapes, and of pieces disconnected
    /// less than 2 s ago; computed once per environment time. Records of dead
    /// pieces are dropped on the way. A started piece is heard rather than
    /// looked at: its kill, its disconnect (`CoPiece::disconnect`) and the
    /// stores of its placement, and any shape set on a started shape source
    /// (`CoShapeSource::shapeSetCount`); a time that ends a loose piece's 2 s
    /// and no news at all give the last box back without a look at a piece.
    /// A placement that follows on demand or has a parallax scale when its
    /// piece is first heard is looked at each time instead, as is every piece
    /// of a ship whose object is dead. A heard polygon piece that moved is
    /// passed over when its shape's own box, placed, lies strictly inside the
    /// box of the pieces worked out so far: it cannot change the box, and its
    /// own bounds are worked out only once they may count again.
    const ShapeBox& getBounds();
    /// With a save pending and saves not held: every builder-saveable
    /// descendant writes itself back, then the ship's template is handed to
    /// the file writer (`GoTempl::saveInBackground`).
    void save();
    /// While held, asked-for saves wait (still pending): the builder holds
    /// them while pieces hang at the pointer, unwelded, so the file never
    /// records a ship in mid-edit. Releasing lets the next update save.
    void holdSaves(bool held) { m_savesHeld = held; }
    bool savesHeld() const { return m_savesHeld; }
    bool savePending() const { return m_savePending; }

    int m_nextId = 2;                      ///< number of the next generated name
    float m_healthMultiplier = 1.0f;       ///< factor on the maxHp of the ship's pieces
    StrongPtr<GameObject> m_victoryPiece;  ///< the latest registered victory piece
    ShipPieceList m_pieces;                ///< registration order

private:
    /// What a bounds entry hears of its piece between two passes, as a pass
    /// reads it and a store writes it. The ship keeps these side by side in
    /// slots that stay put (`m_heardSlots`), a few to a line, handed out in
    /// the order the pieces are first watched: a pass over a moving ship and
    /// the stores of its pieces then touch a line for a few pieces, not one each.
    struct BoundsHeard {
        CoPlacement::StoreMark moved;  ///< `heard`: a store of the placement since the last pass
        bool news = false;             ///< a kill or a disconnect was heard since the last pass
    };
    /// How a bounds entry hears of its piece: handlers on the piece's kill
    /// and disconnect, which set `heard->news`, and the placement's store
    /// mark, which its stores set (`heard->moved.heard`). Most pieces'
    /// placements have no other listener than the body that stores them, so
    /// a store then calls no one. A placement marked by another is heard
    /// through a handler instead, which sets the same. Dropping the watch
    /// cancels the handlers, takes the mark back and frees the slot.
    struct BoundsWatch {
        BoundsWatch() = default;
        BoundsWatch(const BoundsWatch&) = delete;
        BoundsWatch& operator=(const BoundsWatch&) = delete;
        ~BoundsWatch();
        BoundsHeard* heard = nullptr;                ///< its slot
        std::vector<BoundsHeard*>* freed = nullptr;  ///< where the slot goes back
        std::vector<StrongPtr<GoEventHandlerBase>> handlers;
        WeakPtr<CoPlacement> marked;  ///< the placement that sets `heard->moved`, while it lives
    };
    /// What `getBounds` keeps of one record: the pointers it reads, and the
    /// piece's bounds as last worked out with the shape and transform they
    /// came from (a shape is not changed once read) and the placement's store
    /// count then, so that a piece that has not moved since adds them again
    /// as they are, its transform not even read. Kept side by side, one per
    /// record in the same order, so that the pass over a ship reads them in a
    /// row instead of going through each record first; with what the last
    /// look found, a pass that hears of one piece looks at that one only.
    struct BoundsEntry {
        // What a pass over a ship that moved reads of every entry comes
        // first, in a line or two; what only a look or a work-out reads
        // follows. The held pointers are dropped in this order: the watch
        // first, the record last.
        StrongPtr<ShipPieceData> record;   ///< held: its address names it while the entry lives
        StrongPtr<Shape> shape;            ///< the shape `bounds` came from; null until worked out
        BoundsHeard* heard = nullptr;      ///< `watch->heard`; null while the piece is looked at each pass
        CoPlacement* placement = nullptr;  ///< the shape source's, as last seen
        ShapeBox bounds = ShapeBox::empty();
        float graceEnd = 0.0f;    ///< after this time a loose piece no longer counts
        bool boxed = false;       ///< `shape`'s bounds are those of points inside its own box
        bool hasShape = false;    ///< the shape source had a shape at the last look
        bool connected = true;    ///< the piece was connected at the last look
        bool passedOver = false;  ///< moved without its bounds worked out: `bounds` is stale
        bool onEdge = true;       ///< its bounds reached a side of the box at the last pass
        /// `shape`'s own box, which its bounds lie within wherever it is
        /// placed, for the test that passes a moved piece over: its centre,
        /// and its half size with room for the rounding of a placed point.
        double localCentre[2] = {0, 0};
        double localReach[2] = {0, 0};
        GameObject* piece = nullptr;  ///< the record's piece, held by the record
        CoShapeSource* shapeSource = nullptr;
        CoPiece* coPiece = nullptr;
        Mat3 transform;
        uint64_t stores = ~uint64_t(0);      ///< the store count vouching for `transform`; all ones for none
        std::unique_ptr<BoundsWatch> watch;  ///< null while the piece is looked at each pass
    };
    void releaseMerges();
    /// Makes `m_boundsEntries` one per record of `m_pieces` again when the
    /// records changed (a piece added, a record dropped elsewhere), keeping
    /// what it knew of the records that stayed; whether they had changed.
    bool syncBoundsEntries();
    /// Reads what the entry's bounds rest on (the piece's life excepted) and
    /// works its bounds out again when its shape or transform changed; the
    /// bounds of a loose piece that no longer counts at `t` only when heard.
    void lookAtBoundsEntry(BoundsEntry& entry, float t);
    /// Works the entry's bounds out again when `shape` is another than they
    /// came from or the placement stored since.
    void followBoundsEntry(BoundsEntry& entry, const Shape& shape);
    /// Has the entry heard from now on, when its piece has started and its
    /// placement moves only by stores of its own.
    void watchBoundsEntry(BoundsEntry& entry);
    void hearBoundsNews(BoundsHeard& heard, bool moved);
    /// Keeps what the test that passes a moved piece over needs of `shape`.
    static void keepLocalBox(BoundsEntry& entry, const Shape& shape);
    /// Adds the moved pieces that `getBounds` put aside to `m_bounds`: those
    /// that reached a side last time first, then every other one that may
    /// reach past the box they make; the rest are passed over.
    void addMovedBounds();
    /// Unites the bounds of every piece that counts at `t` in record order,
    /// those passed over worked out first.
    void uniteBoundsInOrder(float t);

    bool m_holdingMerges = false;  ///< between start and the end of the children's start
    bool m_checkConnectivity = false;
    bool m_savePending = false;
    bool m_savesHeld = false;
    float m_boundsTime = -1.0f;
    ShapeBox m_bounds = ShapeBox::empty();
    /// The slots of `BoundsHeard`, in blocks that never move, and those free,
    /// the next to hand out last. Before the entries: their watches give
    /// the slots back as they go.
    std::vector<std::unique_ptr<BoundsHeard[]>> m_heardSlots;
    std::vector<BoundsHeard*> m_freeHeard;
    std::vector<BoundsEntry> m_boundsEntries;  ///< one per record of `m_pieces`, in its order
    /// `m_pieces.changeCount()` when `m_boundsEntries` last matched its records.
    uint64_t m_boundsRecordChanges = 0;
    /// The entries the pass put aside, ascending: those whose bounds reached
    /// a side of the box at the last pass, and the others.
    std::vector<size_t> m_boundsMovedOnEdge;
    std::vector<size_t> m_boundsMovedInside;
    int m_boundsNews = 0;            ///< watches that heard something
    int m_boundsUnwatched = 0;       ///< entries without a watch at the last pass
    uint64_t m_boundsShapeSets = 0;  ///< `CoShapeSource::shapeSetCount` at the last pass
    /// The times between which the loose pieces count as at the last pass:
    /// after the latest end of a grace that had ended, up to the earliest of those running.
    float m_boundsGraceAfter = -FLT_MAX;
    float m_boundsGraceUntil = FLT_MAX;
};
using CoTemplCoShip = CoTemplT<CoShip>;

/// Floods the weld graph from the piece object, depth first, into `visited`;
/// dead welds met on the way are dropped from their piece's list.
void floodWelds(std::unordered_set<GameObject*>& visited, GameObject* piece);
/// Floods from the ship's first live victory piece and disconnects each
/// connected piece not reached, or all of them when nothing reached has a gun.
void checkShipConnectivity(GameObject* shipObject);
