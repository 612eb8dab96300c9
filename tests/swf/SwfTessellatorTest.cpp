// Tessellation checked by geometry: the area the triangles cover, points that
// must lie inside or outside, and holes by odd winding. Never by index order:
// the GLU tessellator's output order is not stable.

#include "SwfArt.h"
#include "SwfTestSupport.h"
#include "swf/SwfTessellator.h"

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

const swfw::FillStyle kRed = swfw::FillStyle::solid(swfw::Rgba{255, 0, 0, 255});

TEST_F(SwfTessellatorTest, ARectangleIsTwoTrianglesCoveringItsArea) {
    std::vector<swfw::ShapeRecord> r;
    addRect(r, 0, 0, 4000, 2000);
    SwfShape* s = tessellate(oneFill(1, kRed, r, swfw::Rect{0, 4000, 0, 2000}));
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
    SwfShape* s = tessellate(oneFill(1, kRed, r, swfw::Rect{0, 8000, 0, 8000}));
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
    SwfShape* s = tessellate(oneFill(1, kRed, r, swfw::Rect{0, 4000, 0, 4000}));
    ASSERT_NE(s, nullptr);
    EXPECT_DOUBLE_EQ(fillArea(*s, 0), 4000.0 * 4000.0 - 2000.0 * 2000.0);
    EXPECT_FALSE(covers(*s, 0, 2000, 2000));
    EXPECT_TRUE(covers(*s, 0, 500, 2000));
    EXPECT_TRUE(covers(*s, 0, 3500, 3500));
}

TEST_F(SwfTessellatorTest, AnUnscaledShapeIsThinnedToThreePointsPerRing) {
    std::vector<swfw::ShapeRecord> r;
    addCircle(r, 4000, 4000, 4000);
    SwfShape* s = tessellate(oneFill(1, kRed, r, swfw::Rect{0, 8000, 0, 8000}), 1e-7f);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->vertices.size(), 3u);
    EXPECT_EQ(s->triangles[0].size(), 3u);
}

TEST_F(SwfTessellatorTest, AStraightEdgeAddsNoSamplesAndATinyCurveBecomesStraight) {
    std::vector<swfw::ShapeRecord> r{swfw::ShapeRecord::move(0, 0), swfw::ShapeRecord::straight(4000, 0),
                                     swfw::ShapeRecord::straight(0, 4000),
                                     // A curve whose samples all lie within ten twips of its ends.
                                     swfw::ShapeRecord::curved(-2, 2, -2, -2), swfw::ShapeRecord::straight(-3996, 0),
                                     swfw::ShapeRecord::straight(0, -4000)};
    // At this scale nothing is thinned away that bends: only the art's own points remain, no samples between.
    SwfShape* s = tessellate(oneFill(1, kRed, r, swfw::Rect{0, 4000, 0, 4000}), 100.0f);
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
        SwfShape* s = tessellate(oneFill(1, kRed, c.records, swfw::Rect{0, 2000, 0, 2000}), 1.0f);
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
    SwfShape* s = tessellate(oneFill(1, kRed, r, swfw::Rect{0, 4000, 0, 2000}));
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->failed);
    EXPECT_DOUBLE_EQ(fillArea(*s, 0), 2000.0 * 2000.0);
}

TEST_F(SwfTessellatorTest, TwoFillsMeetingAlongACurveShareItsPoints) {
    // Left half red, right half blue, split by one curved edge carrying both fills.
    swfw::Shape sh;
    sh.id = 1;
    sh.bounds = swfw::Rect{0, 4000, 0, 4000};
    sh.fills = {kRed, swfw::FillStyle::solid(swfw::Rgba{0, 0, 255, 255})};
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
