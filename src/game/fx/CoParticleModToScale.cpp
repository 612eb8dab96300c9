#include "fx/CoParticleModToScale.h"

#include "fx/CoParticleEmitter.h"

CoParticleModToScale::MyDef::MyDef() {
    property("targetScale", &CoParticleModToScale::m_targetScale);
    property("weight", &CoParticleModToScale::m_weight);
    componentRef(&CoParticleModToScale::m_system);
}

void CoParticleModToScale::start(int /*phase*/) {
    GameObject* parent = getOwner()->getParent();
    if (auto* emitter = parent ? parent->co<CoParticleEmitter>() : nullptr) {
        const float meanLife = (emitter->m_lifetime.min + emitter->m_lifetime.max) * 0.5f;
        if (meanLife > 0.0f) {
            m_averageRate = (m_targetScale - (emitter->m_scale.max + emitter->m_scale.min) * 0.5f) / meanLife;
        } else {
            GoTempl* templ = getOwner()->getTempl();
            logLine("error",
                    formatMessage("particleModToScale on %s: the emitter's mean lifetime %g is not above 0; "
                                  "the shared rate is 0",
                                  templ ? templ->getPath().c_str() : "an object without a template", double(meanLife))
                        .c_str());
        }
    }
    startModifier();
}

void CoParticleModToScale::update(float /*dt*/) {
    forEachLive([this](Particle& p) {
        if (p.fresh) p.scaleRate = (m_targetScale - p.scale) / p.life;
        p.scale += ((1.0f - m_weight) * p.scaleRate + m_weight * m_averageRate) * p.stepTime;
        return p.scale <= 0.0f;
    });
}
