/*
 * Maintains the circular list that joins a target to its weak pointers. Linking and unlinking keep
 * the target's own two pointers at the first and last node, and the target's destructor detaches
 * each node so that it reads null.
 */
#include "RefCounted.h"

WeakPtrTarget::~WeakPtrTarget() {
    WeakPtrBase* node = m_next;
    while (!isHead(node)) {
        // Saved first, because the node's links are cleared below.
        WeakPtrBase* next = node->m_next;
        node->m_target = nullptr;
        node->m_next = node->m_prev = nullptr;
        node = next;
    }
    m_next = m_prev = reinterpret_cast<WeakPtrBase*>(this);
}

void WeakPtrBase::link(WeakPtrTarget* target) {
    if (target == m_target) return;
    unlink();
    if (!target) return;
    // Insert at the tail of the target's circular list.
    WeakPtrBase* head = reinterpret_cast<WeakPtrBase*>(target);
    WeakPtrBase* tail = target->m_prev;
    m_target = target;
    m_next = head;
    m_prev = tail;
    if (target->isHead(tail))
        target->m_next = this;
    else
        tail->m_next = this;
    target->m_prev = this;
}

void WeakPtrBase::unlink() {
    if (!m_target) return;
    WeakPtrTarget* target = m_target;
    // For a lone node both neighbours are the head, so the target ends up pointing at itself,
    // which is the empty list.
    if (target->isHead(m_prev))
        target->m_next = m_next;
    else
        m_prev->m_next = m_next;
    if (target->isHead(m_next))
        target->m_prev = m_prev;
    else
        m_next->m_prev = m_prev;
    m_next = m_prev = nullptr;
    m_target = nullptr;
}
