#include "render/RenderTree.h"

#include "object/GameObject.h"

#include <algorithm>
#include <cassert>

RenderTree::Level::Level(int width, int height)
    : m_width(width), m_height(height), m_nodes(new RenderListNode[size_t(width) * size_t(height)]) {}

RenderTree::RenderTree(int minLevel, int maxLevel) : m_minLevel(minLevel), m_maxLevel(maxLevel) {
    assert(minLevel >= 0 && maxLevel >= minLevel && maxLevel < 30);
    for (int i = 0; i <= maxLevel - minLevel; ++i) {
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

void RenderTree::add(Renderable* r) {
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
    const int w = int(b[2] - b[0]);
    const int h = int(b[3] - b[1]);
    const int m = std::max(w, h);
    int s = 0;
    while (s < 31 && (int64_t(1) << s) < int64_t(m)) ++s;
    const int shift = std::max(s, m_minLevel);
    level = std::max(m_maxLevel - shift, 0);
    const int mask = (1 << level) - 1;
    const int cx = int((b[0] + b[2]) * 0.5f);
    const int cy = int((b[1] + b[3]) * 0.5f);
    column = (cx >> std::min(shift, 31)) & mask;
    row = (cy >> std::min(shift, 31)) & mask;
}

void RenderTree::insert(Renderable* r) {
    int level = 0, column = 0, row = 0;
    cellOf(*r, level, column, row);
    Level& grid = *m_levels[size_t(level)];
    assert(grid.inside(column, row));
    r->linkBefore(&grid.cell(column, row));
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
        const int x0 = (int(box[0] - half) >> shift) & mask;
        const int y0 = (int(box[1] - half) >> shift) & mask;
        const int x1 = (int(box[2] + half) >> shift) & mask;
        const int y1 = (int(box[3] + half) >> shift) & mask;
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
    for (int i = 0; i < cellBudget; ++i) {
        Level& grid = *m_levels[size_t(m_purgeLevel)];
        visitCell(grid.cellAt(m_purgeCell), nullptr);
        if (++m_purgeCell >= grid.cellCount()) {
            m_purgeCell = 0;
            m_purgeLevel = (m_purgeLevel + 1) % int(m_levels.size());
        }
    }
}
