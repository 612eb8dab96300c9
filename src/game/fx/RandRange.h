#pragma once
/// `RandRange`: a range from which a value is drawn each time one is needed —
/// a particle's lifetime, an emitter's rate, a colour between two colours.
/// The draw takes one value of the project-wide generator (`gameRand`), so
/// effects replay the same on every run. T is float or `Vec4`; for colours one
/// draw serves all four channels (a point on the line between the two ends).
///
/// XML: the property element's own text gives both ends ("2"), or child
/// elements "min" and "max" give one each; an optional child "androidScale"
/// carries a number that no draw uses. Written back the same way: the plain
/// text when both ends are equal. Main thread only (the draw).

#include "core/Matrix.h"
#include "core/Random.h"
#include "object/PropertyCodec.h"

template <class T>
struct RandRange {
    RandRange() = default;
    RandRange(const T& lo, const T& hi) : min(lo), max(hi) {}

    /// (1 - u) x min + u x max, with u = gameRand / 32767.
    T draw() const {
        const float u = float(gameRand()) * (1.0f / float(GAME_RAND_MAX));
        return min * (1.0f - u) + max * u;
    }
    /// The middle of the range.
    T mean() const { return (min + max) * 0.5f; }

    T min{};                    ///< one end
    T max{};                    ///< the other end
    float androidScale = 1.0f;  ///< read and written back; takes no part in a draw
};

template <>
struct PropertyCodec<RandRange<float>> {
    static const char* kind() { return "a number, or \"min\" and \"max\" elements holding one each"; }
    /// A "min" child without a "max" child is malformed (max then equals min).
    static bool read(const TiXmlElement& e, RandRange<float>& out);
    static void write(TiXmlElement& e, const RandRange<float>& v);
    static std::unique_ptr<TiXmlElement> schema();
};

template <>
struct PropertyCodec<RandRange<Vec4>> {
    static const char* kind() { return "four numbers, or \"min\" and \"max\" elements holding four each"; }
    static bool read(const TiXmlElement& e, RandRange<Vec4>& out);
    static void write(TiXmlElement& e, const RandRange<Vec4>& v);
    static std::unique_ptr<TiXmlElement> schema();
};
