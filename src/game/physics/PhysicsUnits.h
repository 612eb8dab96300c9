#pragma once
/// The game works in pixels, Box2D in metres: 40 pixels are one metre. Every
/// length, position, velocity or force crossing into the engine is multiplied by
/// kMetresPerPixel and every one coming back by kPixelsPerMetre. Angles are
/// radians on both sides; y points down the screen on both sides.
///
/// Each fixture's user data is the `GameObject` it belongs to (not owning).

#include "core/Matrix.h"

#include <box2d/box2d.h>

#include <cmath>

class GameObject;

const float kMetresPerPixel = 0.025f;
const float kPixelsPerMetre = 40.0f;

inline b2Vec2 toMetres(const Vec2& pixels) {
    return b2Vec2(pixels.x() * kMetresPerPixel, pixels.y() * kMetresPerPixel);
}
inline Vec2 toPixels(const b2Vec2& metres) { return Vec2(metres.x * kPixelsPerMetre, metres.y * kPixelsPerMetre); }

/// A body's transform as a 3x3 pixel transform: columns (cos a, sin a, 0),
/// (-sin a, cos a, 0), (40 x, 40 y, 1).
inline Mat3 bodyToMatrix(const b2Transform& xf) {
    Mat3 m = Mat3::identity();
    m(0, 0) = xf.q.c;
    m(1, 0) = xf.q.s;
    m(0, 1) = -xf.q.s;
    m(1, 1) = xf.q.c;
    m(0, 2) = xf.p.x * kPixelsPerMetre;
    m(1, 2) = xf.p.y * kPixelsPerMetre;
    return m;
}

/// The reverse: position from the translation, angle from the first column.
/// Scale and mirroring are not the body's; they stay in the caller's matrix.
inline b2Transform matrixToBody(const Mat3& m) {
    return b2Transform(b2Vec2(m(0, 2) * kMetresPerPixel, m(1, 2) * kMetresPerPixel),
                       b2Rot(std::atan2(m(1, 0), m(0, 0))));
}

inline GameObject* fixtureObject(b2Fixture* fixture) {
    return reinterpret_cast<GameObject*>(fixture->GetUserData().pointer);
}
inline void setFixtureObject(b2FixtureDef& def, GameObject* object) {
    def.userData.pointer = reinterpret_cast<uintptr_t>(object);
}
