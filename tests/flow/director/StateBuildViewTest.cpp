// The build phase's opening view: the player's ship with room around it,
// whole and in the middle of the part of the screen the builder's left bar
// leaves free, as close as it fits but never closer than the cap.

#include "flow/director/StateBuild.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(StateBuildView, TheOpeningViewFramesTheShipBesideTheLeftBar) {
    struct Case {
        const char* what;
        ShapeBox ship;
        float leftBar;
        bool capped;  // the ship is small enough for the closest view
    };
    const Vec2 viewport(1920.0f, 1080.0f);
    const Case cases[] = {
        {"a default ship, beside the bar", {360.0f, -20.0f, 560.0f, 160.0f}, 0.19f, false},
        {"the same ship without a bar", {360.0f, -20.0f, 560.0f, 160.0f}, 0.0f, false},
        {"a long, flat ship: its width decides", {-900.0f, 0.0f, 900.0f, 80.0f}, 0.19f, false},
        {"a tall tower: its height decides", {0.0f, -900.0f, 80.0f, 100.0f}, 0.19f, false},
        {"one plate: no closer than the cap", {-20.0f, -20.0f, 20.0f, 20.0f}, 0.19f, true},
    };
    const float m = StateBuild::kOpeningMargin;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StateBuild::OpeningView view{};
        ASSERT_TRUE(StateBuild::openingView(c.ship, viewport, c.leftBar, view));
        ASSERT_GT(view.scale, 0.0f);
        EXPECT_LE(view.scale, StateBuild::kMaxOpeningScale);
        const float halfW = viewport.x() * 0.5f / view.scale, halfH = viewport.y() * 0.5f / view.scale;
        const float freeLeft = view.centre.x() - halfW + viewport.x() * c.leftBar / view.scale;
        const float right = view.centre.x() + halfW;
        const float top = view.centre.y() - halfH, bottom = view.centre.y() + halfH;
        // The ship and its margin show whole, right of the bar.
        const float slack = 0.5f;
        EXPECT_GE(c.ship.minX - m, freeLeft - slack);
        EXPECT_LE(c.ship.maxX + m, right + slack);
        EXPECT_GE(c.ship.minY - m, top - slack);
        EXPECT_LE(c.ship.maxY + m, bottom + slack);
        // In the middle of the free part.
        EXPECT_NEAR((freeLeft + right) * 0.5f, (c.ship.minX + c.ship.maxX) * 0.5f, slack);
        EXPECT_NEAR(view.centre.y(), (c.ship.minY + c.ship.maxY) * 0.5f, slack);
        // As close as that allows: the margin meets the free part's edges on
        // one axis, unless the cap holds the view back.
        const bool fitsWidth = std::abs((c.ship.maxX - c.ship.minX + 2 * m) - (right - freeLeft)) < 1.0f;
        const bool fitsHeight = std::abs((c.ship.maxY - c.ship.minY + 2 * m) - (bottom - top)) < 1.0f;
        if (c.capped) {
            EXPECT_FLOAT_EQ(view.scale, StateBuild::kMaxOpeningScale);
        } else {
            EXPECT_TRUE(fitsWidth || fitsHeight) << "scale " << view.scale;
        }
    }
}

TEST(StateBuildView, NoShipOrNoScreenGivesNoView) {
    const struct {
        const char* what;
        ShapeBox ship;
        Vec2 viewport;
        float leftBar;
    } cases[] = {
        {"a ship without pieces", ShapeBox::empty(), Vec2(1920.0f, 1080.0f), 0.19f},
        {"an empty viewport", {0.0f, 0.0f, 40.0f, 40.0f}, Vec2(0.0f, 0.0f), 0.19f},
        {"a bar across the whole screen", {0.0f, 0.0f, 40.0f, 40.0f}, Vec2(1920.0f, 1080.0f), 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StateBuild::OpeningView view{};
        EXPECT_FALSE(StateBuild::openingView(c.ship, c.viewport, c.leftBar, view));
    }
}

}  // namespace
