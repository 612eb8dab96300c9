/*
 * Keeps a set of object pointers as a sorted vector, so that union and inclusion each take one
 * forward pass over two lists.
 */
#include "shape/OverlapKey.h"

#include <functional>

namespace {
// std::less totally orders even pointers to unrelated objects, which the built-in comparison does
// not promise.
bool before(GameObject* a, GameObject* b) { return std::less<GameObject*>()(a, b); }
}  // namespace

OverlapKey::OverlapKey(GameObject* id) : m_ids{id} {}

OverlapKey::OverlapKey(const OverlapKey& a, const OverlapKey& b) : RefCounted() {
    const auto& x = a.m_ids;
    const auto& y = b.m_ids;
    size_t i = 0, j = 0;
    while (i < x.size() && j < y.size()) {
        // An identity held by both keys advances both sides and is stored once.
        if (x[i] == y[j]) {
            m_ids.push_back(x[i]);
            ++i;
            ++j;
        } else if (before(x[i], y[j])) {
            m_ids.push_back(x[i++]);
        } else {
            m_ids.push_back(y[j++]);
        }
    }
    // At most one of these two tails still holds anything.
    m_ids.insert(m_ids.end(), x.begin() + static_cast<std::ptrdiff_t>(i), x.end());
    m_ids.insert(m_ids.end(), y.begin() + static_cast<std::ptrdiff_t>(j), y.end());
}

bool OverlapKey::includes(const OverlapKey& other) const {
    size_t i = 0;
    for (GameObject* id : other.m_ids) {
        while (i < m_ids.size() && before(m_ids[i], id)) ++i;
        if (i == m_ids.size() || m_ids[i] != id) return false;
        ++i;
    }
    return true;
}
