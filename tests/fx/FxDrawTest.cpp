// Vertex colours as the effects write them: four bytes, each component
// truncated and clamped.

#include "fx/FxDraw.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// Widened to int so the result compares with the plain number lists of the cases and a mismatch
// prints as numbers.
std::vector<int> bytesOf(const Vec4& c) {
    uint8_t b[4];
    colorToBytes(c, b);
    return {b[0], b[1], b[2], b[3]};
}

// Half of 255 is 127.5 and gives 127, a quarter is 63.75 and gives 63; rounding would fail both.
// Infinities clamp like other out-of-range values, while NaN must become 0.
TEST(ColorBytes, ComponentsAreTruncatedAndClampedNotWrapped) {
    struct Case {
        const char* name;
        Vec4 color;
        std::vector<int> bytes;
    } cases[] = {
        {"orange", Vec4(1, 0.5f, 0, 1), {255, 127, 0, 255}},
        {"above one stays full", Vec4(1.2f, 2, 100, 1.0001f), {255, 255, 255, 255}},
        {"below zero is zero", Vec4(-0.5f, -1, 0, -3), {0, 0, 0, 0}},
        {"not a number is zero", Vec4(std::nanf(""), 0.25f, INFINITY, -INFINITY), {0, 63, 255, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(bytesOf(c.color), c.bytes);
    }
}

}  // namespace
