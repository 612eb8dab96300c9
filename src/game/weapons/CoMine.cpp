/*
 * Runs a mine through an endless cycle of rising, waiting, arming and sinking. update moves it
 * through the states that end by height or by timer, and a physics contact ends the armed state.
 * Both timed states share m_timer, so whoever enters one sets the timer first or together with the
 * state.
 */
#include "weapons/CoMine.h"

#include "fx/CoShapeRender.h"
#include "object/CoPlacement.h"
#include "object/Env.h"
#include "object/EnvDir.h"
#include "object/GoTempl.h"
#include "physics/CollisionCallback.h"
#include "physics/RequireSibling.h"
#include "ship/contracts/BattlePhase.h"
#include "weapons/BlastDamage.h"

CoMine::MyDef::MyDef() {
    componentRef(&CoMine::m_placement);
    componentRef(&CoMine::m_shapeRender);
}

CoMine::CoMine() = default;
CoMine::~CoMine() = default;

void CoMine::start(int /*phase*/) {
    m_state = kRising;
    // Without a placement the mine never thinks and so never arms, which is why moveBy and
    // onContact use m_placement unchecked.
    if (!requireSibling(m_placement, "mine", "placement")) return;
    addThinker(2.0f);
}

void CoMine::onKill() { m_contactCallback = nullptr; }

void CoMine::moveBy(float dy) {
    Mat3 moved = m_placement->getTransform();
    // Row 1, column 2 holds the y translation; a negative dy moves the mine up.
    moved(1, 2) += dy;
    m_placement->setTransform(moved);
}

void CoMine::update(float dt) {
    if (!isBattleStarted(getOwner()->getEnv())) return;
    switch (m_state) {
    case kRising:
        // One unit per update, not per second: the rise takes as many
        // updates as the mine lies units deep.
        if (m_placement->getTransform().getPosition().y() > 0.0f) {
            moveBy(-kRiseStep);
        } else {
            // The height is tested before the step, so the mine stops at or less than one unit
            // above the line: 2.5 goes to 1.5, 0.5, -0.5.
            m_state = kSurfaced;
            m_timer = kSurfacedWait;
        }
        break;
    case kSurfaced:
        // The update that uses up the timer does not arm yet. With steps of 0.5 s, three updates
        // bring 1.5 to 0 and the fourth arms.
        if (m_timer > 0.0f)
            m_timer -= dt;
        else
            arm();
        break;
    case kSunk:
        if (m_timer > 0.0f)
            m_timer -= dt;
        else
            m_state = kRising;
        break;
    default: break;  // armed: the subscription waits
    }
}

void CoMine::arm() {
    m_state = kArmed;
    GameObject* owner = getOwner();
    m_contactCallback = new CollisionCallback(
        owner, ~0u, ~0u, StrongPtr<GameObject>(owner),
        [this](GameObject* other, const CollisionContact* contact) { onContact(other, contact); });
}

void CoMine::onContact(GameObject* /*other*/, const CollisionContact* /*contact*/) {
    // Only the first contact of an arming counts.
    if (m_state != kArmed) return;
    GameObject* owner = getOwner();
    ObjectKeepAlive keep(owner);
    // Copied before the blast, so the effect appears where the mine went off, not where it sinks
    // to.
    const Mat3 at = m_placement->getTransform();
    applyBlastDamage(owner->getEnv(), kBlastTeam, at.getPosition(), kBlastRadius, kBlastDamage, "normal");
    if (GoTempl* templ = owner->getEnv()->findTempl("/templs/vfx/simpleExplosion")) {
        StrongPtr<GameObject> effect = templ->instantiate(owner->m_envDir.get(), nullptr, false, nullptr, true);
        if (effect) {
            // Placed before start, so that the effect starts at the mine's position.
            if (auto* placement = effect->find<CoPlacement>()) placement->setTransform(at);
            effect->start();
        }
    }
    // Ended, not just paused: it never calls again, and the next arming
    // makes a fresh one.
    if (m_contactCallback) m_contactCallback->endSubscription();
    sink();
}

void CoMine::sink() {
    m_timer = kSunkWait;
    m_state = kSunk;
    // From y = 0 this gives y = 100, thus 100 rising updates before the next surfacing.
    moveBy(kSinkDistance);
}
