#pragma once
/// `CoParticleModScale` (tag "particleModScale"): changes every particle's
/// scale by "scaleV" per second; a particle whose scale falls to 0 or below
/// ends. See `ParticleModT` for what all modifiers share.

#include "fx/ParticleModT.h"

class CoParticleModScale : public ParticleModT<CoParticleModScale> {
public:
    static constexpr const char* className = "CoParticleModScale";
    struct MyDef : ComponentDefT<CoParticleModScale> {
        MyDef();
    };

    bool particleRule(float dt, ParticleRule& rule) const override;

    float m_scaleV = 0.0f;  ///< "scaleV": scale change per second
};
using CoTemplCoParticleModScale = CoTemplT<CoParticleModScale>;
