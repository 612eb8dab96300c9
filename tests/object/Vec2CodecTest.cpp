/*
 * Checks the Vec2 property codec in both directions: a table of texts is read through an element's
 * text child, and one vector is written and compared as text.
 */
#include "object/PropertyCodec.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// x and y are expected even when good is false: a bad token counts as 0 and the other is still
// read, so "x, 1" gives 0 and 1.
struct Vec2Case {
    std::string text;
    float x, y;
    bool good;
};

TEST(Vec2Codec, ReadsTheFirstTwoTokensAtCommasAndSpaces)
{
    const Vec2Case cases[] = {
        {"1, 2", 1, 2, true},
        {"3", 3, 0, true},
        {"", 0, 0, true},
        {"1 2 3", 1, 2, true},
        {"  4,,5 ", 4, 5, true},
        {"-0.5,1e2", -0.5f, 100, true},
        {"nan, 1", 0, 1, false},
        {"1, inf", 1, 0, false},
        {"x, 1", 0, 1, false},
        {std::string(48, ' ') + "7, 8", 7, 0, false},  // only the first 50 characters count; the cut is reported
    };
    for (const Vec2Case& c : cases) {
        TiXmlElement e("gravity");
        // The element owns the linked node and deletes it.
        e.LinkEndChild(new TiXmlText(c.text));
        // Starts at 9, which no case expects, so a component left unwritten fails instead of
        // passing as 0.
        Vec2 v(9, 9);
        EXPECT_EQ(PropertyCodec<Vec2>::read(e, v), c.good) << '"' << c.text << '"';
        EXPECT_EQ(v.x(), c.x) << '"' << c.text << '"';
        EXPECT_EQ(v.y(), c.y) << '"' << c.text << '"';
    }
}

TEST(Vec2Codec, WritesTwoSixDecimalNumbers)
{
    TiXmlElement e("gravity");
    PropertyCodec<Vec2>::write(e, Vec2(1.5f, -200.0f));
    EXPECT_STREQ(e.GetText(), "1.500000, -200.000000");
}

}  // namespace
