// Tessellation checked by geometry: the area the triangles cover, points that
// must lie inside or outside, and holes by odd winding. Never by index order:
// the GLU tessellator's output order is not stable.

#include "SwfArt.h"
#include "SwfTestSupport.h"
#include "swf/SwfTessellator.h"

#include <algorithm>
#include <cmath>

namespace {

using namespace swfart;

class SwfTessellatorTest : public SwfTest {
protected:
    // Reads the shape from a movie of its own and tessellates it at the scale.
    SwfShape* tessellate(const swfw::Shape& s, float displayScale = 0.05f) {
        swfw::TagStream tags;
        tags.defineShape(3, s);
        m_swf = read(movie(tags));
        SwfShape* out = shape(*m_swf, s.id);
        if (!out) return nullptr;
        out->displayScale = displayScale;
        tessellateSwfShape(m_swf.get(), out);
        return out;
    }
    StrongPtr<Swf> m_swf;
};

const swfw::FillStyle kRedFill = swfw::FillStyle::solid(swfw::Rgba{255, 0, 0, 255});

TEST_F(SwfTessellatorTest, ARectangleIsTwoTrianglesCoveringItsArea) {
    std::vector<swfw::ShapeRecord> r;
    addRect(r, 0, 0, 4000, 2000);
    SwfShape* s = tessellate(oneFill(1, kRedFill, r, swfw::Rect{0, 4000, 0, 2000}));
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->triangles.size(), 1u);
    EXPECT_EQ(s->triangles[0].size(), 6u);
    EXPECT_EQ(s->vertices.size(), 4u);
    EXPECT_DOUBLE_EQ(fillArea(*s, 0), 4000.0 * 2000.0);
    EXPECT_TRUE(covers(*s, 0, 100, 100));
    EXPECT_TRUE(covers(*s, 0, 3900, 1900));
    EXPECT_FALSE(covers(*s, 0, 4100, 1000));
    EXPECT_FALSE(s->failed);
}

TEST_F(SwfTessellatorTest, ACircleOfCurvesCoversTheDiscAndNotTheCorners) {
    std::vector<swfw::ShapeRecord> r;
    addCircle(r, 4000, 4000, 4000);
    SwfShape* s = tessellate(oneFill(1, kRedFill, r, swfw::Rect{0, 8000, 0, 8000}));
    ASSERT_NE(s, nullptr);
    const double disc = M_PI * 4000.0 * 4000.0;
    EXPECT_NEAR(fillArea(*s, 0), disc, disc * 0.01);
    // Curves are flattened into many points, not left as their eight anchors.
    EXPECT_GT(s->vertices.size(), 16u);
    EXPECT_TRUE(covers(*s, 0, 4000, 4000));
    EXPECT_TRUE(covers(*s, 0, 4000 + 3900 * std::cos(0.4), 4000 + 3900 * std::sin(0.4)));
    EXPECT_FALSE(covers(*s, 0, 300, 300));
    EXPECT_FALSE(covers(*s, 0, 7700, 7700));
}

TEST_F(SwfTessellatorTest, AnInnerRingOfTheSameFillIsAHole) {
    std::vector<swfw::ShapeRecord> r;
    addRect(r, 0, 0, 4000, 4000);
    addRect(r, 1000, 1000, 2000, 2000);
    SwfShape* s = tessellate(oneFill(1, kRedFill, r, swfw::Rect{0, 4000, 0, 4000}));
    ASSERT_NE(s, nullptr);
    EXPECT_DOUBLE_EQ(fillArea(*s, 0), 4000.0 * 4000.0 - 2000.0 * 2000.0);
    EXPECT_FALSE(covers(*s, 0, 2000, 2000));
    EXPECT_TRUE(covers(*s, 0, 500, 2000));
    EXPECT_TRUE(covers(*s, 0, 3500, 3500));
}

TEST_F(SwfTessellatorTest, AnUnscaledShapeIsThinnedToThreePointsPerRing) {
    std::vector<swfw::ShapeRecord> r;
    addCircle(r, 4000, 4000, 4000);
    SwfShape* s = tessellate(oneFill(1, kRedFill, r, swfw::Rect{0, 8000, 0, 8000}), 1e-7f);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->vertices.size(), 3u);
    EXPECT_EQ(s->triangles[0].size(), 3u);
}

// A rectangle whose top edge is drawn as `pieces` straight edges of ten twips each.
std::vector<swfw::ShapeRecord> longTopEdge(int pieces) {
    std::vector<swfw::ShapeRecord> r{swfw::ShapeRecord::move(0, 0)};
    for (int k = 0; k < pieces; ++k) r.push_back(swfw::ShapeRecord::straight(10, 0));
    r.push_back(swfw::ShapeRecord::straight(0, 1000));
    for (int left = 10 * pieces; left > 0; left -= 10000)
        r.push_back(swfw::ShapeRecord::straight(-std::min(left, 10000), 0));
    r.push_back(swfw::ShapeRecord::straight(0, -1000));
    return r;
}

TEST_F(SwfTessellatorTest, ThinningRemovesAtMostARunOfPointsBetweenTwoItKeeps) {
    // Every point along the edge lies on the chord; only the run limit keeps some,
    // which is what makes thinning linear in the ring's length. The corners stay at this scale.
    const int pieces = 5000;
    SwfShape* s = tessellate(oneFill(1, kRedFill, longTopEdge(pieces), swfw::Rect{0, 10 * pieces, 0, 1000}), 1.0f);
    ASSERT_NE(s, nullptr);
    EXPECT_DOUBLE_EQ(fillArea(*s, 0), 10.0 * pieces * 1000.0);
    std::vector<float> top;
    for (const Vec2& v : s->vertices)
        if (v.y() == 0) top.push_back(v.x());
    std::sort(top.begin(), top.end());
    ASSERT_GE(top.size(), 2u);
    EXPECT_EQ(top.front(), 0);
    EXPECT_EQ(top.back(), 10.0f * pieces);
    for (size_t k = 1; k < top.size(); ++k)
        EXPECT_LE(top[k] - top[k - 1], 10.0f * (SwfTessellator::kMaxThinRun + 1)) << top[k];
    // Far fewer than the ring's points remain.
    EXPECT_LE(top.size(), size_t(pieces) / SwfTessellator::kMaxThinRun + 3);
}

TEST_F(SwfTessellatorTest, AShapeOfTooManyPointsGetsNoTrianglesAndOneLine) {
    // Each straight edge is two points, once per side that has a fill (one here).
    auto points = [](int pieces) { return 2 * (longTopEdge(pieces).size() - 1); };
    int most = int(SwfTessellator::kMaxPoints) / 2;
    while (points(most) > SwfTessellator::kMaxPoints) --most;
    SwfShape* s = tessellate(oneFill(1, kRedFill, longTopEdge(most), swfw::Rect{0, 10 * most, 0, 1000}), 1.0f);
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(m_log.lines().empty());
    EXPECT_DOUBLE_EQ(fillArea(*s, 0), 10.0 * most * 1000.0);

    s = tessellate(oneFill(1, kRedFill, longTopEdge(most + 1), swfw::Rect{0, 10 * most + 10, 0, 1000}));
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(m_log.lines().size(), 1u);
    EXPECT_EQ(m_log.lines()[0],
              "/test.swf: shape 1 has more than 65536 points once its curves are flattened; it is "
              "not drawn");
    ASSERT_EQ(s->triangles.size(), 1u);
    EXPECT_TRUE(s->triangles[0].empty());
    EXPECT_TRUE(s->vertices.empty());
}

TEST_F(SwfTessellatorTest, AStraightEdgeAddsNoSamplesAndATinyCurveBecomesStraight) {
    std::vector<swfw::ShapeRecord> r{swfw::ShapeRecord::move(0, 0), swfw::ShapeRecord::straight(4000, 0),
                                     swfw::ShapeRecord::straight(0, 4000),
                                     // A curve whose samples all lie within ten twips of its ends.
                                     swfw::ShapeRecord::curved(-2, 2, -2, -2), swfw::ShapeRecord::straight(-3996, 0),
                                     swfw::ShapeRecord::straight(0, -4000)};
    // At this scale nothing is thinned away that bends: only the art's own points remain, no samples between.
    SwfShape* s = tessellate(oneFill(1, kRedFill, r, swfw::Rect{0, 4000, 0, 4000}), 100.0f);
    ASSERT_NE(s, nullptr);
    for (const Vec2& v : s->vertices) {
        EXPECT_EQ(v.x(), std::floor(v.x()));
        EXPECT_EQ(v.y(), std::floor(v.y()));
    }
    EXPECT_NEAR(fillArea(*s, 0), 4000.0 * 4000.0, 20.0);
}

TEST_F(SwfTessellatorTest, DegenerateEdgesAndFillsWithoutAreaGiveNoTrianglesAndNoNaN) {
    struct Case {
        const char* name;
        std::vector<swfw::ShapeRecord> records;
    } cases[] = {
        {"out and back along a line",
         {swfw::ShapeRecord::move(0, 0), swfw::ShapeRecord::straight(1000, 0), swfw::ShapeRecord::straight(-1000, 0)}},
        {"a curve collapsed to its start", {swfw::ShapeRecord::move(500, 500), swfw::ShapeRecord::curved(0, 0, 0, 0)}},
        {"points on one line",
         {swfw::ShapeRecord::move(0, 0), swfw::ShapeRecord::straight(1000, 1000),
          swfw::ShapeRecord::curved(500, 500, 500, 500), swfw::ShapeRecord::straight(-2000, -2000)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SwfShape* s = tessellate(oneFill(1, kRedFill, c.records, swfw::Rect{0, 2000, 0, 2000}), 1.0f);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(fillArea(*s, 0), 0.0);
        EXPECT_TRUE(allFinite(*s));
    }
}

TEST_F(SwfTessellatorTest, AnOpenEdgeFailsTheShapeAndKeepsItsClosedRings) {
    std::vector<swfw::ShapeRecord> r;
    addRect(r, 0, 0, 2000, 2000);
    r.push_back(swfw::ShapeRecord::move(3000, 0));
    r.push_back(swfw::ShapeRecord::straight(1000, 0));
    r.push_back(swfw::ShapeRecord::straight(0, 1000));
    SwfShape* s = tessellate(oneFill(1, kRedFill, r, swfw::Rect{0, 4000, 0, 2000}));
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->failed);
    EXPECT_DOUBLE_EQ(fillArea(*s, 0), 2000.0 * 2000.0);
}

TEST_F(SwfTessellatorTest, TwoFillsMeetingAlongACurveShareItsPoints) {
    // Left half red, right half blue, split by one curved edge carrying both fills.
    swfw::Shape sh;
    sh.id = 1;
    sh.bounds = swfw::Rect{0, 4000, 0, 4000};
    sh.fills = {kRedFill, swfw::FillStyle::solid(swfw::Rgba{0, 0, 255, 255})};
    using R = swfw::ShapeRecord;
    sh.records = {R::move(2000, 0),
                  R::styles(2, 1, std::nullopt),
                  R::curved(1000, 2000, -1000, 2000),  // the shared border, top to bottom
                  R::styles(0, 1, std::nullopt),
                  R::straight(-2000, 0),
                  R::straight(0, -4000),
                  R::straight(2000, 0),
                  R::move(2000, 0),
                  R::styles(0, 2, std::nullopt),
                  R::straight(2000, 0),
                  R::straight(0, 4000),
                  R::straight(-2000, 0)};
    SwfShape* s = tessellate(sh);
    ASSERT_NE(s, nullptr);
    EXPECT_FALSE(s->failed);
    EXPECT_NEAR(fillArea(*s, 0) + fillArea(*s, 1), 4000.0 * 4000.0, 1.0);
    // A point near the curve's bulge: in exactly one of the fills, never in a gap or in both.
    for (double y = 513; y < 4000; y += 500) {
        for (double x = 2037; x < 3100; x += 100) {
            EXPECT_NE(covers(*s, 0, x, y), covers(*s, 1, x, y)) << x << ", " << y;
        }
    }
}

}  // namespace
