#pragma once
/// The set of objects whose areas were intersected to make an overlap area:
/// their identities, sorted by address and without repeats. The order only
/// decides how the objects are listed; it is the same throughout a run.

#include "core/RefCounted.h"

#include <vector>

class GameObject;

class OverlapKey : public RefCounted {
public:
    /// A key of one object.
    explicit OverlapKey(GameObject* id);
    /// The sorted union of two keys.
    OverlapKey(const OverlapKey& a, const OverlapKey& b);

    /// Every identity of other is in this key.
    bool includes(const OverlapKey& other) const;

    const std::vector<GameObject*>& ids() const { return m_ids; }

private:
    std::vector<GameObject*> m_ids;
};
