/*
 * Splices renderables into and out of the circular cell lists, counting each change on their tree,
 * and supplies the box and the dead state that the tree works from.
 */
#include "render/Renderable.h"

#include "core/EngError.h"
#include "object/GameObject.h"
#include "render/RenderTree.h"

RenderListNode* Renderable::unlink() {
    // Read before the node is pointed at itself below, so that a walk dropping this renderable can
    // go on.
    RenderListNode* next = m_treeNext;
    if (!m_owner || !isLinked()) return next;
    m_treePrev->m_treeNext = m_treeNext;
    m_treeNext->m_treePrev = m_treePrev;
    m_treePrev = m_treeNext = this;
    if (m_tree) m_tree->noteChange();
    return next;
}

void Renderable::linkBefore(RenderListNode* head) {
    if (!m_owner) return;
    if (isLinked()) {
        // Splicing it into a second list would tie the two lists together.
        engError("A renderable already in a cell list was linked again; it stays where it is");
        return;
    }
    // The head's previous node is the list's tail; in an empty list that is the head itself, so
    // both its links end up here.
    m_treeNext = head;
    m_treePrev = head->m_treePrev;
    head->m_treePrev->m_treeNext = this;
    head->m_treePrev = this;
    if (m_tree) m_tree->noteChange();
}

void Renderable::commitBounds() {
    // A move made without setting the flag leaves the old box, and `reinsert` then picks the old
    // cell.
    if (!m_boundsDirty) return;
    m_boundsDirty = false;
    if (m_hasBounds) {
        for (int i = 0; i < 4; ++i) m_treeBounds[i] = m_bounds[i];
    }
}

bool Renderable::isDead() const { return !m_owner || m_owner->isDead(); }

uint64_t Renderable::s_depthSlotChanges = 0;

void Renderable::setDepthSlots(int slots) {
    // An equal value must not advance the counter, or depths still valid would look outdated.
    if (slots == m_depthSlots) return;
    m_depthSlots = slots;
    ++s_depthSlotChanges;
}
