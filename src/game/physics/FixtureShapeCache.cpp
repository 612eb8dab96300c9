#include "physics/FixtureShapeCache.h"

#include "physics/ShapeFixtures.h"
#include "shape/Shape.h"

#include <box2d/box2d.h>

#include <cstring>
#include <vector>

// The engine shapes in the order their fixtures were made: polygons and
// circles in lists of their own, and for each fixture which list it is in.
struct FixtureShapeCache::Kept final : ShapeFixtureListener {
    StrongPtr<Shape> shape;  ///< held, so that its address names it; null while nothing is kept
    Mat3 local = Mat3::identity();
    std::vector<b2PolygonShape> polygons;
    std::vector<b2CircleShape> circles;
    std::vector<bool> isCircle;
    bool anyReported = false;

    void made(const b2PolygonShape& engineShape) override {
        polygons.push_back(engineShape);
        isCircle.push_back(false);
    }
    void made(const b2CircleShape& engineShape) override {
        circles.push_back(engineShape);
        isCircle.push_back(true);
    }
    void reported() override { anyReported = true; }

    /// Whether the kept shapes came from this shape under this transform.
    bool holds(const Shape* other, const Mat3& otherLocal) const {
        // Bit for bit: a transform equal but for the sign of a zero may give
        // the engine shapes other bits.
        return shape.get() == other && std::memcmp(local.data(), otherLocal.data(), sizeof(float) * 3 * 3) == 0;
    }

    void clear() {
        shape = StrongPtr<Shape>();
        polygons.clear();
        circles.clear();
        isCircle.clear();
        anyReported = false;
    }
};

FixtureShapeCache::FixtureShapeCache() = default;
FixtureShapeCache::~FixtureShapeCache() = default;

int FixtureShapeCache::createFixtures(b2Body& body, const StrongPtr<Shape>& shape, const Mat3& local,
                                      const b2FixtureDef& def) {
    if (m_kept && m_kept->holds(shape.get(), local)) {
        b2FixtureDef fd = def;
        size_t polygon = 0;
        size_t circle = 0;
        for (const bool isCircle : m_kept->isCircle) {
            fd.shape = isCircle ? static_cast<const b2Shape*>(&m_kept->circles[circle++])
                                : static_cast<const b2Shape*>(&m_kept->polygons[polygon++]);
            body.CreateFixture(&fd);
        }
        return int(m_kept->isCircle.size());
    }
    if (!m_kept) m_kept.reset(new Kept);
    m_kept->clear();
    const int made = createShapeFixtures(body, *shape, local, def, m_kept.get());
    if (!m_kept->anyReported) {
        m_kept->shape = shape;
        m_kept->local = local;
    }
    return made;
}
