#include "core/FormatString.h"

#include <gtest/gtest.h>

TEST(FormatString, PrintfConversions) {
    EXPECT_EQ(formatString("%d", 42), "42");
    EXPECT_EQ(formatString("%s%d", "piece", 3), "piece3");
    EXPECT_EQ(formatString("%f", 1.5f), "1.500000");
    EXPECT_EQ(formatString("%02x", 10), "0a");
    EXPECT_EQ(formatString("%03d", 7), "007");
    EXPECT_EQ(formatString("%s", std::string("text")), "text");
    EXPECT_EQ(formatString("no arguments"), "no arguments");
}

// Each argument prints as the type it was passed as: a char as a character,
// a bool as 0/1, the widest unsigned in full, a float rounded as a float.
TEST(FormatString, ArgumentsKeepTheirTypes) {
    EXPECT_EQ(formatString("[%d]", 'a'), "[a]");
    EXPECT_EQ(formatString("[%d][%s]", true, false), "[1][0]");
    EXPECT_EQ(formatString("[%x]", 255u), "[ff]");
    EXPECT_EQ(formatString("[%d]", 18446744073709551615ull), "[18446744073709551615]");
    EXPECT_EQ(formatString("[%d]", -9223372036854775807ll), "[-9223372036854775807]");
    EXPECT_EQ(formatString("[%.2f]", 2.345f), "[2.35]");
    EXPECT_EQ(formatString("[%.3f]", 2.0005), "[2.001]");
    EXPECT_EQ(formatString("[%d]", short(-3)), "[-3]");
    EXPECT_EQ(formatString("[%5s][%-4d][%lu]", "ab", 7, size_t(9)), "[   ab][7   ][9]");
    const std::string name = "hull";
    EXPECT_EQ(formatString("%s/%s", name, name.c_str()), "hull/hull");
}

TEST(FormatString, MismatchedArgumentsGiveTheFormatBack) {
    EXPECT_EQ(formatString("%d and %d", 1), "%d and %d");
    EXPECT_EQ(formatString("%d", 1, 2), "%d");
}
