#pragma once
/// `RenderTree`: the spatial index of renderables — a loose, hierarchical grid
/// whose every level wraps around the plane, so world coordinates need no
/// bounds. Made with (min, max) it has max - min + 1 levels; level i is a grid
/// of 2^i x 2^i cells, each 2^(max - i) units wide. A renderable sits in
/// exactly one cell: the finest level whose cells are at least as wide as its
/// larger side, at the cell of its centre. A query visits every cell the box
/// may touch (with a half-cell margin) and returns every live renderable in
/// them, a superset of what the box touches. Sizes and positions of any float
/// value are placed consistently; a box larger than the widest cell, or of
/// unknown size, goes to level 0, which every query visits.
///
/// The tree holds a reference on the owner of every renderable it contains,
/// so a component cannot be freed while its renderable is linked. Dead ones
/// are dropped — unlinked, reference released — by the queries that meet them
/// and by `purge`, which sweeps a bounded number of cells per call so that no
/// dead object outlives a full sweep. Main thread only.

#include "core/RefCounted.h"
#include "render/Renderable.h"

#include <cstdint>
#include <memory>
#include <vector>

class RenderTree : public RefCounted {
public:
    /// One level: width x height cell heads, row by row.
    class Level : public RefCounted {
    public:
        Level(int width, int height);
        RenderListNode& cell(int x, int y) { return m_nodes[size_t(y) * size_t(m_width) + size_t(x)]; }
        bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < m_width && y < m_height; }
        int cellCount() const { return m_width * m_height; }
        RenderListNode& cellAt(int index) { return m_nodes[size_t(index)]; }

    private:
        int m_width;
        int m_height;
        std::unique_ptr<RenderListNode[]> m_nodes;
    };

    /// Levels the grid can hold (0 <= min <= max <= 30, at most 12 levels);
    /// others are reported and the tree gets the graphical world's (9, 17).
    RenderTree(int minLevel, int maxLevel);
    /// Releases the references on every owner still linked.
    ~RenderTree() override;

    /// Adopts the renderable: tree set, bounds committed, a reference taken on
    /// its owner, inserted. One already in a tree is reported and left alone.
    void add(Renderable* r);
    /// Reports a renderable that is already in a tree (true); adding it again
    /// would corrupt the cell lists.
    static bool refuseLinked(const Renderable& r);
    /// Links the renderable at the end of its cell's list, chosen from its tree bounds.
    void insert(Renderable* r);
    /// Commits the bounds, unlinks and inserts again (for renderables that moved).
    void reinsert(Renderable* r);
    /// Appends the live renderables of every cell the box (minX, minY, maxX,
    /// maxY) may touch: level 0 first, then by row, column and list order.
    /// Dead ones met on the way are dropped.
    void query(const float box[4], std::vector<Renderable*>& out);
    /// Visits the next `cellBudget` cells of a round-robin sweep over all
    /// levels and drops the dead renderables in them. Only a kill makes a
    /// linked renderable dead, so once a whole sweep has passed with no kill
    /// since it began (and no dead one linked since), it visits nothing until
    /// the next kill; the sweep then begins again where it stopped.
    void purge(int cellBudget);

    /// Where `insert` puts a renderable with these tree bounds (test seam).
    void cellOf(const Renderable& r, int& level, int& column, int& row) const;
    int levelCount() const { return int(m_levels.size()); }
    /// Counts every link and unlink of a renderable in this tree, so that a
    /// caller can tell that a query would give what it gave before.
    uint64_t changes() const { return m_changes; }
    /// Called by `Renderable` whenever it enters or leaves one of the lists.
    void noteChange() { ++m_changes; }
    /// Cells over all levels.
    int cellCount() const;

private:
    /// Unlinks and releases the owner; the renderable may be freed by this.
    /// Returns the node that followed it.
    RenderListNode* drop(Renderable* r);
    /// Walks one cell list: drops the dead, appends the live when out is given.
    void visitCell(RenderListNode& head, std::vector<Renderable*>* out);
    /// Starts a purge sweep at the cursor.
    void beginSweep();

    std::vector<StrongPtr<Level>> m_levels;
    int m_minLevel;
    int m_maxLevel;
    int m_purgeLevel = 0;  ///< sweep cursor
    int m_purgeCell = 0;
    bool m_sweepBegun = false;  ///< a sweep is running: it ends when the cursor is back where it began
    int m_sweepLevel = 0;       ///< the cursor as the running sweep began
    int m_sweepCell = 0;
    uint64_t m_sweepKills = 0;  ///< `GameObject::killCount` as the running sweep began
    bool m_sweptClean = false;  ///< no linked renderable was dead as of `m_cleanKills` kills
    uint64_t m_cleanKills = 0;
    uint64_t m_changes = 0;
};
