#pragma once
/// `CoParticleModDrag` (tag "particleModDrag"): slows every particle down by
/// the share t x "dragScale" of its velocity per update (an explicit linear
/// step: above 1 it reverses the velocity). See `ParticleModT` for what all
/// modifiers share.

#include "fx/ParticleModT.h"

class CoParticleModDrag : public ParticleModT<CoParticleModDrag> {
public:
    static constexpr const char* className = "CoParticleModDrag";
    struct MyDef : ComponentDefT<CoParticleModDrag> {
        MyDef();
    };

    bool particleRule(float dt, ParticleRule& rule) const override;

    float m_dragScale = 0.0f;  ///< "dragScale": share of the velocity lost per second
};
using CoTemplCoParticleModDrag = CoTemplT<CoParticleModDrag>;
