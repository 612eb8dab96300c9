#pragma once
/// `FixtureShapeCache`: the engine shapes one body member's shape gave under
/// its local transform the last time it made its fixtures through the cache,
/// so that a shared body rebuilt while this member stayed as it was makes the
/// member's fixtures from them instead of converting its shape again. A shape
/// is never changed once read (see "shape/CoShapeSource.h"), so the same shape
/// object under the same transform, bit for bit, gives the same engine shapes.
///
/// A conversion that reported bad data is not kept: it is converted, and
/// reported, again each time. Main thread only.

#include "core/Matrix.h"
#include "core/RefCounted.h"

#include <memory>

class b2Body;
struct b2FixtureDef;
class Shape;

class FixtureShapeCache {
public:
    FixtureShapeCache();
    ~FixtureShapeCache();
    FixtureShapeCache(const FixtureShapeCache&) = delete;
    FixtureShapeCache& operator=(const FixtureShapeCache&) = delete;

    /// What `createShapeFixtures(body, *shape, local, def)` makes, the same
    /// fixtures in the same order; how many.
    int createFixtures(b2Body& body, const StrongPtr<Shape>& shape, const Mat3& local, const b2FixtureDef& def);

private:
    struct Kept;
    /// Made at the first use: most bodies are never rebuilt, and their
    /// members carry one pointer.
    std::unique_ptr<Kept> m_kept;
};
