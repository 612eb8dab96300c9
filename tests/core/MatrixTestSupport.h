#pragma once
// Matrix comparisons and the canonical transform shared by the matrix and
// transform-XML tests.

#include "core/Matrix.h"

#include <gtest/gtest.h>

inline void expectNear(const Mat3& a, const Mat3& b, float tol) {
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(a[i], b[i], tol) << "element " << i;
}

// Translation after rotation after scale, then mirrored when asked.
inline Mat3 canonical(float x, float y, float angle, float sx, float sy, bool mirrored) {
    Mat3 m = Mat3::translation(Vec2(x, y)) * Mat3::rotation(angle) * Mat3::scale(Vec2(sx, sy));
    if (mirrored) m.setMirrored(true);
    return m;
}
