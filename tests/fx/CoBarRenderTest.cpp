// The health bar keeps its settings and a ten unit box about its object.

#include "AuxRenderTestLevel.h"

#include "fx/CoBarRender.h"

#include <gtest/gtest.h>

namespace {

using auxtest::Level;
using auxtest::placed;

class CoBarRenderTest : public auxtest::AuxRenderTest {};

TEST_F(CoBarRenderTest, BarRenderKeepsItsSettingsAndATenUnitBoxOnItsObject) {
    Level level(placed("ship", 5, 5, "") +
                placed("bar", 100, 50,
                       "<barRender><healthColor>1, 0, 0, 0.5</healthColor><targetGo>/ship</targetGo>"
                       "<hpProp>hp</hpProp></barRender>") +
                placed("plain", 0, 0, "<barRender/>"));
    CoBarRender* bar = level.co<CoBarRender>("/bar");
    EXPECT_EQ(bar->m_healthColor, Vec4(1, 0, 0, 0.5f));
    EXPECT_EQ(bar->m_healthHistoryColor, Vec4(1, 1, 0, 1));
    EXPECT_EQ(bar->m_targetGo.get(), level.go("/ship"));
    EXPECT_EQ(bar->m_hpProp, "hp");
    EXPECT_EQ(bar->m_maxHpProp, "");
    const Renderable& r = bar->m_renderable;
    EXPECT_TRUE(r.m_hasBounds);
    EXPECT_EQ(std::vector<float>(r.m_bounds, r.m_bounds + 4), (std::vector<float>{95, 45, 105, 55}));

    // Rotation and scale leave the box 10 by 10 about the new position.
    level.go("/bar")->co<CoPlacement>()->setTransform(Mat3::translation(Vec2(-20, 30)) * Mat3::rotation(0.7f) *
                                                      Mat3::scale(Vec2(3, 3)));
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(r.m_bounds[i], (std::vector<float>{-25, 25, -15, 35})[size_t(i)], 1e-4f);
    }

    // Defaults where the template sets nothing.
    CoBarRender* plain = level.co<CoBarRender>("/plain");
    EXPECT_EQ(plain->m_healthColor, Vec4(0, 1, 0, 1));
    EXPECT_EQ(plain->m_targetGo.get(), nullptr);

    // The target stays in memory while the bar holds it, even once killed.
    WeakPtr<GameObject> target(level.go("/ship"));
    level.go("/ship")->kill();
    EXPECT_TRUE(target.get() != nullptr);
    EXPECT_TRUE(m_log.lines("error").empty());
}

}  // namespace
