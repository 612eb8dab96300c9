/*
 * Caches a named child lookup, a null result included, until the parent or its naming count
 * changes.
 */
#include "object/KeptChild.h"

#include "object/GameObject.h"

GameObject* KeptChild::of(GameObject* parent) {
    if (!parent) return nullptr;
    if (m_parent.get() == parent && m_keptAt == parent->childNamingCount()) return m_child;
    m_parent = parent;
    m_child = parent->findChild(*m_name);
    m_keptAt = parent->childNamingCount();
    return m_child;
}
