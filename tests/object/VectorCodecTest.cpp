#include "object/PropertyCodec.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <string>

namespace {
template <class T>
T decodeText(const std::string& text, bool* good) {
    TiXmlElement e("p");
    if (!text.empty()) e.LinkEndChild(new TiXmlText(text));
    T out;
    *good = PropertyCodec<T>::read(e, out);
    return out;
}

template <class T>
std::string encodeText(const T& v) {
    TiXmlElement e("p");
    PropertyCodec<T>::write(e, v);
    return elementText(e);
}
}  // namespace

TEST(PropertyCodec, Vec2) {
    const struct {
        std::string text;
        Vec2 value;
        bool good;
    } cases[] = {
        {"1.5, 2", Vec2(1.5f, 2), true},
        {"1.5 2", Vec2(1.5f, 2), true},
        {"1.5,2", Vec2(1.5f, 2), true},
        {"1.5, 2, 9", Vec2(1.5f, 2), true},  // further tokens are ignored
        {"7", Vec2(7, 0), true},             // a missing number is 0
        {"", Vec2(0, 0), true},
        {"a, 2", Vec2(0, 2), false},
        // Only the first 66 characters are read; the cut is reported.
        {std::string(62, ' ') + "1, 23456", Vec2(1, 2), false},
    };
    for (const auto& c : cases) {
        bool good = false;
        EXPECT_EQ(decodeText<Vec2>(c.text, &good), c.value) << '"' << c.text << '"';
        EXPECT_EQ(good, c.good) << '"' << c.text << '"';
    }
    EXPECT_EQ(encodeText(Vec2(1.5f, 2)), "1.5, 2");
}

TEST(PropertyCodec, Vec4) {
    bool good = false;
    EXPECT_EQ(decodeText<Vec4>("1, 0.5 0.25,1", &good), Vec4(1, 0.5f, 0.25f, 1));
    EXPECT_TRUE(good);
    EXPECT_EQ(decodeText<Vec4>("1, 2", &good), Vec4(1, 2, 0, 0));
    EXPECT_TRUE(good);
    EXPECT_EQ(decodeText<Vec4>("1, x, 3, 4", &good), Vec4(1, 0, 3, 4));
    EXPECT_FALSE(good);
    EXPECT_EQ(encodeText(Vec4(1, 0.5f, 0, -1)), "1, 0.5, 0, -1");
}

// A number written for data reads back as the very float it was, whatever its
// size, alone or in a vector: six fixed decimals wrote 1e-7 as 0 and -3.25e-5
// as -0.000033, and four long numbers must still fit what a vector reads.
TEST(PropertyCodec, WrittenNumbersReadBackExactly) {
    const float cases[] = {
        0.1f,    123456.7f, -3.25e-5f,    1e-7f,    1.0f / 3.0f,     -0.0f,
        FLT_MAX, -FLT_MAX,  FLT_TRUE_MIN, -FLT_MIN, -1.00071476e-28f};  // the longest text: "-1.00071476e-28"
    const auto same = [](float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    for (const float v : cases) {
        const std::string text = encodeText(v);
        SCOPED_TRACE(text);
        bool good = false;
        EXPECT_TRUE(same(decodeText<float>(text, &good), v));
        EXPECT_TRUE(good);
        const Vec2 pair = decodeText<Vec2>(encodeText(Vec2(v, -v)), &good);
        EXPECT_TRUE(same(pair[0], v) && same(pair[1], -v)) << encodeText(Vec2(v, -v));
        EXPECT_TRUE(good);
        const Vec4 four = decodeText<Vec4>(encodeText(Vec4(v, v, v, v)), &good);
        for (int i = 0; i < 4; ++i) EXPECT_TRUE(same(four[i], v)) << encodeText(Vec4(v, v, v, v));
        EXPECT_TRUE(good) << encodeText(Vec4(v, v, v, v));
    }
    EXPECT_EQ(encodeText(0.1f), "0.1");
    EXPECT_EQ(encodeText(1e-7f), "1e-07");
    EXPECT_EQ(encodeText(-1.00071476e-28f).size(), 15u);
}
