#pragma once
/// `ParticleRule`: what one particle modifier does to each live particle in
/// one update of its `CoParticleSystem`, as plain values. The modifier fills
/// it at the start of every update from its properties as they are then (see
/// `ParticleModifier`), and the system applies the rules of all its modifiers
/// to each particle right after its own step on it. t is the particle's step
/// of the update (`Particle::stepTime`). Each kind works its values out
/// exactly as the modifier it stands for always has, operation by operation,
/// so the particles come out the same bits.

#include "fx/Particle.h"

#include <cstdint>

struct ParticleRule {
    /// In the order of their modifiers' tags, which is the order the
    /// modifiers of one object register in.
    enum class Kind : uint8_t {
        AddVelocity,         ///< "particleModAccel": velocity += velocity (a step: already times dt)
        AddColor,            ///< "particleModColor": color += color x t; ends at an alpha of 0 or below
        Drag,                ///< "particleModDrag": velocity -= velocity x t x amount
        AccelerateVelocity,  ///< "particleModGravity": velocity += velocity x t
        AddScale,            ///< "particleModScale": scale += amount x t; ends at a scale of 0 or below
        ToColor,             ///< "particleModToColor": towards color (see applyAs); ends at an alpha of 0 or below
        ToScale,             ///< "particleModToScale": towards amount (see applyAs); ends at a scale of 0 or below
    };
    static constexpr int kKinds = 7;

    // No defaults: an update keeps its rules on the stack without clearing
    // them, and a modifier fills only what its kind reads.
    Kind kind;
    Vec4 color;         ///< per second (AddColor) or the target (ToColor)
    Vec4 sharedColor;   ///< ToColor: the shared rate times its weight, per second
    Vec2 velocity;      ///< the step (AddVelocity) or the acceleration (AccelerateVelocity)
    float amount;       ///< the drag scale, the scale per second (AddScale) or the target scale (ToScale)
    float own;          ///< ToColor, ToScale: the weight of a particle's own rate (1 - weight)
    float sharedScale;  ///< ToScale: the shared rate times its weight, per second

    /// Applies the rule, of kind K, to a live particle that advanced by t in
    /// this update; true when it ends the particle.
    template <Kind K>
    bool applyAs(Particle& p, float t) const {
        if constexpr (K == Kind::AddVelocity) {
            p.velocity += velocity;
            return false;
        } else if constexpr (K == Kind::AddColor) {
            // Tested as worked out: read back from the particle, it waits for the store.
            const Vec4 c = p.color + color * t;
            p.color = c;
            return c.w() <= 0.0f;
        } else if constexpr (K == Kind::Drag) {
            p.velocity -= p.velocity * t * amount;
            return false;
        } else if constexpr (K == Kind::AccelerateVelocity) {
            p.velocity += velocity * t;
            return false;
        } else if constexpr (K == Kind::AddScale) {
            p.scale += amount * t;
            return p.scale <= 0.0f;
        } else if constexpr (K == Kind::ToColor) {
            // While fresh a particle takes its own rate, which reaches the target over its remaining life.
            if (p.fresh) p.colorRate = (color - p.color) / p.life;
            const Vec4 rate = p.colorRate * own + sharedColor;
            const Vec4 c = p.color + rate * t;
            p.color = c;
            return c.w() <= 0.0f;
        } else {
            static_assert(K == Kind::ToScale, "a kind without a rule");
            if (p.fresh) p.scaleRate = (amount - p.scale) / p.life;
            p.scale += (own * p.scaleRate + sharedScale) * t;
            return p.scale <= 0.0f;
        }
    }

    /// The same for the rule's own kind, looked at on each call.
    bool apply(Particle& p, float t) const {
        switch (kind) {
        case Kind::AddVelocity: return applyAs<Kind::AddVelocity>(p, t);
        case Kind::AddColor: return applyAs<Kind::AddColor>(p, t);
        case Kind::Drag: return applyAs<Kind::Drag>(p, t);
        case Kind::AccelerateVelocity: return applyAs<Kind::AccelerateVelocity>(p, t);
        case Kind::AddScale: return applyAs<Kind::AddScale>(p, t);
        case Kind::ToColor: return applyAs<Kind::ToColor>(p, t);
        case Kind::ToScale: return applyAs<Kind::ToScale>(p, t);
        }
        return false;
    }
};
