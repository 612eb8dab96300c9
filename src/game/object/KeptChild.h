#pragma once
/// `KeptChild`: a parent's child of one name (`GameObject::findChild`),
/// looked up once and then given again while it is asked of the same live
/// parent and that parent's named children have not changed
/// (`GameObject::childNamingCount`). For a child asked for at every step, such
/// as a gun's aim joint. The answer may be a dead child, as `findChild`'s may.
/// The name must outlive the keeper. Main thread only.

#include "core/RefCounted.h"

#include <cstdint>
#include <string>

class GameObject;

class KeptChild {
public:
    explicit KeptChild(const std::string& name) : m_name(&name) {}

    /// `parent->findChild(name)`; null for a null parent.
    GameObject* of(GameObject* parent);

private:
    const std::string* m_name;
    WeakPtr<GameObject> m_parent;   // weak: another object made at a freed parent's address is not it
    GameObject* m_child = nullptr;  // held by the parent's by-name list while its count holds
    uint64_t m_keptAt = 0;          // the parent's naming count at the lookup
};
