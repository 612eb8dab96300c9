#pragma once
/// `CoBalloon` (tag "balloon"): makes its object rise like a balloon. Every
/// think it adds an upward acceleration to its body's velocity: strong while
/// the object is low, never weaker than 2000 pixels per second squared, and
/// with a five-second wobble of the environment's clock, so every balloon of
/// an environment bobs in phase. Being an acceleration, the lift does not
/// depend on the body's mass. No properties.
///
/// Needs `body` and `placement` siblings; without them it is reported and stays idle.

#include "object/ComponentFamily.h"

class CoBody;
class CoPlacement;

class CoBalloon : public ComponentT<CoBalloon> {
public:
    static constexpr const char* className = "CoBalloon";
    struct MyDef : ComponentDefT<CoBalloon> {
        MyDef();
    };

    void start(int phase) override;
    void update(float dt) override;

    /// The upward acceleration (negative y, pixels per second squared) at
    /// world height y and environment time t.
    float liftAt(float y, float t) const;

    /// World y (pixels) where the height term of the lift is zero.
    const float m_refHeight = -3000.0f;

    CoBody* m_body = nullptr;            ///< sibling, wired at start: the body lifted
    CoPlacement* m_placement = nullptr;  ///< sibling, wired at start: the height
};
using CoTemplCoBalloon = CoTemplT<CoBalloon>;
