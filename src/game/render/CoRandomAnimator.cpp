#include "render/CoRandomAnimator.h"

#include "core/Random.h"
#include "render/AnimPlayParams.h"
#include "render/CoAnimator.h"

CoRandomAnimator::MyDef::MyDef() {
    property("animNames", &CoRandomAnimator::m_animNames);
    componentRef(&CoRandomAnimator::m_animator);
}

void CoRandomAnimator::playRandom() {
    // Without a name there is nothing to draw from (and no modulo to take).
    if (!m_animator || m_animNames.empty()) return;
    AnimPlayRequest request(m_animNames[static_cast<size_t>(gameRand()) % m_animNames.size()]);
    // Once, on sprite and SWF sources alike.
    request.setLoop(false);
    m_animator->playAnim(request.params());
}

void CoRandomAnimator::start(int /*phase*/) {
    playRandom();
    addThinker(2.0f);
}

void CoRandomAnimator::update(float /*dt*/) {
    if (m_animator && !m_animator->currentAnim()) playRandom();
}
