#include "object/PropertyCodec.h"

#include <gtest/gtest.h>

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
        // Only the first 50 characters are read; the cut is reported.
        {std::string(46, ' ') + "1, 23456", Vec2(1, 2), false},
    };
    for (const auto& c : cases) {
        bool good = false;
        EXPECT_EQ(decodeText<Vec2>(c.text, &good), c.value) << '"' << c.text << '"';
        EXPECT_EQ(good, c.good) << '"' << c.text << '"';
    }
    EXPECT_EQ(encodeText(Vec2(1.5f, 2)), "1.500000, 2.000000");
}

TEST(PropertyCodec, Vec4) {
    bool good = false;
    EXPECT_EQ(decodeText<Vec4>("1, 0.5 0.25,1", &good), Vec4(1, 0.5f, 0.25f, 1));
    EXPECT_TRUE(good);
    EXPECT_EQ(decodeText<Vec4>("1, 2", &good), Vec4(1, 2, 0, 0));
    EXPECT_TRUE(good);
    EXPECT_EQ(decodeText<Vec4>("1, x, 3, 4", &good), Vec4(1, 0, 3, 4));
    EXPECT_FALSE(good);
    EXPECT_EQ(encodeText(Vec4(1, 0.5f, 0, -1)), "1.000000, 0.500000, 0.000000, -1.000000");
}
