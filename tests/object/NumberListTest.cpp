#include "object/NumberList.h"
#include "object/NumberRefusals.h"
#include "object/PropertyCodec.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <string>

// The vector codecs and the transform steps read their numbers alike: each case
// is read as a list, as a 2-vector and as a "translate" step.
TEST(NumberList, VectorsAndTransformsReadNumbersAlike) {
    const struct {
        const char* text;
        Vec2 value;
        bool good;
    } cases[] = {
        {"3, 4", Vec2(3, 4), true},
        {" 3 ,, 4\t\n", Vec2(3, 4), true},
        {"+.5 3.", Vec2(0.5f, 3), true},
        {"1e1, -2.5E+1", Vec2(10, -25), true},
        {"", Vec2(0, 0), true},
        {"7", Vec2(7, 0), true},
        {"1, 2, junk", Vec2(1, 2), true},  // tokens after the count are not looked at
        // Reading stops where the number ends.
        {"7px, 8", Vec2(7, 8), true},
        {"0x10, 8", Vec2(0, 8), true},
        {"1e, 2", Vec2(1, 2), true},
        // Refused tokens read as 0; the rest is still read.
        {"x, 2", Vec2(0, 2), false},
        {"-, 2", Vec2(0, 2), false},
        {"1, nan", Vec2(1, 0), false},
        {"inf, 1", Vec2(0, 1), false},
        {"1e39, 1", Vec2(0, 1), false},
        {"1e-50, 1", Vec2(0, 1), false},
        {"1,5 2", Vec2(1, 5), true},  // one way in every locale: the comma separates
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Vec2 listed;
        EXPECT_EQ(readNumberList(c.text, listed.data(), 2), c.good);
        EXPECT_EQ(listed, c.value);

        TiXmlElement vector("p");
        vector.LinkEndChild(new TiXmlText(c.text));
        Vec2 decoded;
        EXPECT_EQ(PropertyCodec<Vec2>::read(vector, decoded), c.good);
        EXPECT_EQ(decoded, c.value);

        TiXmlElement transform("t");
        TiXmlElement step("translate");
        step.LinkEndChild(new TiXmlText(c.text));
        transform.InsertEndChild(step);
        Mat3 m;
        EXPECT_EQ(PropertyCodec<Mat3>::read(transform, m), c.good);
        EXPECT_EQ(m, c.good ? Mat3::translation(c.value) : Mat3::identity());
    }
}

TEST(NumberList, ASingleNumberReadsAsAtofDoesButNeverNonFinite) {
    const struct {
        const char* text;
        DataNumber result;
        float value;
    } cases[] = {
        {"1.5", DataNumber::Good, 1.5f},
        {" -2 \n", DataNumber::Good, -2.0f},
        {"0x10", DataNumber::Good, 16.0f},
        {"1e-50", DataNumber::Good, 0.0f},  // too small to hold: it is 0, which is finite
        {"", DataNumber::Malformed, 0.0f},
        {"abc", DataNumber::Malformed, 0.0f},
        {"1.5abc", DataNumber::Malformed, 1.5f},
        {"nan", DataNumber::NonFinite, 0.0f},
        {"-NaN", DataNumber::NonFinite, 0.0f},
        {"inf", DataNumber::NonFinite, 0.0f},
        {" -Infinity", DataNumber::NonFinite, 0.0f},
        {"1e39", DataNumber::NonFinite, 0.0f},  // a double, but beyond float range
        // Up to half a last place above the largest float rounds down to it
        // (FLT_MAX is written "3.4028235e+38"); from there on, to infinity.
        {"3.4028235e+38", DataNumber::Good, FLT_MAX},
        {"-340282356779733623858607532500980858880", DataNumber::Good, -FLT_MAX},  // the double just below
        {"340282356779733661637539395458142568448", DataNumber::NonFinite, 0.0f},
        {"-1e400", DataNumber::NonFinite, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        NumberRefusals refusals;
        float value = -7.0f;
        EXPECT_EQ(readDataFloat(c.text, value), c.result);
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(refusals.count(), c.result == DataNumber::NonFinite ? 1 : 0);
    }
}

// A whole number past int's range is told apart and held at its bound, never
// cut to its low 32 bits (-99999999999 once read as -1215752191).
TEST(NumberList, AWholeNumberReadsAsAtoiDoesButIsNeverCut) {
    const struct {
        const char* text;
        DataNumber result;
        int value;
    } cases[] = {
        {"42", DataNumber::Good, 42},
        {" -7 \n", DataNumber::Good, -7},
        {"+3", DataNumber::Good, 3},
        {"2147483647", DataNumber::Good, INT_MAX},
        {"-2147483648", DataNumber::Good, INT_MIN},
        {"2147483648", DataNumber::OutOfRange, INT_MAX},
        {"-2147483649", DataNumber::OutOfRange, INT_MIN},
        {"4294967297", DataNumber::OutOfRange, INT_MAX},  // 2^32 + 1: cut, it would read 1
        {"99999999999", DataNumber::OutOfRange, INT_MAX},
        {"-99999999999", DataNumber::OutOfRange, INT_MIN},
        {"99999999999999999999999", DataNumber::OutOfRange, INT_MAX},  // past 64 bits too
        {"-99999999999999999999999", DataNumber::OutOfRange, INT_MIN},
        {"99999999999abc", DataNumber::OutOfRange, INT_MAX},
        {"12abc", DataNumber::Malformed, 12},
        {"3.7", DataNumber::Malformed, 3},
        {"0x10", DataNumber::Malformed, 0},
        {"abc", DataNumber::Malformed, 0},
        {"", DataNumber::Malformed, 0},
        {"-", DataNumber::Malformed, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        int value = -5;
        EXPECT_EQ(readDataInt(c.text, value), c.result);
        EXPECT_EQ(value, c.value);
    }
}

TEST(NumberList, ListsCountTheNumbersTheyRefuseAsNotFinite) {
    const struct {
        const char* text;
        int refused;
    } cases[] = {
        {"3, 4", 0},    {"1, nan", 1},    {"-INF, Infinity", 2},
        {"1e39, 1", 1}, {"-1e400, 1", 1}, {"1e-50, 1", 0},  // refused, but not for being too large
        {"x, 2", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        NumberRefusals outer;
        NumberRefusals refusals;
        float out[2];
        readNumberList(c.text, out, 2);
        EXPECT_EQ(refusals.count(), c.refused);
        EXPECT_EQ(outer.count(), 0);  // only the innermost scope counts
        EXPECT_TRUE(std::isfinite(out[0]) && std::isfinite(out[1]));
    }
    // Outside every scope a refusal is dropped; a scope opened later starts at 0.
    float out[2];
    readNumberList("nan, nan", out, 2);
    NumberRefusals later;
    EXPECT_EQ(later.count(), 0);
}
