/*
 * Ties a crew figure to its spot and plays its animations; attachToSpot and surrender both go
 * through play, which does nothing without an animator, so the spot and the surrendered flag are
 * kept even then.
 */
#include "ship/CoCrewMan.h"

#include "object/CoTransformAttach.h"
#include "physics/CoBody.h"
#include "render/AnimPlayParams.h"
#include "render/CoAnimator.h"
#include "ship/CoCrewManSpot.h"

CoCrewMan::MyDef::MyDef() {
    m_trackInEnv = true;
    componentRef(&CoCrewMan::m_animator);
    componentRef(&CoCrewMan::m_body);
    componentRef(&CoCrewMan::m_transformAttach);
}

void CoCrewMan::start(int /*phase*/) { addThinker(2.0f); }

void CoCrewMan::onKill() { m_spot = nullptr; }

void CoCrewMan::attachToSpot(GameObject* spot) {
    m_spot = spot;
    if (m_transformAttach) m_transformAttach->setTarget(spot);
    if (m_body) m_body->setGravityEffected(false);
    // A null spot, or one without a CoCrewManSpot, starts no animation, but gravity is already off
    // by then.
    auto* place = spot ? spot->find<CoCrewManSpot>() : nullptr;
    if (place) play(place->m_sitAnim, false);
}

void CoCrewMan::surrender() {
    m_surrendered = true;
    play("surrender", true);
}

void CoCrewMan::play(const std::string& name, bool loop) {
    if (!m_animator) return;
    AnimPlayRequest request(name);
    request.setLoop(loop);
    m_animator->playAnim(request.params());
}
