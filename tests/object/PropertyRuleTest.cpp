/*
 * Checks the guarded assignment of property values: setChecked stores a value its rule accepts and
 * returns true, otherwise it keeps the old value, returns false and logs one error. The tests
 * capture the log to check the wording and the channel as well as the value.
 */
#include "ErrorCapture.h"
#include "core/EngError.h"
#include "object/PropertyRule.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

// NaN is refused by all three rules, while infinity passes kNonNegative and fails only kFinite.
TEST(PropertyRule, TakesWhatTheRuleAcceptsAndKeepsTheRest) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        const PropertyRule& rule;
        float value;
        bool taken;
    } cases[] = {
        {kNonNegative, 0.0f, true}, {kNonNegative, inf, true}, {kNonNegative, -0.5f, false}, {kNonNegative, nan, false},
        {kPositive, 0.25f, true},   {kPositive, 0.0f, false},  {kPositive, nan, false},      {kFinite, -3.0f, true},
        {kFinite, inf, false},      {kFinite, nan, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(describeValue(c.value) + " " + c.rule.refusal());
        LogCapture errors("error");
        // 7 is none of the table's values, so a refused value that was stored anyway would show.
        float kept = 7.0f;
        EXPECT_EQ(setChecked(kept, c.value, c.rule, "x", "range"), c.taken);
        if (c.taken) {
            EXPECT_EQ(kept, c.value);
            EXPECT_TRUE(errors.lines().empty());
        } else {
            EXPECT_EQ(kept, 7.0f);
            EXPECT_EQ(errors.lines().size(), 1u);
        }
    }
}

// A vector is taken or refused whole: the y of 1 is finite, but the NaN beside it keeps both old
// components.
TEST(PropertyRule, ARefusalNamesClassPropertyValueAndWhatStays) {
    LogCapture errors("error");
    float accel = 100.0f;
    setChecked(accel, -5.0f, kNonNegative, "surfaceWalker", "airAccel");
    Vec2 force(12.5f, -40.0f);
    EXPECT_FALSE(setChecked(force, Vec2(std::nanf(""), 1.0f), kFinite, "forceApplier", "force"));
    EXPECT_EQ(force, Vec2(12.5f, -40.0f));
    EXPECT_TRUE(errors.saw("surfaceWalker's airAccel -5 is negative: it stays 100"));
    EXPECT_TRUE(errors.saw("forceApplier's force (nan, 1) is not a finite value: it stays (12.5, -40)"));
}

TEST(PropertyRule, ARefusalWhileATemplateLoadsIsLoggedWithItsPlaceNeverFatal) {
    LogCapture log;
    float kept = 7.0f;
    {
        // The context applies until the block ends. Its text goes in front of the message, with
        // its closing line break turned into ": ".
        ErrorContext loading("Loading GoTempl /ship : (/objects/objects.xml:3)\n");
        setChecked(kept, -1.0f, kNonNegative, "x", "range");
    }
    EXPECT_EQ(log.lines("error"), (std::vector<std::string>{"Loading GoTempl /ship : (/objects/objects.xml:3): x's "
                                                            "range -1 is negative: it stays 7"}));
    EXPECT_TRUE(log.lines("engError").empty());
}
