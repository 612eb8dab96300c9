// The draw-only components (screen darkening, lob path, health bar) are
// called each frame while active and add nothing to the picture.

#include "AuxRenderTestLevel.h"

#include "fx/CoBarRender.h"
#include "fx/CoLobPathRender.h"
#include "fx/CoScreenDarken.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using auxtest::Level;
using auxtest::placed;

class CoScreenDarkenTest : public auxtest::AuxRenderTest {};

TEST_F(CoScreenDarkenTest, DrawOnlyComponentsAreCalledEachFrameWhileActiveAndDrawNothing) {
    Level level(placed("darken", 0, 0, "<screenDarken><darkenScale>0.6</darkenScale></screenDarken>") +
                placed("lob", 3000, 3000, "<spriteSource/><lobPathRender><target>/darken</target></lobPathRender>") +
                placed("bar", 0, 0, "<barRender/>"));
    CoScreenDarken* darken = level.co<CoScreenDarken>("/darken");
    CoLobPathRender* lob = level.co<CoLobPathRender>("/lob");
    EXPECT_FLOAT_EQ(darken->m_darkenScale, 0.6f);
    EXPECT_EQ(lob->m_target.get(), level.go("/darken"));
    EXPECT_FALSE(darken->m_renderable.m_hasBounds);

    int darkenCalls = 0, lobCalls = 0, barCalls = 0;
    auto count = [](Renderable& r, int& calls) {
        std::function<void()> inner = r.m_draw;
        r.m_draw = [inner, &calls] {
            ++calls;
            inner();
        };
    };
    count(darken->m_renderable, darkenCalls);
    count(lob->m_renderable, lobCalls);
    count(level.co<CoBarRender>("/bar")->m_renderable, barCalls);
    const int commandsBefore = g_renderManager->numCommands();
    level.space()->render();
    // The lob path is far out of view and still called: it has no bounds.
    EXPECT_EQ(darkenCalls, 1);
    EXPECT_EQ(lobCalls, 1);
    EXPECT_EQ(barCalls, 1);
    EXPECT_EQ(g_renderManager->numCommands(), commandsBefore);

    level.go("/darken")->setActive(false);
    level.space()->render();
    EXPECT_EQ(darkenCalls, 1);
    EXPECT_EQ(lobCalls, 2);
}

}  // namespace
