#include "core/Matrix.h"

#include "core/MatrixTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

const float kPi = 3.14159265f;

}  // namespace

TEST(Matrix, StorageIsColumnMajorWithPositionInThirdColumn) {
    Mat3 t = Mat3::translation(Vec2(7, 9));
    EXPECT_EQ(t[6], 7.0f);
    EXPECT_EQ(t[7], 9.0f);
    EXPECT_EQ(t[8], 1.0f);
    t(1, 0) = 5;
    EXPECT_EQ(t[1], 5.0f);
    Mat4 four = Mat4::identity();
    four(0, 3) = 1;
    four(1, 3) = 2;
    four(2, 3) = 3;
    EXPECT_EQ(four[12], 1.0f);
    EXPECT_EQ(four[14], 3.0f);
    Vec3 p = four.transformPoint(Vec3(1, 1, 1));
    EXPECT_EQ(p, Vec3(2, 3, 4));
}

TEST(Matrix, ProductAppliesRightFactorFirst) {
    // Parent moves by (100, 0); local rotates a quarter turn: the local x axis
    // lands on +y, then the parent moves it.
    const Mat3 parent = Mat3::translation(Vec2(100, 0));
    const Mat3 local = Mat3::rotation(kPi / 2);
    const Vec2 p = Mat3::multiply(parent, local).transformPoint(Vec2(1, 0));
    EXPECT_NEAR(p.x(), 100.0f, 1e-5f);
    EXPECT_NEAR(p.y(), 1.0f, 1e-5f);
}

// Placements are compared exactly and stored whenever they differ, so a
// product must give the same bits however it is compiled: each element sums
// its terms from zero, left to right.
TEST(Matrix, ProductSumsEachElementFromZeroLeftToRight) {
    struct Case {
        const char* name;
        float row[3];     // row 0 of the left factor
        float column[3];  // column 0 of the right factor
        float expected;   // element (0, 0) of the product
        bool negative;    // its sign bit
    };
    const Case cases[] = {
        // 1e8 + 1 rounds back to 1e8 in float: each order gives its own sum.
        {"1 last", {1e8f, -1e8f, 1.0f}, {1.0f, 1.0f, 1.0f}, 1.0f, false},
        {"1 first", {1.0f, 1e8f, -1e8f}, {1.0f, 1.0f, 1.0f}, 0.0f, false},
        // Terms that are all -0 sum to +0 from a +0 start.
        {"negative zeros", {-0.0f, -0.0f, -0.0f}, {1.0f, 1.0f, 1.0f}, 0.0f, false},
        {"a negative sum", {-3.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}, -3.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Mat3 a, b;
        for (int j = 0; j < 3; ++j) {
            a(0, j) = c.row[j];
            b(j, 0) = c.column[j];
        }
        const float got = Mat3::multiply(a, b)(0, 0);
        EXPECT_EQ(got, c.expected);
        EXPECT_EQ(std::signbit(got), c.negative);
    }
}

TEST(Matrix, InverseUndoesCanonicalTransforms) {
    for (bool mirrored : {false, true}) {
        const Mat3 m = canonical(12, -30, 0.7f, 2.0f, 0.5f, mirrored);
        expectNear(m * m.inverse(), Mat3::identity(), 1e-5f);
        expectNear(m.inverse() * m, Mat3::identity(), 1e-5f);
        const Mat3 inv = m.inverse();
        EXPECT_EQ(inv(2, 0), 0.0f);
        EXPECT_EQ(inv(2, 1), 0.0f);
        EXPECT_NEAR(inv(2, 2), 1.0f, 1e-6f);
    }
}

TEST(Matrix, SingularInverseIsNotFinite) {
    const Mat3 inv = Mat3::scale(Vec2(0, 1)).inverse();
    EXPECT_FALSE(std::isfinite(inv[0]));
}

TEST(Matrix, MirrorFollowsTwoByTwoDeterminant) {
    Mat3 m = canonical(3, 4, 1.0f, 2.0f, 2.0f, false);
    EXPECT_FALSE(m.isMirrored());
    const Mat3 before = m;
    m.setMirrored(false);
    EXPECT_EQ(m, before);

    m.setMirrored(true);
    EXPECT_TRUE(m.isMirrored());
    EXPECT_EQ(m[0], -before[0]);
    EXPECT_EQ(m[1], -before[1]);
    EXPECT_EQ(m[3], before[3]);
    const Mat3 mirrored = m;
    m.setMirrored(true);
    EXPECT_EQ(m, mirrored);
    EXPECT_NEAR(m.getAngle(), 1.0f, 1e-6f);  // mirroring leaves the angle alone

    EXPECT_TRUE(Mat3::scale(Vec2(1, -1)).isMirrored());
    EXPECT_FALSE(Mat3::scale(Vec2(-1, -1)).isMirrored());
}

TEST(Matrix, SetRotationKeepsMirrorAndPositionDropsScale) {
    Mat3 m = canonical(5, 6, 0.3f, 2.0f, 2.0f, true);
    m.setRotation(1.2f);
    EXPECT_TRUE(m.isMirrored());
    expectNear(m, canonical(5, 6, 1.2f, 1, 1, true), 1e-6f);
    EXPECT_NEAR(m.getScale().x(), 1.0f, 1e-6f);
    EXPECT_NEAR(m.getAngle(), 1.2f, 1e-6f);
}

TEST(Matrix, VectorOperations) {
    const Vec4 a(1, 2, 3, 4), b(3, 2, 1, 0);
    EXPECT_EQ(Vec4::add(a, b), Vec4(4, 4, 4, 4));
    EXPECT_EQ(Vec4::divide(a, 2), Vec4(0.5f, 1, 1.5f, 2));
    EXPECT_EQ(Vec4::lerp(a, b, 0.5f), Vec4(2, 2, 2, 2));
    EXPECT_EQ(Vec4::lerp(a, b, 2.0f), Vec4(5, 2, -1, -4));  // not clamped
    EXPECT_EQ(Vec2(3, 4).length(), 5.0f);
    EXPECT_EQ(Vec2::dot(Vec2(1, 2), Vec2(3, 4)), 11.0f);
    EXPECT_EQ(Vec2(1, 2) - Vec2(1, 1), Vec2(0, 1));
    EXPECT_EQ(Vec2(), Vec2(0, 0));
}
