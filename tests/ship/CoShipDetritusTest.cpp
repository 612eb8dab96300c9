// Ship detritus in a ship level: gone after its first think while active.

#include "ShipTestLevel.h"

#include <gtest/gtest.h>

namespace {

using shiptest::ShipLevel;

TEST(CoShipDetritus, GoneAfterItsFirstActiveThink) {
    ShipLevel level(
        "<go name=\"chip\"><placement/><shipDetritus/></go>"
        "<go name=\"held\"><placement/><shipDetritus/></go>");
    StrongPtr<GameObject> chip = level.go("/chip");
    StrongPtr<GameObject> held = level.go("/held");
    held->setActive(false);
    EXPECT_FALSE(chip->isDead());
    level.env->think(kDt);
    EXPECT_TRUE(chip->isDead());
    level.env->think(kDt);
    EXPECT_FALSE(held->isDead());
    held->setActive(true);
    level.env->think(kDt);
    EXPECT_TRUE(held->isDead());
}

}  // namespace
