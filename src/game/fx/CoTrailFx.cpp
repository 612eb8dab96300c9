/*
 * Drives the neighbouring strip through its public fields: start places both ends and copies the
 * colours, then each think step either moves the far end to the live target or advances the fade
 * until the owner is killed.
 */
#include "fx/CoTrailFx.h"

#include "core/Log.h"
#include "core/Strings.h"
#include "fx/CoTileLineBetween.h"
#include "object/CoPlacement.h"
#include "object/GoTempl.h"

CoTrailFx::MyDef::MyDef() { componentRef(&CoTrailFx::m_tileLine); }

void CoTrailFx::start(int /*phase*/) {
    GameObject* owner = getOwner();
    if (m_tileLine) {
        // Copied once; later changes to the trail's colours show only in the fade.
        m_tileLine->m_color0 = m_color0;
        m_tileLine->m_color1 = m_color1;
        m_tileLine->m_p0 = m_tileLine->m_p1 = positionOf(owner);
    } else {
        logLine("error", formatMessage("trailFx on %s needs a tileLineBetween beside it; it draws nothing",
                                       templPathOf(owner).c_str())
                             .c_str());
    }
    m_fadeLength = 20;
    m_fadeCount = -1;
    addThinker(2.0f);
}

void CoTrailFx::update(float /*dt*/) {
    if (m_target && m_target->getState() != GameObject::Dead) {
        if (m_tileLine) m_tileLine->m_p1 = positionOf(m_target.get());
        return;
    }
    // From -1 the first fade step counts 0: a target end alpha of 0.5 becomes 0.475, reaches 0 at
    // count 19, and count 20 kills.
    ++m_fadeCount;
    if (m_fadeCount >= m_fadeLength) {
        getOwner()->kill();
        return;
    }
    if (!m_tileLine) return;
    m_tileLine->m_color0 = Vec4(m_color0.x(), m_color0.y(), m_color0.z(), 0);
    m_tileLine->m_color1 = Vec4(m_color1.x(), m_color1.y(), m_color1.z(),
                                float(m_fadeLength - m_fadeCount - 1) * m_color1.w() / float(m_fadeLength));
}
