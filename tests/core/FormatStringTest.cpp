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

TEST(FormatString, MismatchedArgumentsGiveTheFormatBack) {
    EXPECT_EQ(formatString("%d and %d", 1), "%d and %d");
    EXPECT_EQ(formatString("%d", 1, 2), "%d");
}
