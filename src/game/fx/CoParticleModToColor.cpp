#include "fx/CoParticleModToColor.h"

#include "fx/CoParticleEmitter.h"

CoParticleModToColor::MyDef::MyDef() {
    property("targetColor", &CoParticleModToColor::m_targetColor);
    property("weight", &CoParticleModToColor::m_weight);
    componentRef(&CoParticleModToColor::m_system);
}

void CoParticleModToColor::start(int /*phase*/) {
    GameObject* parent = getOwner()->getParent();
    if (auto* emitter = parent ? parent->co<CoParticleEmitter>() : nullptr) {
        const float meanLife = (emitter->m_lifetime.max + emitter->m_lifetime.min) * 0.5f;
        if (meanLife > 0.0f) {
            m_averageRate = (m_targetColor - emitter->m_color.mean()) * (1.0f / meanLife);
        } else {
            GoTempl* templ = getOwner()->getTempl();
            logLine("error",
                    formatMessage("particleModToColor on %s: the emitter's mean lifetime %g is not above 0; "
                                  "the shared rate is 0",
                                  templ ? templ->getPath().c_str() : "an object without a template", double(meanLife))
                        .c_str());
        }
    }
    startModifier();
}

void CoParticleModToColor::update(float /*dt*/) {
    forEachLive([this](Particle& p) {
        if (p.fresh) p.colorRate = (m_targetColor - p.color) / p.life;
        const Vec4 rate = p.colorRate * (1.0f - m_weight) + m_averageRate * m_weight;
        p.color += rate * p.stepTime;
        return p.color.w() <= 0.0f;
    });
}
