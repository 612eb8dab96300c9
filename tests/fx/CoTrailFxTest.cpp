// The trail's fade without drawing, and the auxiliary components that report
// a missing sibling instead of reaching for it.

#include "AuxRenderTestLevel.h"

#include "fx/CoTileLineBetween.h"
#include "fx/CoTrailFx.h"
#include "object/GoTempl.h"

#include <gtest/gtest.h>

namespace {

using auxtest::Level;
using auxtest::placed;

class CoTrailFxTest : public auxtest::AuxRenderTest {};

TEST_F(CoTrailFxTest, MissingSiblingsAreReportedNotDereferenced) {
    // Object "a" has no placement or render layer, and "b" has a trail without the tileLineBetween
    // strip it colours. Building the level must log the errors and carry on.
    Level level(
        "<go name=\"a\"><barRender/><screenDarken/><tileLineBetween/><groundDebugDraw/></go>"
        "<go name=\"b\"><placement/><trailFx/></go>");
    for (const char* tag : {"barRender", "screenDarken", "tileLineBetween", "trailFx", "groundDebugDraw"}) {
        SCOPED_TRACE(tag);
        bool seen = false;
        for (const std::string& line : m_log.lines("error")) seen = seen || line.find(tag) != std::string::npos;
        EXPECT_TRUE(seen);
    }
    // The trail without a strip still ends after its fade.
    for (int i = 0; i < 21; ++i) level.co<CoTrailFx>("/b")->update(0);
    // The 21 updates are 20 fade steps and one more that ends the object.
    EXPECT_EQ(level.go("/b")->getState(), GameObject::Dead);
}

// The trail's fade without drawing: the strip's ends and colours per step.
TEST_F(CoTrailFxTest, TrailFollowsThenFadesOverTwentyStepsAndEnds) {
    Level level(placed("shell", 40, 10, "") +
                "<go name=\"trail\" instance=\"false\"><placement><transform><translate>"
                "10, 20</translate></transform></placement><renderLayer/><spriteSource/>"
                "<tileLineBetween/><trailFx/></go>");
    // Made without being started, so that the target and colours can be set first; start() below
    // then passes the colours on to the strip.
    StrongPtr<GameObject> trail =
        level.env->findTempl("/trail")->instantiate(level.env->m_rootDir.get(), nullptr, false, nullptr, true);
    CoTrailFx* fx = trail->co<CoTrailFx>();
    fx->m_target = level.go("/shell");
    fx->m_color0 = Vec4(0.7f, 0.7f, 0.7f, 0.3f);
    fx->m_color1 = Vec4(0.7f, 0.7f, 0.7f, 0.5f);
    trail->start();
    CoTileLineBetween* strip = trail->co<CoTileLineBetween>();
    // At the start both ends lie on the trail's own placement at 10, 20, not on the target at 40,
    // 10.
    EXPECT_EQ(strip->m_p0, Vec2(10, 20));
    EXPECT_EQ(strip->m_p1, Vec2(10, 20));
    EXPECT_EQ(strip->m_color0, Vec4(0.7f, 0.7f, 0.7f, 0.3f));

    level.go("/shell")->co<CoPlacement>()->setTransform(Mat3::translation(Vec2(90, 30)));
    fx->update(0.5f);
    // Only the second end follows the target; the first stays where the trail began.
    EXPECT_EQ(strip->m_p0, Vec2(10, 20));
    EXPECT_EQ(strip->m_p1, Vec2(90, 30));

    // Losing the target starts the fade, and the strip's end stays at the target's last position.
    level.go("/shell")->kill();
    for (int step = 1; step <= 20; ++step) {
        SCOPED_TRACE(step);
        fx->update(step % 2 ? 100.0f : 0.0f);  // the time step plays no part
        EXPECT_EQ(strip->m_p1, Vec2(90, 30));
        EXPECT_FLOAT_EQ(strip->m_color0.w(), 0);
        // The second colour's alpha falls evenly from 0.5: 0.475 after step 1, 0.25 after step 10
        // and 0 after step 20. The first colour's alpha is already 0 from step 1.
        EXPECT_FLOAT_EQ(strip->m_color1.w(), float(20 - step) * 0.5f / 20);
        EXPECT_EQ(trail->getState(), GameObject::Started);
    }
    // The trail is still alive at alpha 0; it takes this 21st update to end it.
    fx->update(0);
    EXPECT_EQ(trail->getState(), GameObject::Dead);
}

TEST_F(CoTrailFxTest, TrailWithoutTargetFadesFromItsFirstStep) {
    Level level("<go name=\"trail\"><placement/><renderLayer/><spriteSource/><tileLineBetween/><trailFx/></go>");
    CoTrailFx* fx = level.co<CoTrailFx>("/trail");
    fx->update(0);
    // The count is 0 after the first fade step, not 1, while the alpha is already down to 19/20.
    // The strip's colour is worked out from the trail's own m_color1, which keeps its full alpha.
    EXPECT_EQ(fx->m_fadeCount, 0);
    EXPECT_FLOAT_EQ(level.co<CoTileLineBetween>("/trail")->m_color1.w(), 19 * fx->m_color1.w() / 20);
}

}  // namespace
