// The pick of every exported sprite of the sample art agrees with what is
// drawn: a point the sprite's tessellated fills cover opaquely is a hit, a
// point no fill covers is none, but for a rim of two pixels (40 twips) along
// every drawn edge; a clear fill's points may go either way. Art whose fills
// overlap within one style group (the crossings pair up inside a face) or
// whose curves bulge shows up here.

#include "SampleMovies.h"
#include "SwfTestSupport.h"
#include "fs/FileSystem.h"
#include "fs/FsTestSupport.h"
#include "fs/MountImplFopen.h"
#include "swf/CoSwfRender.h"
#include "swf/Swf.h"
#include "swf/SwfShape.h"
#include "swf/SwfSprite.h"
#include "swf/SwfTessellator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The rim either side of a drawn edge where the pick may go either way: two
// art pixels of 20 twips.
const double kRim = 40.0;

// Cell flags of the raster.
const uint8_t kDrawn = 1, kOpaque = 2;

// A sprite's drawn coverage, sampled at cell centres, in the sprite's twips.
class Coverage {
public:
    Coverage(const SwfBounds& b, double margin) {
        const double width = b.maxX - b.minX + 2 * margin, height = b.maxY - b.minY + 2 * margin;
        m_cell = std::max(10.0, std::max(width, height) / 1000.0);
        m_x0 = b.minX - margin;
        m_y0 = b.minY - margin;
        m_w = int(std::ceil(width / m_cell)) + 1;
        m_h = int(std::ceil(height / m_cell)) + 1;
        m_flags.assign(size_t(m_w) * size_t(m_h), 0);
    }

    // The character's first frame as it is drawn, placed by `toSprite`;
    // `alpha` is the product of the colour transforms' alpha factors (1 = 256).
    void paint(Swf* swf, SwfChar* c, const Mat3& toSprite, int alpha, int nesting) {
        if (!c || nesting > 32 || alpha <= 0) return;
        if (c->kind == SwfChar::kShape) {
            paintShape(swf, static_cast<SwfShape*>(c), toSprite, alpha);
            return;
        }
        if (c->kind != SwfChar::kSprite) return;
        auto* sprite = static_cast<SwfSprite*>(c);
        if (sprite->frames.empty()) return;
        for (const SwfFrameAction& a : sprite->frames.front()) {
            if (!a.hasCharacter) continue;
            const int inner = a.hasColorTransform ? alpha * a.colorTransform.multAlpha / 256 : alpha;
            paint(swf, swf->character(a.characterId), a.hasMatrix ? toSprite * a.matrix : toSprite, inner, nesting + 1);
        }
    }

    // Summed-area tables of both flags, for the rim checks. (Plain pointers in
    // the loops: this test's code is not optimised, and the calls of element
    // access were most of its time under the sanitizers.)
    void finish() {
        const size_t stride = size_t(m_w) + 1;
        m_sumDrawn.assign(stride * size_t(m_h + 1), 0);
        m_sumOpaque = m_sumDrawn;
        for (int j = 0; j < m_h; ++j) {
            const uint8_t* flags = m_flags.data() + size_t(j) * size_t(m_w);
            int* drawnAbove = m_sumDrawn.data() + size_t(j) * stride;
            int* opaqueAbove = m_sumOpaque.data() + size_t(j) * stride;
            int* drawn = drawnAbove + stride;
            int* opaque = opaqueAbove + stride;
            for (int i = 0; i < m_w; ++i) {
                const uint8_t f = flags[i];
                drawn[i + 1] = drawn[i] + drawnAbove[i + 1] - drawnAbove[i] + ((f & kDrawn) ? 1 : 0);
                opaque[i + 1] = opaque[i] + opaqueAbove[i + 1] - opaqueAbove[i] + ((f & kOpaque) ? 1 : 0);
            }
        }
    }

    int width() const { return m_w; }
    int height() const { return m_h; }
    Vec2 centre(int i, int j) const { return Vec2(float(m_x0 + (i + 0.5) * m_cell), float(m_y0 + (j + 0.5) * m_cell)); }
    // Every cell within the rim of the cell is drawn opaque / none is drawn.
    bool opaqueAround(int i, int j) const { return count(m_sumOpaque, i, j) == area(i, j); }
    bool emptyAround(int i, int j) const { return count(m_sumDrawn, i, j) == 0; }

private:
    void paintShape(Swf* swf, SwfShape* shape, const Mat3& toSprite, int alpha) {
        if (!shape->tessellated) {
            // Thinned to half a pixel at the scale the sample art is shown at.
            shape->displayScale = std::max(shape->displayScale, SwfSprite::kDefaultDisplayScale);
            tessellateSwfShape(swf, shape);
            shape->tessellated = true;
        }
        for (size_t k = 0; k < shape->triangles.size() && k < shape->fillStyles.size(); ++k) {
            const SwfFillStyle& fill = shape->fillStyles[k];
            // A fill is opaque where its least alpha is full. A clear fill
            // shows nothing but is there to be picked (a window the pointer
            // may click through to its sprite): its points may go either way.
            int least = fill.stops.empty() ? int(fill.color[3]) : 255;
            for (const SwfGradientStop& s : fill.stops) least = std::min(least, int(s.color[3]));
            const uint8_t flags = uint8_t(kDrawn | (least == 255 && alpha >= 256 ? kOpaque : 0));
            const std::vector<unsigned>& t = shape->triangles[k];
            for (size_t n = 0; n + 2 < t.size(); n += 3) {
                paintTriangle(toSprite.transformPoint(shape->vertices[t[n]]),
                              toSprite.transformPoint(shape->vertices[t[n + 1]]),
                              toSprite.transformPoint(shape->vertices[t[n + 2]]), flags);
            }
        }
    }

    void paintTriangle(const Vec2& a, const Vec2& b, const Vec2& c, uint8_t flags) {
        const float ax = a.x(), ay = a.y(), bx = b.x(), by = b.y(), cx = c.x(), cy = c.y();
        const double area = double(bx - ax) * (cy - ay) - double(by - ay) * (cx - ax);
        if (area == 0) return;
        const double sign = area > 0 ? 1.0 : -1.0;
        auto cellOf = [this](double v, double origin) { return int(std::floor((v - origin) / m_cell)); };
        const int i0 = std::max(0, cellOf(std::min({ax, bx, cx}), m_x0));
        const int i1 = std::min(m_w - 1, cellOf(std::max({ax, bx, cx}), m_x0));
        const int j0 = std::max(0, cellOf(std::min({ay, by, cy}), m_y0));
        const int j1 = std::min(m_h - 1, cellOf(std::max({ay, by, cy}), m_y0));
        // Each edge p -> q as its start and its run: which side of it a cell
        // centre lies on, in the triangle's winding.
        const float abx = bx - ax, aby = by - ay, bcx = cx - bx, bcy = cy - by, cax = ax - cx, cay = ay - cy;
        for (int j = j0; j <= j1; ++j) {
            const double y = m_y0 + (j + 0.5) * m_cell;
            uint8_t* row = m_flags.data() + size_t(j) * size_t(m_w);
            for (int i = i0; i <= i1; ++i) {
                const double x = m_x0 + (i + 0.5) * m_cell;
                if (sign * (double(abx) * (y - ay) - double(aby) * (x - ax)) >= 0 &&
                    sign * (double(bcx) * (y - by) - double(bcy) * (x - bx)) >= 0 &&
                    sign * (double(cax) * (y - cy) - double(cay) * (x - cx)) >= 0)
                    row[i] |= flags;
            }
        }
    }

    int rimCells() const { return int(std::ceil(kRim / m_cell)); }
    int& sum(std::vector<int>& s, int i, int j) const { return s[size_t(j) * size_t(m_w + 1) + size_t(i)]; }
    int box(const std::vector<int>& s, int i0, int j0, int i1, int j1) const {
        auto at = [&](int i, int j) { return s[size_t(j) * size_t(m_w + 1) + size_t(i)]; };
        return at(i1, j1) - at(i0, j1) - at(i1, j0) + at(i0, j0);
    }
    // The cells within the rim of (i, j), clipped to the raster: [i0, i1) x [j0, j1).
    void around(int i, int j, int& i0, int& j0, int& i1, int& j1) const {
        const int r = rimCells();
        i0 = std::max(0, i - r);
        j0 = std::max(0, j - r);
        i1 = std::min(m_w, i + r + 1);
        j1 = std::min(m_h, j + r + 1);
    }
    int count(const std::vector<int>& s, int i, int j) const {
        int i0, j0, i1, j1;
        around(i, j, i0, j0, i1, j1);
        return box(s, i0, j0, i1, j1);
    }
    int area(int i, int j) const {
        int i0, j0, i1, j1;
        around(i, j, i0, j0, i1, j1);
        return (i1 - i0) * (j1 - j0);
    }

    double m_x0 = 0, m_y0 = 0, m_cell = 1;
    int m_w = 0, m_h = 0;
    std::vector<uint8_t> m_flags;
    std::vector<int> m_sumDrawn, m_sumOpaque;
};

class SwfSampleArtPickTest : public SwfSampleArtFixture {};

// The sample movies' paths under "/assets".
std::vector<std::string> samplePickMovies() {
    std::vector<std::string> out;
    for (const auto& movie : sampleart::sampleMovies())
        out.push_back(movie.first.substr(std::string("data/assets").size()));
    return out;
}

// Each movie is a case of its own: together they are the longest test of the
// sanitizer run, and a run spread over several cores spreads the cases too.
class SwfSampleMoviePickTest : public SwfSampleArtFixture, public ::testing::WithParamInterface<std::string> {};

TEST_P(SwfSampleMoviePickTest, EveryExportedSpriteIsPickedWhereItIsDrawnAndNowhereElse) {
    const int kSamples = 96;  // points per axis of each sprite's box
    int sprites = 0, opaquePoints = 0, emptyPoints = 0;
    const std::string& path = GetParam();
    StrongPtr<Swf> swf = Swf::get(path);
    ASSERT_TRUE(swf) << path;
    for (const auto& exported : swf->exports) {
        SwfChar* c = swf->character(exported.second);
        if (!c || c->kind != SwfChar::kSprite || c->bounds.empty()) continue;
        ++sprites;
        Coverage coverage(c->bounds, 4 * kRim);
        coverage.paint(swf.get(), c, Mat3::identity(), 256, 0);
        coverage.finish();
        int misses = 0, strays = 0;
        std::ostringstream first;
        const int stepI = std::max(1, coverage.width() / kSamples), stepJ = std::max(1, coverage.height() / kSamples);
        for (int j = stepJ / 2; j < coverage.height(); j += stepJ) {
            for (int i = stepI / 2; i < coverage.width(); i += stepI) {
                const bool opaque = coverage.opaqueAround(i, j), empty = coverage.emptyAround(i, j);
                if (!opaque && !empty) continue;
                const Vec2 p = coverage.centre(i, j);
                const bool hit = swfCharHitTest(c, p);
                opaquePoints += opaque;
                emptyPoints += empty;
                if (hit == opaque) continue;
                (opaque ? misses : strays) += 1;
                if (first.tellp() == 0)
                    first << (opaque ? "drawn, not picked" : "picked, not drawn") << " at (" << p.x() << ", " << p.y()
                          << ")";
            }
        }
        EXPECT_EQ(misses + strays, 0) << path << " " << exported.first << ": " << misses << " drawn points missed, "
                                      << strays << " empty points picked; first " << first.str();
    }
    // The table reached the movie's art: sprites, and points both drawn and empty.
    EXPECT_GT(sprites, 0);
    EXPECT_GT(opaquePoints, 0);
    EXPECT_GT(emptyPoints, 0);
}

INSTANTIATE_TEST_SUITE_P(SampleMovies, SwfSampleMoviePickTest, ::testing::ValuesIn(samplePickMovies()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             const std::string& path = info.param;
                             const size_t slash = path.rfind('/') + 1;
                             return path.substr(slash, path.rfind('.') - slash);
                         });

// The cases above reached the art of every movie: many sprites in all.
TEST_F(SwfSampleArtPickTest, ThePickTableCoversEveryExportedSprite) {
    int sprites = 0;
    for (const std::string& path : samplePickMovies()) {
        StrongPtr<Swf> swf = Swf::get(path);
        ASSERT_TRUE(swf) << path;
        for (const auto& exported : swf->exports) {
            SwfChar* c = swf->character(exported.second);
            sprites += c && c->kind == SwfChar::kSprite && !c->bounds.empty();
        }
    }
    EXPECT_GT(sprites, 150);
}

// The level tile's picture shows through the tile's window: a click on the
// picture must reach the tile, which selects the level.
TEST_F(SwfSampleArtPickTest, ALevelTileIsPickedThroughItsWindow) {
    StrongPtr<Swf> swf = Swf::get("/swf/levelSelect.swf");
    ASSERT_TRUE(swf);
    const auto tile = swf->exports.find("ui/levelSelect/theBigWheel/levelTile");
    ASSERT_NE(tile, swf->exports.end());
    SwfChar* c = swf->character(tile->second);
    ASSERT_TRUE(c);
    for (const Vec2& p : {Vec2(0, 0), Vec2(500, -300), Vec2(-600, 200)}) EXPECT_TRUE(swfCharHitTest(c, p)) << p.x();
}

}  // namespace
