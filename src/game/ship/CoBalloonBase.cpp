/*
 * Runs a one-time sequence on each think: wait for the battle intro, request the opening
 * animation, wait until the animator is idle, then release a balloon tied by a spring. The stored
 * spring doubles as the mark that the release has happened, while a failure flag ends further
 * attempts. Release checks templates and children before it creates objects, and kills what it
 * made if a created object lacks a needed component.
 */
#include "ship/CoBalloonBase.h"

#include "core/FormatString.h"
#include "core/Log.h"
#include "fx/CoTileLineBetween.h"
#include "object/CoPlacement.h"
#include "physics/CoSpring.h"
#include "render/AnimPlayParams.h"
#include "render/CoAnimator.h"
#include "ship/contracts/BattlePhase.h"

namespace {

const char* const kBalloonSpotName = "balloonSpot";
const char* const kSpringAttachSpotName = "springAttachSpot";

CoPlacement* placementOf(GameObject* object) { return isLiveObject(object) ? object->find<CoPlacement>() : nullptr; }

// The world point in the frame of the transform, taking its linear part as a
// rotation (the transpose stands in for the inverse).
Vec2 toLocal(const Mat3& frame, const Vec2& world) {
    const float dx = world.x() - frame[6];
    const float dy = world.y() - frame[7];
    return Vec2(frame[0] * dx + frame[1] * dy, frame[3] * dx + frame[4] * dy);
}

}  // namespace

CoBalloonBase::MyDef::MyDef() {
    property("springTempl", &CoBalloonBase::setSpringTempl);
    property("balloonTempl", &CoBalloonBase::setBalloonTempl);
    componentRef(&CoBalloonBase::m_animator);
    componentRef(&CoBalloonBase::m_placement);
}

void CoBalloonBase::start(int /*phase*/) {
    m_spring = nullptr;
    m_balloon = nullptr;
    m_openPending = true;
    addThinker(2.0f);
}

void CoBalloonBase::onKill() {
    m_spring = nullptr;
    m_balloon = nullptr;
}

void CoBalloonBase::update(float /*dt*/) {
    if (!isBattleIntroStarted(getOwner()->getEnv())) return;
    if (m_spring || m_failed) return;
    if (m_openPending) {
        // Cleared before the animator is tested, so "open" is requested at most once per start.
        // Without an animator, control falls through and the release happens in this same think.
        m_openPending = false;
        if (m_animator) {
            AnimPlayRequest open("open");
            // Looping is switched off because the release waits for the animator to have no
            // current animation.
            open.setLoop(false);
            open->m_speed = kOpenSpeed;
            m_animator->playAnim(open.params());
            return;
        }
    }
    if (m_animator && m_animator->currentAnim()) return;
    release();
}

void CoBalloonBase::release() {
    GameObject* base = getOwner();
    ObjectKeepAlive keep(base);
    if (!m_balloonTempl) return giveUp("no balloon template");
    if (!m_springTempl) return giveUp("no spring template");
    CoPlacement* balloonSpot = placementOf(base->findChild(kBalloonSpotName));
    if (!balloonSpot) return giveUp("no \"balloonSpot\" child with a placement");
    CoPlacement* attachSpot = placementOf(base->findChild(kSpringAttachSpotName));
    if (!attachSpot) return giveUp("no \"springAttachSpot\" child with a placement");
    if (!m_placement) return giveUp("no placement");

    StrongPtr<GameObject> balloon = m_balloonTempl->create(base, false);
    CoPlacement* balloonPlacement = placementOf(balloon.get());
    if (!balloonPlacement) {
        // A null placement can also mean that no balloon was created, hence the test before the
        // kill.
        if (balloon) balloon->kill();
        return giveUp("balloon template without a placement");
    }
    StrongPtr<GameObject> spring = m_springTempl->create(base, false);
    auto* link = spring ? spring->find<CoSpring>() : nullptr;
    auto* line = spring ? spring->find<CoTileLineBetween>() : nullptr;
    if (!link || !line) {
        balloon->kill();
        if (spring) spring->kill();
        return giveUp("spring template without a spring or tileLineBetween component");
    }

    m_balloon = balloon;
    // The balloon is placed before it starts, so its start code already finds it at the spot.
    balloonPlacement->setTransform(balloonSpot->getTransform());
    balloon->start();

    m_spring = spring;
    // Both ends start at one world point, so the spring begins at rest there.
    const Vec2 attachAt = attachSpot->getTransform().getPosition();
    // Bodies, attachment points and line ends are all set before the spring object starts. The
    // balloon's attachment point needs its transform, so this must stay after the balloon has been
    // placed.
    link->setBody0(base);
    link->m_localAttach0 = toLocal(m_placement->getTransform(), attachAt);
    link->setBody1(balloon.get());
    link->m_localAttach1 = toLocal(balloonPlacement->getTransform(), attachAt);
    line->setFrom(base);
    line->setTo(balloon.get());
    spring->start();
}

void CoBalloonBase::giveUp(const std::string& why) {
    // Makes update return early from now on, which keeps the message from repeating at every
    // think.
    m_failed = true;
    GoTempl* templ = getOwner()->getTempl();
    logLine("error", formatString("balloonBase %s: %s; no balloon released", templ ? templ->m_name : "", why).c_str());
}
