// The SWF renderer's hit test (crossing counts over the base sprite's first
// frame), and what it refuses: invisible children, children that are objects
// of their own, art that reaches itself.

#include "SwfArt.h"
#include "SwfTestSupport.h"
#include "object/CoPlacement.h"
#include "swf/CoSwfRender.h"
#include "swf/CoSwfSource.h"

#include <tinyxml.h>

namespace {

using namespace swfart;

class CoSwfRenderHitTest : public SwfTest {
protected:
    // "/art" (id 10): a 4000-twip square with a 2000-twip hole at the origin;
    // a second copy at x 8000 with alpha multiplier 0, a third at x 16000
    // with alpha multiplier 0 and alpha add 255, and sprite 5 (the square
    // again) at x 24000.
    void SetUp() override {
        SwfTest::SetUp();
        std::vector<swfw::ShapeRecord> r;
        addRect(r, 0, 0, 4000, 4000);
        addRect(r, 1000, 1000, 2000, 2000);
        swfw::TagStream tags;
        tags.defineShape(
            3, oneFill(1, swfw::FillStyle::solid(swfw::Rgba{255, 0, 0, 255}), r, swfw::Rect{0, 4000, 0, 4000}));
        tags.defineSprite(5, 1, timeline({{place(1, 1)}}));
        auto at = [](int depth, int id, int x) {
            swfw::Place p = place(depth, id);
            p.matrix = swfw::Matrix2D::translate(x, 0);
            return p;
        };
        swfw::Place hidden = at(2, 1, 8000), hiddenButAdded = at(3, 1, 16000);
        swfw::ColorTransform zero;
        zero.hasMult = true;
        zero.mult[3] = 0;
        hidden.colorTransform = zero;
        zero.hasAdd = true;
        zero.add[3] = 255;
        hiddenButAdded.colorTransform = zero;
        tags.defineSprite(10, 1, timeline({{place(1, 1), hidden, hiddenButAdded, at(4, 5, 24000)}}));
        tags.exportAssets({{10, "art"}});
        m_swf = read(movie(tags));
        m_art = findSwfSprite("/art");
        ASSERT_NE(m_art, nullptr);
        m_placement = new CoPlacement();
        m_placement->setTransform(Mat3::translation(Vec2(500, 500)));
        m_source = new CoSwfSource();
        m_source->setSprite(m_art);
        m_render = new CoSwfRender();
        m_render->m_placement = m_placement.get();
        m_render->m_source = m_source.get();
        m_render->setScale(0.05f);
    }
    // World point of a point in the art's twips.
    static Vec2 world(float x, float y) { return Vec2(500 + x * 0.05f, 500 + y * 0.05f); }

    StrongPtr<Swf> m_swf;
    SwfSprite* m_art = nullptr;
    StrongPtr<CoPlacement> m_placement;
    StrongPtr<CoSwfSource> m_source;
    StrongPtr<CoSwfRender> m_render;
};

TEST_F(CoSwfRenderHitTest, PointsAreHitByTheTable) {
    struct Case {
        const char* name;
        float x, y;  // twips in the art
        bool hit;
    } cases[] = {
        {"on the frame of the square", 500, 500, true},
        {"in the hole: the row crosses twice to the left", 2000, 2000, false},
        {"frame, right side", 3800, 2000, true},
        {"on the left edge of the bounds", 0, 500, true},
        {"left of the bounds", -100, 500, false},
        {"below the bounds", 500, 4100, false},
        {"child with alpha multiplier 0", 8500, 500, false},
        {"child with alpha multiplier 0 and an alpha add", 16500, 500, false},
        {"nested sprite", 24500, 500, true},
        {"nested sprite's hole", 26000, 2000, false},
    };
    for (const Case& c : cases) EXPECT_EQ(m_render->hitTest(world(c.x, c.y)), c.hit) << c.name;
}

TEST_F(CoSwfRenderHitTest, TheHitTestDividesByScaleXAndIgnoresDrawOnlySettings) {
    m_render->setScaleV(Vec2(0.05f, 0.1f));
    m_render->m_useShape = true;
    EXPECT_TRUE(m_render->hitTest(world(500, 500)));
    EXPECT_FALSE(m_render->hitTest(world(2000, 2000)));
}

TEST_F(CoSwfRenderHitTest, AChildThatIsAnObjectOfItsOwnIsNotHitThroughItsParent) {
    TiXmlElement element("go");
    static_cast<SwfSprite*>(m_swf->character(5))->templ = new GoTempl(nullptr, &element);
    EXPECT_FALSE(m_render->hitTest(world(24500, 500)));
    EXPECT_TRUE(m_render->hitTest(world(500, 500)));
}

TEST_F(CoSwfRenderHitTest, WithoutASourceNothingIsHit) {
    m_render->m_source = nullptr;
    EXPECT_FALSE(m_render->hitTest(world(500, 500)));
}

TEST_F(CoSwfRenderHitTest, ArtThatReachesItselfEndsTheHitTest) {
    // The reader refuses such files; art put together in code can still do it.
    SwfSprite* inner = static_cast<SwfSprite*>(m_swf->character(5));
    SwfFrameAction loop;
    loop.hasCharacter = true;
    loop.characterId = 10;
    inner->frames[0].insert(inner->frames[0].begin(), loop);
    m_art->bounds.add(-1e9f, -1e9f);
    m_art->bounds.add(1e9f, 1e9f);
    inner->bounds = m_art->bounds;
    EXPECT_FALSE(m_render->hitTest(world(-50000, 500)));
    EXPECT_TRUE(m_render->hitTest(world(500, 500)));
}

}  // namespace
