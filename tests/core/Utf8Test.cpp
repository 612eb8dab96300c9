// UTF-8 decoding: well-formed sequences of every length, and malformed or cut
// ones, which decode as the replacement character without reading past the text.

#include "core/Utf8.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<uint32_t> decodeAll(const std::string& text) {
    std::vector<uint32_t> out;
    size_t i = 0;
    while (i < text.size()) {
        const size_t before = i;
        out.push_back(utf8NextCodePoint(text, i));
        EXPECT_GT(i, before);
        EXPECT_LE(i, text.size());
    }
    return out;
}

TEST(Utf8, DecodesSequencesAndReplacesMalformedOnes) {
    const uint32_t R = kReplacementChar;
    struct Case {
        std::string text;
        std::vector<uint32_t> codes;
    };
    const Case cases[] = {
        {"Az", {'A', 'z'}},
        {"\xC3\xA9", {0xE9}},                     // é
        {"\xC5\x92\xC5\x93", {338, 339}},         // Œ œ
        {"\xE1\xBA\x9E", {0x1E9E}},               // ẞ
        {"\xF0\x9F\x98\x80", {0x1F600}},          // four bytes
        {std::string("a\0b", 3), {'a', 0, 'b'}},  // a zero byte is a character
        {"\xC3", {R}},                            // cut off at the end
        {"\xE2\x82", {R}},
        {"\xF0\x9F\x98", {R}},
        {"\xC3"
         "A",
         {R, 'A'}},                          // the next character survives
        {"\x80\xBF", {R, R}},                // stray continuation bytes
        {"\xC0\xAF", {R, R}},                // overlong "/"
        {"\xE0\x80\xAF", {R, R, R}},         // overlong, three bytes
        {"\xED\xA0\x80", {R, R, R}},         // surrogate
        {"\xF4\x90\x80\x80", {R, R, R, R}},  // above U+10FFFF
        {"\xFF"
         "a",
         {R, 'a'}},
    };
    for (const Case& c : cases) EXPECT_EQ(decodeAll(c.text), c.codes) << c.text;

    size_t end = 2;
    EXPECT_EQ(utf8NextCodePoint("ab", end), 0u);
    EXPECT_EQ(end, 2u);
}

TEST(Utf8, LengthCountsCodePointsUpToAZeroByte) {
    EXPECT_EQ(utf8Length(""), 0);
    EXPECT_EQ(utf8Length("Hello"), 5);
    EXPECT_EQ(utf8Length("\xC3\xA9t\xC3\xA9"), 3);
    EXPECT_EQ(utf8Length(std::string("ab\0cd", 5)), 2);
    EXPECT_EQ(utf8Length("\xE2\x82"), 1);
}

}  // namespace
