#include "render/RenderTree.h"

#include "object/GameObject.h"

#include "core/EngError.h"
#include "core/Strings.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>

namespace {

// The graphical world's trees, also what a tree asked for impossible levels becomes.
constexpr int kFallbackMinLevel = 9;
constexpr int kFallbackMaxLevel = 17;
// Level i holds 4^i cells: past this many levels the cell arrays alone would
// not fit in memory.
constexpr int kMaxLevelCount = 12;

// A world coordinate in whole grid units, truncated toward zero. Kept in 64
// bits and clamped well inside them, so that no float a box can hold
// overflows the conversion (in an int a box 6e9 wide would come out negative
// and land at a deep level); NaN counts as 0.
int64_t gridUnits(float v) {
    constexpr float kLimit = 4.0e18f;
    if (std::isnan(v)) return 0;
    if (v >= kLimit) return int64_t(kLimit);
    if (v <= -kLimit) return -int64_t(kLimit);
    return int64_t(v);
}

// The cell index of a grid coordinate at a level: shifted to the level's cell
// width, then wrapped around the level.
int wrapToCell(int64_t units, int shift, int mask) { return int((units >> std::min(shift, 63)) & mask); }

}  // namespace

RenderTree::Level::Level(int width, int height)
    : m_width(width), m_height(height), m_nodes(new RenderListNode[size_t(width) * size_t(height)]) {}

RenderTree::RenderTree(int minLevel, int maxLevel) : m_minLevel(minLevel), m_maxLevel(maxLevel) {
    if (minLevel < 0 || maxLevel < minLevel || maxLevel > 30 || maxLevel - minLevel + 1 > kMaxLevelCount) {
        engError(formatMessage("A render tree of levels %d to %d cannot be made; it gets levels %d to %d", minLevel,
                               maxLevel, kFallbackMinLevel, kFallbackMaxLevel));
        m_minLevel = kFallbackMinLevel;
        m_maxLevel = kFallbackMaxLevel;
    }
    for (int i = 0; i <= m_maxLevel - m_minLevel; ++i) {
        const int side = 1 << i;
        m_levels.push_back(StrongPtr<Level>(new Level(side, side)));
    }
}

RenderTree::~RenderTree() {
    for (const StrongPtr<Level>& level : m_levels) {
        for (int i = 0; i < level->cellCount(); ++i) {
            RenderListNode& head = level->cellAt(i);
            while (!head.isEmptyList()) drop(static_cast<Renderable*>(head.m_treeNext));
        }
    }
}

int RenderTree::cellCount() const {
    int n = 0;
    for (const StrongPtr<Level>& level : m_levels) n += level->cellCount();
    return n;
}

bool RenderTree::refuseLinked(const Renderable& r) {
    if (!r.isLinked()) return false;
    // Linking it again would splice its list into another cell's and free it twice.
    engError("A renderable that is already in a render tree was added again; the second registration is ignored");
    return true;
}

void RenderTree::add(Renderable* r) {
    if (refuseLinked(*r)) return;
    r->m_tree = this;
    r->commitBounds();
    if (r->m_owner) r->m_owner->addRef();
    insert(r);
}

void RenderTree::cellOf(const Renderable& r, int& level, int& column, int& row) const {
    if (!r.m_hasBounds) {
        level = column = row = 0;
        return;
    }
    const float* b = r.m_treeBounds;
    const float width = b[2] - b[0], height = b[3] - b[1];
    // A box of unknown size could reach anywhere: level 0 is seen by every query.
    if (!std::isfinite(width) || !std::isfinite(height)) {
        level = column = row = 0;
        return;
    }
    const int64_t m = std::max(gridUnits(width), gridUnits(height));
    int s = 0;
    while (s < 62 && (int64_t(1) << s) < m) ++s;
    const int shift = std::max(s, m_minLevel);
    level = std::max(m_maxLevel - shift, 0);
    const int mask = (1 << level) - 1;
    column = wrapToCell(gridUnits((b[0] + b[2]) * 0.5f), shift, mask);
    row = wrapToCell(gridUnits((b[1] + b[3]) * 0.5f), shift, mask);
}

void RenderTree::insert(Renderable* r) {
    int level = 0, column = 0, row = 0;
    cellOf(*r, level, column, row);
    Level& grid = *m_levels[size_t(level)];
    assert(grid.inside(column, row));
    r->linkBefore(&grid.cell(column, row));
    // Linked dead: no kill is coming that would send the sweep after it, so a whole sweep from here must.
    if (r->isDead()) m_sweptClean = m_sweepBegun = false;
}

void RenderTree::reinsert(Renderable* r) {
    r->commitBounds();
    r->unlink();
    insert(r);
}

RenderListNode* RenderTree::drop(Renderable* r) {
    RenderListNode* next = r->unlink();
    GameObject* owner = r->m_owner;
    // Last: this may free the object, its component and the renderable itself.
    if (owner) owner->release();
    return next;
}

void RenderTree::visitCell(RenderListNode& head, std::vector<Renderable*>* out) {
    for (RenderListNode* node = head.m_treeNext; node != &head;) {
        Renderable* r = static_cast<Renderable*>(node);
        if (r->isDead()) {
            node = drop(r);
        } else {
            if (out) out->push_back(r);
            node = node->m_treeNext;
        }
    }
}

void RenderTree::query(const float box[4], std::vector<Renderable*>& out) {
    for (int l = 0; l < int(m_levels.size()); ++l) {
        Level& grid = *m_levels[size_t(l)];
        const int shift = m_maxLevel - l;
        const int mask = (1 << l) - 1;
        const float half = shift > 0 ? float(1 << (shift - 1)) : 0.5f;
        const int x0 = wrapToCell(gridUnits(box[0] - half), shift, mask);
        const int y0 = wrapToCell(gridUnits(box[1] - half), shift, mask);
        const int x1 = wrapToCell(gridUnits(box[2] + half), shift, mask);
        const int y1 = wrapToCell(gridUnits(box[3] + half), shift, mask);
        for (int y = y0;; y = (y + 1) & mask) {
            for (int x = x0;; x = (x + 1) & mask) {
                visitCell(grid.cell(x, y), &out);
                if (x == x1) break;
            }
            if (y == y1) break;
        }
    }
}

void RenderTree::purge(int cellBudget) {
    if (m_sweptClean && m_cleanKills == GameObject::killCount()) return;
    if (!m_sweepBegun) beginSweep();
    for (int i = 0; i < cellBudget; ++i) {
        Level& grid = *m_levels[size_t(m_purgeLevel)];
        visitCell(grid.cellAt(m_purgeCell), nullptr);
        if (++m_purgeCell >= grid.cellCount()) {
            m_purgeCell = 0;
            m_purgeLevel = (m_purgeLevel + 1) % int(m_levels.size());
        }
        if (m_purgeLevel == m_sweepLevel && m_purgeCell == m_sweepCell) {
            // Round once: every renderable that was dead as the sweep began has been met.
            m_sweptClean = true;
            m_cleanKills = m_sweepKills;
            if (m_cleanKills == GameObject::killCount()) {
                m_sweepBegun = false;
                return;
            }
            beginSweep();
        }
    }
}

void RenderTree::beginSweep() {
    m_sweepBegun = true;
    m_sweepKills = GameObject::killCount();
    m_sweepLevel = m_purgeLevel;
    m_sweepCell = m_purgeCell;
}
