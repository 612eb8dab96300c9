#pragma once
/// An area made of convex rings in world pixels, with the key of the objects
/// it belongs to and optionally a designated point (a rivet's centre).

#include "shape/OverlapKey.h"
#include "shape/Ring.h"

#include <vector>

class OverlapRings : public RefCounted {
public:
    explicit OverlapRings(const StrongPtr<OverlapKey>& key) : m_key(key) {}

    /// The area common to a and b under the union of their keys: every ring
    /// of a clipping every ring of b. The point of a (or, when a has none, of
    /// b) is kept when it lies inside one of the resulting rings.
    static StrongPtr<OverlapRings> intersect(const OverlapRings& a, const OverlapRings& b);

    const StrongPtr<OverlapKey>& key() const { return m_key; }
    const std::vector<StrongPtr<Ring>>& rings() const { return m_rings; }
    bool hasMark() const { return m_hasMark; }
    const Vec2& mark() const { return m_mark; }

    void addRing(const StrongPtr<Ring>& ring) { m_rings.push_back(ring); }
    void setMark(const Vec2& mark, bool has) {
        m_mark = mark;
        m_hasMark = has;
    }

private:
    StrongPtr<OverlapKey> m_key;
    std::vector<StrongPtr<Ring>> m_rings;
    bool m_hasMark = false;
    Vec2 m_mark;
};
