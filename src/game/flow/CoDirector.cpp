#include "flow/CoDirector.h"

#include "object/Env.h"

CoDirector::MyDef::MyDef() { m_trackInEnv = true; }

void CoDirector::start(int /*phase*/) { addThinker(0.0f); }

void CoDirector::update(float dt) {
    if (!m_battleIntroStarted) {
        m_battleIntroStarted = true;
        // The level's clock counts from the battle intro; the battle's end is measured on it.
        if (Env* env = getOwner()->getEnv()) env->resetTime();
        m_introTimer = kBattleIntroTime;
        return;
    }
    if (m_battleStarted) return;
    m_introTimer -= dt;
    if (m_introTimer <= 0.0f) m_battleStarted = true;
}
