#include "shape/OverlapRings.h"

StrongPtr<OverlapRings> OverlapRings::intersect(const OverlapRings& a, const OverlapRings& b) {
    StrongPtr<OverlapRings> out(new OverlapRings(StrongPtr<OverlapKey>(new OverlapKey(*a.m_key, *b.m_key))));
    for (const auto& ra : a.m_rings)
        for (const auto& rb : b.m_rings)
            if (StrongPtr<Ring> c = ra->clip(*rb)) out->m_rings.push_back(c);
    // Only the first operand's point is tried when both have one: it is the
    // group built so far.
    const OverlapRings* candidate = a.m_hasMark ? &a : (b.m_hasMark ? &b : nullptr);
    if (candidate) {
        for (const auto& ring : out->m_rings)
            if (closestPointOnConvex(candidate->m_mark, ring->vertices(), 0.0f) == candidate->m_mark) {
                out->m_mark = candidate->m_mark;
                out->m_hasMark = true;
            }
    }
    return out;
}
