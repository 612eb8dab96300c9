#pragma once
/// `CoParticleModToColor` (tag "particleModToColor"): moves every particle's
/// colour towards "targetColor". The rate blends two aims by "weight": 0
/// gives each particle its own rate, set while it is fresh so that it reaches
/// the target over its remaining life; 1 gives all the one rate that takes
/// the emitter's mean colour to the target over its mean lifetime (read from
/// the emitter on the parent object once, at start). A particle whose alpha
/// falls to 0 or below ends.
///
/// A mean lifetime of 0 or less is refused with a line on "error": the shared
/// rate is then 0. See `ParticleModT` for what all modifiers share.

#include "fx/ParticleModT.h"

class CoParticleModToColor : public ParticleModT<CoParticleModToColor> {
public:
    static constexpr const char* className = "CoParticleModToColor";
    struct MyDef : ComponentDefT<CoParticleModToColor> {
        MyDef();
    };

    void start(int phase) override;
    bool particleRule(float dt, ParticleRule& rule) const override;

    Vec4 m_targetColor = Vec4(0, 0, 0, 0);  ///< "targetColor"
    float m_weight = 1.0f;                  ///< "weight": 0 own rates .. 1 the shared rate
    Vec4 m_averageRate = Vec4(0, 0, 0, 0);  ///< the shared rate, per second
};
using CoTemplCoParticleModToColor = CoTemplT<CoParticleModToColor>;
