#pragma once
/// The one small linear-algebra type: a fixed R x C array of T, stored
/// column-major (element (r, c) at index r + R * c), copied by value, no heap.
///
/// Conventions every user relies on:
/// - Points are column vectors; a 3x3 transform maps (x, y) to M x (x, y, 1),
///   its third column holds the position and its third row is (0, 0, 1).
/// - multiply(a, b) applies b first, so a child's transform is parent x local.
/// - Angles are radians; a positive angle turns +x toward +y (clockwise on a
///   y-down screen).
/// - A transform is mirrored when the determinant of its upper-left 2x2 block
///   is below 0; mirroring negates the first column (flip along the object's
///   own x axis before rotating and moving).
/// A default-constructed matrix is all zeros; use identity() for a transform.

#include <cmath>
#include <cstddef>

template <typename T, int R, int C>
class Matrix {
public:
    static_assert(R > 0 && C > 0, "a matrix has at least one element");
    static constexpr int kRows = R;
    static constexpr int kCols = C;
    static constexpr int kSize = R * C;

    Matrix() : m_e{} {}
    /// Element-wise constructors for the vector shapes (2, 3 or 4 elements).
    Matrix(T a, T b) : m_e{a, b} { static_assert(R * C == 2, "needs 2 elements"); }
    Matrix(T a, T b, T c) : m_e{a, b, c} { static_assert(R * C == 3, "needs 3 elements"); }
    Matrix(T a, T b, T c, T d) : m_e{a, b, c, d} { static_assert(R * C == 4, "needs 4 elements"); }

    /// Element by storage index (column-major).
    T& operator[](int i) { return m_e[i]; }
    const T& operator[](int i) const { return m_e[i]; }
    /// Element (row r, column c).
    T& operator()(int r, int c) { return m_e[r + R * c]; }
    const T& operator()(int r, int c) const { return m_e[r + R * c]; }

    T* data() { return m_e; }
    const T* data() const { return m_e; }

    // Vector element names.
    T& x() { return m_e[0]; }
    T& y() {
        static_assert(R * C >= 2, "no y");
        return m_e[1];
    }
    T& z() {
        static_assert(R * C >= 3, "no z");
        return m_e[2];
    }
    T& w() {
        static_assert(R * C >= 4, "no w");
        return m_e[3];
    }
    const T& x() const { return m_e[0]; }
    const T& y() const {
        static_assert(R * C >= 2, "no y");
        return m_e[1];
    }
    const T& z() const {
        static_assert(R * C >= 3, "no z");
        return m_e[2];
    }
    const T& w() const {
        static_assert(R * C >= 4, "no w");
        return m_e[3];
    }

    static Matrix zero() { return Matrix(); }
    static Matrix identity() {
        static_assert(R == C, "identity needs a square matrix");
        Matrix out;
        for (int i = 0; i < R; ++i) out(i, i) = T(1);
        return out;
    }

    // ---- Element-wise arithmetic ----
    Matrix& operator+=(const Matrix& o) {
        for (int i = 0; i < kSize; ++i) m_e[i] += o.m_e[i];
        return *this;
    }
    Matrix& operator-=(const Matrix& o) {
        for (int i = 0; i < kSize; ++i) m_e[i] -= o.m_e[i];
        return *this;
    }
    Matrix& operator*=(T s) {
        for (int i = 0; i < kSize; ++i) m_e[i] *= s;
        return *this;
    }
    Matrix& operator/=(T s) { return *this *= T(1) / s; }
    friend Matrix operator+(Matrix a, const Matrix& b) { return a += b; }
    friend Matrix operator-(Matrix a, const Matrix& b) { return a -= b; }
    friend Matrix operator*(Matrix a, T s) { return a *= s; }
    friend Matrix operator*(T s, Matrix a) { return a *= s; }
    friend Matrix operator/(Matrix a, T s) { return a /= s; }
    friend Matrix operator-(Matrix a) {
        for (int i = 0; i < kSize; ++i) a.m_e[i] = -a.m_e[i];
        return a;
    }
    /// Exact element-wise equality.
    friend bool operator==(const Matrix& a, const Matrix& b) {
        // A moved body compares its placement before and after storing it.
#pragma GCC unroll 16
        for (int i = 0; i < kSize; ++i)
            if (!(a.m_e[i] == b.m_e[i])) return false;
        return true;
    }
    friend bool operator!=(const Matrix& a, const Matrix& b) { return !(a == b); }

    /// Element-wise a + b.
    static Matrix add(const Matrix& a, const Matrix& b) { return a + b; }
    /// Each element multiplied by 1 / s.
    static Matrix divide(const Matrix& v, T s) { return v * (T(1) / s); }
    /// a * (1 - t) + b * t, element-wise; t is not clamped.
    static Matrix lerp(const Matrix& a, const Matrix& b, T t) { return a * (T(1) - t) + b * t; }

    // ---- Vector helpers (any shape; meaningful for vectors) ----
    static T dot(const Matrix& a, const Matrix& b) {
        T sum = T(0);
        for (int i = 0; i < kSize; ++i) sum += a.m_e[i] * b.m_e[i];
        return sum;
    }
    T lengthSquared() const { return dot(*this, *this); }
    T length() const { return std::sqrt(lengthSquared()); }

    // ---- Products ----
    /// a x b: element (i, k) = sum over j of a(i, j) * b(j, k). Applies b first.
    template <int K>
    friend Matrix<T, R, K> operator*(const Matrix& a, const Matrix<T, C, K>& b) {
        Matrix<T, R, K> out;
        // Unrolled: the same sums in the same order, so the same results,
        // without the loop counters. Every body and attachment that moves
        // multiplies a transform each step.
#pragma GCC unroll 4
        for (int k = 0; k < K; ++k)
#pragma GCC unroll 4
            for (int i = 0; i < R; ++i) {
                T sum = T(0);
#pragma GCC unroll 4
                for (int j = 0; j < C; ++j) sum += a(i, j) * b(j, k);
                out(i, k) = sum;
            }
        return out;
    }
    static Matrix multiply(const Matrix& a, const Matrix& b) {
        static_assert(R == C, "multiply is for square transforms");
        return a * b;
    }

    // ---- 3x3 transforms ----
    /// Rotation by angle radians about the origin.
    static Matrix rotation(T angle) {
        static_assert(R == 3 && C == 3, "3x3 only");
        Matrix out = identity();
        const T c = std::cos(angle), s = std::sin(angle);
        out(0, 0) = c;
        out(1, 0) = s;
        out(0, 1) = -s;
        out(1, 1) = c;
        return out;
    }
    static Matrix translation(const Matrix<T, 2, 1>& v) {
        static_assert(R == 3 && C == 3, "3x3 only");
        Matrix out = identity();
        out(0, 2) = v[0];
        out(1, 2) = v[1];
        return out;
    }
    static Matrix scale(const Matrix<T, 2, 1>& v) {
        static_assert(R == 3 && C == 3, "3x3 only");
        Matrix out = identity();
        out(0, 0) = v[0];
        out(1, 1) = v[1];
        return out;
    }

    /// For a 3x3 transform, the image of the 2D point p; for a 4x4 one, the
    /// first three rows of M x (p, 1) without a perspective divide.
    Matrix<T, R - 1, 1> transformPoint(const Matrix<T, R - 1, 1>& p) const {
        static_assert(R == C && (R == 3 || R == 4), "3x3 or 4x4 transforms only");
        Matrix<T, R - 1, 1> out;
        for (int i = 0; i < R - 1; ++i) {
            T sum = (*this)(i, C - 1);
            for (int j = 0; j < C - 1; ++j) sum += (*this)(i, j) * p[j];
            out[i] = sum;
        }
        return out;
    }

    /// Determinant of the upper-left 2x2 block.
    T det2() const {
        static_assert(R >= 2 && C >= 2, "needs a 2x2 block");
        return (*this)(0, 0) * (*this)(1, 1) - (*this)(0, 1) * (*this)(1, 0);
    }
    bool isMirrored() const { return det2() < T(0); }
    /// Negates the first column when the mirroring differs from wanted.
    void setMirrored(bool wanted) {
        static_assert(R == 3 && C == 3, "3x3 only");
        if (isMirrored() != wanted) negateFirstColumn();
    }
    /// Replaces the 2x2 block by a pure rotation, keeping the mirroring and the
    /// translation; any scale is lost.
    void setRotation(T angle) {
        static_assert(R == 3 && C == 3, "3x3 only");
        const bool mirrored = isMirrored();
        const T c = std::cos(angle), s = std::sin(angle);
        (*this)(0, 0) = c;
        (*this)(1, 0) = s;
        (*this)(0, 1) = -s;
        (*this)(1, 1) = c;
        if (mirrored) negateFirstColumn();
    }

    /// Position: the image of (0, 0).
    Matrix<T, 2, 1> getPosition() const {
        static_assert(R == 3 && C == 3, "3x3 only");
        return Matrix<T, 2, 1>((*this)(0, 2), (*this)(1, 2));
    }
    /// Angle from the second column, so mirroring does not disturb it.
    T getAngle() const {
        static_assert(R == 3 && C == 3, "3x3 only");
        return std::atan2(-(*this)(0, 1), (*this)(1, 1));
    }
    /// (length of column 0, length of column 1).
    Matrix<T, 2, 1> getScale() const {
        static_assert(R == 3 && C == 3, "3x3 only");
        return Matrix<T, 2, 1>(std::hypot((*this)(0, 0), (*this)(1, 0)), std::hypot((*this)(0, 1), (*this)(1, 1)));
    }

    /// The full inverse: adjugate over the determinant. A singular matrix (a
    /// zero scale) gives non-finite elements; callers invert only proper
    /// transforms.
    Matrix inverse() const {
        static_assert(R == 3 && C == 3, "3x3 only");
        const Matrix& m = *this;
        Matrix adj;
        adj(0, 0) = m(1, 1) * m(2, 2) - m(1, 2) * m(2, 1);
        adj(0, 1) = m(0, 2) * m(2, 1) - m(0, 1) * m(2, 2);
        adj(0, 2) = m(0, 1) * m(1, 2) - m(0, 2) * m(1, 1);
        adj(1, 0) = m(1, 2) * m(2, 0) - m(1, 0) * m(2, 2);
        adj(1, 1) = m(0, 0) * m(2, 2) - m(0, 2) * m(2, 0);
        adj(1, 2) = m(0, 2) * m(1, 0) - m(0, 0) * m(1, 2);
        adj(2, 0) = m(1, 0) * m(2, 1) - m(1, 1) * m(2, 0);
        adj(2, 1) = m(0, 1) * m(2, 0) - m(0, 0) * m(2, 1);
        adj(2, 2) = m(0, 0) * m(1, 1) - m(0, 1) * m(1, 0);
        const T det = m(0, 0) * adj(0, 0) + m(0, 1) * adj(1, 0) + m(0, 2) * adj(2, 0);
        return adj * (T(1) / det);
    }

private:
    void negateFirstColumn() {
        for (int r = 0; r < R; ++r) (*this)(r, 0) = -(*this)(r, 0);
    }

    T m_e[R * C];
};

using Vec2 = Matrix<float, 2, 1>;
using Vec3 = Matrix<float, 3, 1>;
using Vec4 = Matrix<float, 4, 1>;
using Mat3 = Matrix<float, 3, 3>;
using Mat4 = Matrix<float, 4, 4>;
