#pragma once
/// `CoParticleModToScale` (tag "particleModToScale"): moves every particle's
/// scale towards "targetScale", with the rate blended by "weight" as the
/// towards-colour modifier blends its own (0: each particle's own rate, set
/// while it is fresh; 1: the rate from the emitter's mean scale and mean
/// lifetime, read at start). A particle whose scale falls to 0 or below ends.
///
/// A mean lifetime of 0 or less is refused with a line on "error": the shared
/// rate is then 0. See `ParticleModT` for what all modifiers share.

#include "fx/ParticleModT.h"

class CoParticleModToScale : public ParticleModT<CoParticleModToScale> {
public:
    static constexpr const char* className = "CoParticleModToScale";
    struct MyDef : ComponentDefT<CoParticleModToScale> {
        MyDef();
    };

    void start(int phase) override;
    bool particleRule(float dt, ParticleRule& rule) const override;

    float m_targetScale = 0.0f;  ///< "targetScale"
    float m_weight = 1.0f;       ///< "weight": 0 own rates .. 1 the shared rate
    float m_averageRate = 0.0f;  ///< the shared rate, per second
};
using CoTemplCoParticleModToScale = CoTemplT<CoParticleModToScale>;
