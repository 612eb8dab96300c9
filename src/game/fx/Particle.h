#pragma once
/// `Particle`: one slot of a particle system's array — a particle while its
/// life is above 0, a free slot otherwise. Plain record; positions are world
/// pixels, times seconds. The emitter fills every field when it takes a slot;
/// the system moves and ages it; modifiers change its colour, scale and
/// velocity.

#include "core/Matrix.h"

struct Particle {
    Vec2 position = Vec2(0, 0);         ///< world pixels
    float angle = 0.0f;                 ///< radians
    float angularVelocity = 0.0f;       ///< radians per second
    Vec2 velocity = Vec2(0, 0);         ///< pixels per second
    Vec4 color = Vec4(0, 0, 0, 0);      ///< red, green, blue, alpha; drawn clamped to 0..1
    float scale = 0.0f;                 ///< factor on the sprite's pixel size
    float life = 0.0f;                  ///< seconds left; 0 or less: a free slot
    float stepTime = 0.0f;              ///< seconds the particle advanced in its latest update
    float spawnAge = 0.0f;              ///< seconds between its spawn moment and the update it was born in;
                                        ///< added to its first update only
    bool fresh = false;                 ///< handed out and not drawn yet
    Vec4 colorRate = Vec4(0, 0, 0, 0);  ///< own colour change per second (the towards-colour modifier)
    float scaleRate = 0.0f;             ///< own scale change per second (the towards-scale modifier)
};
