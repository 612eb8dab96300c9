#include "object/CoTimedKill.h"

#include "core/Random.h"

CoTimedKill::MyDef::MyDef() {
    property("time", &CoTimedKill::m_time);
    property("variance", &CoTimedKill::m_variance);
}

void CoTimedKill::start(int) {
    // The single-precision 1 / 32767 keeps the draws the game was tuned with.
    const float r = float(gameRand()) * 3.0518509e-05f;
    m_time += (r - 0.5f) * m_variance * 2.0f;
    addThinker(2.0f);
}

void CoTimedKill::update(float dt) {
    m_time -= dt;
    if (m_time <= 0) getOwner()->kill();
}
