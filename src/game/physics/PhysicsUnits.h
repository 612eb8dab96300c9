#pragma once
/// The game works in pixels, Box2D in metres: 40 pixels are one metre. Every
/// length, position, velocity or force crossing into the engine is multiplied by
/// kMetresPerPixel and every one coming back by kPixelsPerMetre. Angles are
/// radians on both sides; y points down the screen on both sides.
///
/// Each fixture's user data is the `GameObject` it belongs to (not owning).

#include "object/Matrix.h"

#include <box2d/box2d.h>

class GameObject;

const float kMetresPerPixel = 0.025f;
const float kPixelsPerMetre = 40.0f;

inline b2Vec2 toMetres(const Vec2& pixels) { return b2Vec2(pixels.x() * kMetresPerPixel, pixels.y() * kMetresPerPixel); }
inline Vec2 toPixels(const b2Vec2& metres) { return Vec2(metres.x * kPixelsPerMetre, metres.y * kPixelsPerMetre); }

inline GameObject* fixtureObject(b2Fixture* fixture)
{
    return reinterpret_cast<GameObject*>(fixture->GetUserData().pointer);
}
inline void setFixtureObject(b2FixtureDef& def, GameObject* object)
{
    def.userData.pointer = reinterpret_cast<uintptr_t>(object);
}
