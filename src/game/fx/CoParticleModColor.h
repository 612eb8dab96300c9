#pragma once
/// `CoParticleModColor` (tag "particleModColor"): changes every particle's
/// colour by "colorV" per second, all four channels; a particle whose alpha
/// falls to 0 or below ends. See `ParticleModT` for what all modifiers share.

#include "fx/ParticleModT.h"

class CoParticleModColor : public ParticleModT<CoParticleModColor> {
public:
    static constexpr const char* className = "CoParticleModColor";
    struct MyDef : ComponentDefT<CoParticleModColor> {
        MyDef();
    };

    bool particleRule(float dt, ParticleRule& rule) const override;

    Vec4 m_colorV = Vec4(0, 0, 0, 0);  ///< "colorV": colour change per second
};
using CoTemplCoParticleModColor = CoTemplT<CoParticleModColor>;
