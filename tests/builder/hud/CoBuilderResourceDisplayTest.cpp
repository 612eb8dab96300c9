// The builder's resource display in a build phase (BuilderBarTestLevel.h):
// the dial's spring and slices, the digit wheels and the gun bulbs against
// the level's limits and thresholds.

#include "builder/hud/BuilderBarTestLevel.h"
#include "object/CoTransformAttach.h"
#include "shape/CoShapeSource.h"
#include "shape/ShapePoly.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace bartest;

namespace {

// A plate of the given material cost beside the core.
std::string plate(const std::string& name, int material, float x) {
    return at(name, "/ship/woodPlate", x, 0,
              "<piece><costMaterial>" + std::to_string(material) + "</costMaterial></piece>");
}

std::string gun(const std::string& name, float x) {
    return at(name, "/ship/woodPlate", x, -40, "<piece><costMaterial>0</costMaterial><costGun>1</costGun></piece>");
}

// The digits the four wheels last rolled to, thousands first ("0" for a wheel never rolled).
std::string shownDigits(BarLevel& level) {
    std::string out;
    for (int i = 3; i >= 0; --i) {
        const std::vector<std::string> names = level.digits[i].names();
        out += names.empty() ? "0" : names.back();
    }
    return out;
}

}  // namespace

TEST(CoBuilderResourceDisplay, TheDigitsShowTheLastFourDigitsAndTheArmClampsAtTheMaximum) {
    struct Case {
        const char* what;
        int material;  // besides the core's 1
        int maximum;
        const char* digits;
        float share;  // of the dial the arm comes to rest at
    };
    const Case cases[] = {
        {"half", 4, 10, "0005", 0.5f},
        {"over the maximum", 11, 10, "0012", 1.0f},
        {"12345", 12344, 20000, "2345", 12345.0f / 20000.0f},
        {"no budget", 4, 0, "0005", 0.0f},
        {"a negative count", -4, 10, "0000", 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Limits limits;
        limits.maxMaterial = c.maximum;
        BarLevel level(plate("extra", c.material, 40), limits);
        level.frames(240);
        CoBuilderResourceDisplay* d = level.display();
        EXPECT_EQ(shownDigits(level), c.digits);
        const float rest = d->m_dialMinAngle * (1 - c.share) + d->m_dialMaxAngle * c.share;
        EXPECT_NEAR(d->m_dialAngle, rest, 0.01f);
        for (const Plays& p : level.digits)
            for (const std::string& n : p.names()) EXPECT_TRUE(n.size() == 1 && n[0] >= '0' && n[0] <= '9') << n;
    }
}

TEST(CoBuilderResourceDisplay, AWheelRollsForwardThroughEveryDigitInBetween) {
    // 1 (the core) + 2, then the plate goes: the units wheel rolls 1, 2, 3,
    // then on from 3 through 9 and 0 to 1.
    BarLevel level(plate("extra", 2, 40));
    level.frames(1);
    const std::vector<Plays::Play> first = level.digits[0].plays;
    ASSERT_EQ(level.digits[0].names(), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_TRUE(first[0].clearQueue);
    EXPECT_FALSE(first[1].clearQueue);
    EXPECT_FALSE(first[0].loop);
    level.digits[0].plays.clear();
    level.ship()->findChild("extra")->kill();
    level.frames(2);
    EXPECT_EQ(level.digits[0].names(), (std::vector<std::string>{"4", "5", "6", "7", "8", "9", "0", "1"}));
}

TEST(CoBuilderResourceDisplay, ADisplaySetUpWithMaterialUsedSwingsFromTheMinimum) {
    BarLevel level(plate("extra", 7, 40));  // 8 of 10
    CoBuilderResourceDisplay* d = level.display();
    const float target = d->m_dialMinAngle * 0.2f + d->m_dialMaxAngle * 0.8f;
    // One frame has run: the arm has only just left the minimum.
    EXPECT_LT(d->m_dialAngle - d->m_dialMinAngle, 0.05f * (target - d->m_dialMinAngle));
    EXPECT_GT(d->m_dialSpeed, 0.0f);
    float last = d->m_dialAngle;
    for (int i = 0; i < 180; ++i) {
        level.frames(1);
        EXPECT_GE(d->m_dialAngle, last - 1e-5f) << "critically damped: no swing back";
        last = d->m_dialAngle;
    }
    EXPECT_NEAR(d->m_dialAngle, target, 0.01f);
    // The dial runs from min to max through increasing angles.
    EXPECT_GT(d->m_dialMaxAngle, d->m_dialMinAngle);
}

TEST(CoBuilderResourceDisplay, TheSlicesReachTheMedalThresholdsAndAreLeftOutWithoutABudget) {
    for (int maximum : {10, 0}) {
        SCOPED_TRACE(maximum);
        Limits limits;
        limits.maxMaterial = maximum;
        BarLevel level("", limits);
        GameObject* background = level.part("dialBackground");
        std::vector<float> areas;
        for (const StrongPtr<GameObject>& c : background->children())
            areas.push_back(c->co<CoShapeSource>()->getShape()->area());
        // The bronze slice, the dial's upper half, is drawn round the arm's pivot.
        GameObject* bronze = background->children().front().get();
        const ShapeBox box = bronze->co<CoShapeSource>()->getShape()->bounds(bronze->co<CoPlacement>()->getTransform());
        const Vec2 pivot = positionOf(level.part("dialArm"));
        EXPECT_NEAR((box.minX + box.maxX) / 2, pivot.x(), 1.0f);
        EXPECT_NEAR(box.minY, pivot.y() - 50.0f, 1.0f);
        if (maximum <= 0) {
            EXPECT_EQ(areas.size(), 1u) << "the bronze dial alone";
            continue;
        }
        ASSERT_EQ(areas.size(), 3u);
        // Radius 50, the min marker to the left, the max to the right through
        // the top: bronze a half disc (plus 0.04 rad), silver 6/10 of it,
        // gold 4/10, each with the 0.02 rad before the start.
        const float r2 = 50.0f * 50.0f / 2.0f;
        EXPECT_NEAR(areas[0], r2 * (float(M_PI) + 0.04f), 20.0f);
        EXPECT_NEAR(areas[1], r2 * (float(M_PI) * 0.6f + 0.02f), 20.0f);
        EXPECT_NEAR(areas[2], r2 * (float(M_PI) * 0.4f + 0.02f), 20.0f);
    }
}

TEST(CoBuilderResourceDisplay, BulbsLightInTheTierOfTheGunsUsed) {
    // Gold up to 2 guns, silver up to 4; four slots.
    BarLevel level(gun("g1", -40) + gun("g2", 0) + gun("g3", 40));
    CoBuilderResourceDisplay* d = level.display();
    ASSERT_EQ(d->m_bulbs.size(), 4u);
    Plays bulbs[4];
    for (int i = 0; i < 4; ++i) d->m_bulbs[size_t(i)].bulb->co<CoAnimator>()->setSource(&bulbs[i]);
    // The first frame lit three bulbs silver already; look again from here.
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(d->m_bulbs[size_t(i)].lit, i < 3);
        if (i < 3) {
            EXPECT_EQ(d->m_bulbs[size_t(i)].tier, 1);
        }
        EXPECT_EQ(d->m_bulbs[size_t(i)].bulb->children().size(), i < 3 ? 1u : 0u) << "one light effect each";
    }
    level.ship()->findChild("g3")->kill();
    level.frames(2);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(d->m_bulbs[size_t(i)].lit);
        EXPECT_EQ(d->m_bulbs[size_t(i)].tier, 2);
        ASSERT_EQ(bulbs[i].plays.size(), 2u);
        EXPECT_EQ(bulbs[i].plays[0].name, "silver");
        EXPECT_TRUE(bulbs[i].plays[0].reverse);
        EXPECT_FLOAT_EQ(bulbs[i].plays[0].speed, 2.0f);
        EXPECT_TRUE(bulbs[i].plays[0].clearQueue);
        EXPECT_EQ(bulbs[i].plays[1].name, "gold");
        EXPECT_FALSE(bulbs[i].plays[1].reverse);
        EXPECT_FALSE(bulbs[i].plays[1].clearQueue);
    }
    EXPECT_FALSE(d->m_bulbs[2].lit);
    ASSERT_EQ(bulbs[2].plays.size(), 1u);
    EXPECT_EQ(bulbs[2].plays[0].name, "silver");
    EXPECT_TRUE(bulbs[2].plays[0].reverse);
    EXPECT_TRUE(bulbs[3].plays.empty());
}

TEST(CoBuilderResourceDisplay, EachHintShowsTheTierOfThatManyGuns) {
    BarLevel level;
    CoBuilderResourceDisplay* d = level.display();
    ASSERT_EQ(d->m_bulbs.size(), 4u);
    // Hints follow the bulbs among the display's children: bulb, hint, bulb, hint...
    std::vector<std::string> hints;
    for (const StrongPtr<GameObject>& c : level.part("resourceDisplay")->children()) {
        if (c->templIfSet() && c->templIfSet()->m_name == "hint") {
            AnimPlayParams* p = c->co<CoAnimator>()->currentAnim();
            hints.push_back(p ? p->m_name : "?");
        }
    }
    EXPECT_EQ(hints, (std::vector<std::string>{"2", "2", "1", "1"}));
}

// The sample bar's bulb anchors stand where the display puts its bulbs, on
// their offsets from the display (the first-level tutorial points at the
// first one), not on the dial's hub.
TEST(CoBuilderResourceDisplay, TheSampleBarsBulbAnchorsStandOnTheirBulbs) {
    grabtest::ToolLevel level("");
    GameObject* display = level.builder->getOwner()->findDescendant("resourceDisplay");
    ASSERT_TRUE(display);
    const Mat3 displayAt = display->co<CoPlacement>()->getStoredTransform();
    for (int i = 0; i < 6; ++i) {
        const std::string name = "attachBulb0" + std::to_string(i);
        SCOPED_TRACE(name);
        GameObject* anchor = display->findChild(name);
        ASSERT_TRUE(anchor);
        const Vec2 expected = (displayAt * anchor->co<CoTransformAttach>()->m_offset).getPosition();
        EXPECT_NEAR((positionOf(anchor) - expected).length(), 0.0f, 1e-3f);
        EXPECT_GT((positionOf(anchor) - positionOf(display)).length(), 100.0f) << "not on the hub";
    }
}
