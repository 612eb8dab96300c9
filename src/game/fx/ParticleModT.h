#pragma once
/// `ParticleModT<C>`: what the seven particle modifiers share. A modifier sits
/// beside a `CoParticleSystem` (its reference "particleSystem") and applies
/// its rule once to every live particle after the system's own step of the
/// same update, with t the particle's step of this update
/// (`Particle::stepTime`). It is no thinker of its own: at the start of each
/// of its updates the system asks it for the rule (`particleRule`) and applies
/// it to each particle right after its own step on that particle. Every rule
/// touches its own particle only, so the result is that of a pass over all
/// particles at think priority 3.0, after the emitters (1.0) and the systems
/// (2.0), without reading every particle from memory again for each
/// modifier. A rule that ends a particle frees its slot, and the modifiers
/// after it skip it. Modifiers of one system run in the order of their tags,
/// since an object starts its components in that order.
///
/// A modifier without a particle system beside it reports it on "error" and
/// does nothing. Main thread only.

#include "core/Log.h"
#include "core/Strings.h"
#include "fx/CoParticleEmitter.h"
#include "fx/CoParticleSystem.h"
#include "fx/ParticleModifier.h"
#include "object/ComponentFamily.h"
#include "object/GoTempl.h"

template <class C>
class ParticleModT : public ComponentT<C>, public ParticleModifier {
public:
    void start(int /*phase*/) override { startModifier(); }

    CoParticleSystem* m_system = nullptr;  ///< sibling "particleSystem"

protected:
    /// Registers with the particle system; false (reported) without one.
    bool startModifier() {
        if (!m_system) {
            logLine("error", formatMessage("%s on %s needs a particleSystem beside it; it does nothing",
                                           C::typeName().c_str(), templPathOf(this->getOwner()).c_str())
                                 .c_str());
            return false;
        }
        m_system->addModifier(this);
        return true;
    }

    /// The emitter on the parent object, for a rate shared by all particles
    /// that spans the emitter's mean lifetime (into meanLife). Null without an
    /// emitter, and null after a line on "error" when that mean is not above 0.
    const CoParticleEmitter* sharedRateEmitter(float& meanLife) {
        GameObject* parent = this->getOwner()->getParent();
        const CoParticleEmitter* emitter = parent ? parent->co<CoParticleEmitter>() : nullptr;
        if (!emitter) return nullptr;
        meanLife = emitter->m_lifetime.mean();
        if (meanLife > 0.0f) return emitter;
        logLine("error", formatMessage("%s on %s: the emitter's mean lifetime %g is not above 0; the shared rate is 0",
                                       C::typeName().c_str(), templPathOf(this->getOwner()).c_str(), double(meanLife))
                             .c_str());
        return nullptr;
    }
};
