#include "app/Startup.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

TEST(StartupTest, FrameRatesBelowOneFallBackToTheDefault) {
    struct Case {
        int setting, rate;
    } cases[] = {{60, 60}, {30, 30}, {1, 1}, {240, 240}, {0, 60}, {-5, 60}, {INT_MIN, 60}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        EXPECT_EQ(checkedFrameRate(c.setting), c.rate);
    }
}

}  // namespace
