/*
 * Runs a held-gun beam as a small state machine. The gun's fire event opens a shot, and each later
 * update casts the ray afresh, picks the target and either lights the beam or puts it out. Two
 * clocks steer this: m_onTime measures the whole shot and m_targetTime the stretch on one target,
 * and both advance only in frames that have a target. Line, hit effect and loop sound are made
 * when first needed and dropped when the beam goes out. The gun must be resumed at the end of a
 * shot, since onFire holds it.
 */
#include "weapons/CoBackLaser.h"

#include "core/Log.h"
#include "core/Strings.h"
#include "engine/Sound.h"
#include "fx/CoTileLineBetween.h"
#include "fx/EffectKinds.h"
#include "object/CoPlacement.h"
#include "object/Env.h"
#include "object/MadeObjectCheck.h"
#include "physics/WoPhysical.h"
#include "render/AnimPlayParams.h"
#include "render/CoAnimator.h"
#include "render/CoRenderLayer.h"
#include "ship/CoHealth.h"
#include "ship/CoPiece.h"
#include "ship/CoTeamOwned.h"
#include "weapons/CoForceShieldShell.h"
#include "weapons/CoGun.h"
#include "weapons/ProjectileLauncher.h"

namespace {

// Thinks with the guns, after the aiming and the AI of the frame.
const float kLaserPriority = 2.0f;
// The hit-point effect's x axis points straight up the screen.
const float kEffectAngle = -1.5707963f;
const char* const kEffectTempl = "/templs/vfx/dumbFire";

void playBarrelAnim(GameObject* owner, const char* name, bool loop) {
    GameObject* barrel = owner->findChild("barrel");
    CoAnimator* animator = barrel ? barrel->find<CoAnimator>() : nullptr;
    if (!animator) return;
    AnimPlayRequest request(name);
    if (loop) request.setLoop(true);
    animator->playAnim(request.params());
}

}  // namespace

CoBackLaser::MyDef::MyDef() {
    componentRef(&CoBackLaser::m_gun);
    property("lineTempl", &CoBackLaser::setLineTempl, lineEffectKind());
    property("fireEffectTempl", &CoBackLaser::setFireEffectTempl, effectKind());
    property("maxRange", &CoBackLaser::m_maxRange, kFinite);
    property("maxOnTime", &CoBackLaser::m_maxOnTime, kFinite);
    property("warmupTime", &CoBackLaser::m_warmupTime, kFinite);
}

void CoBackLaser::start(int /*phase*/) {
    if (m_gun) {
        // A whole shot spreads the damage of one fire period (cooldown plus
        // beam) over the damaging part of the beam, in half-second ticks.
        m_damagePerTick =
            m_gun->m_dps * (1.0f / m_gun->m_fireRate + m_maxOnTime) / (m_maxOnTime - m_warmupTime) * kTickTime;
        m_gun->m_fireEvent->subscribe(getOwner(), this, &CoBackLaser::onFire);
    }
    addThinker(kLaserPriority);
}

// The verdict is worked out at the first shot and kept, so a line template set after that is not
// examined again.
bool CoBackLaser::lineUsable() {
    if (m_lineChecked) return m_lineOk;
    m_lineChecked = true;
    std::string missing;
    if (!m_lineTempl)
        missing = "no lineTempl";
    else if (const char* undeclared = firstUndeclaredOfKind(*m_lineTempl, lineEffectKind()))
        missing = std::string("a lineTempl without a ") + undeclared;
    m_lineOk = missing.empty();
    if (!m_lineOk) sayOnce(m_saidLine, "has " + missing + ": it does not fire");
    return m_lineOk;
}

void CoBackLaser::sayOnce(bool& said, const std::string& what) {
    if (said) return;
    said = true;
    logLine("error", formatMessage("back laser on %s %s", templPathOf(getOwner()).c_str(), what.c_str()).c_str());
}

void CoBackLaser::onFire() {
    // Without a way to show its beam the laser leaves its gun alone.
    if (!lineUsable()) return;
    // Held only after the line check, because the release comes from update, which does nothing
    // unless a shot is on.
    m_gun->holdFire();
    // m_nextDamageTime is not reset here: it is a point in environment time, so the tick spacing
    // also holds across shots.
    m_onTime = 0;
    m_targetTime = 0;
    m_team = findTeamId(getOwner());
    m_firing = true;
}

void CoBackLaser::update(float dt) {
    if (!m_firing) return;
    GameObject* owner = getOwner();
    CoPiece* piece = owner->find<CoPiece>();
    if (piece && !piece->m_connected) {
        // Shot loose: the gun stays held for good.
        stopBeam();
        m_firing = false;
        return;
    }
    // Without a placed fire spot the beam stays off, as in a frame without a target.
    const MuzzleFrame muzzle = muzzleOf(owner);
    if (!muzzle.fireSpot) {
        sayOnce(m_saidMuzzle, "has no \"barrel\" child with a \"fireSpot\" child, both placed: it shows no beam");
        stopBeam();
        return;
    }
    const Mat3& spot = muzzle.fireSpot->find<CoPlacement>()->getTransform();
    const Vec2 start = spot.transformPoint(Vec2(0, 0));
    const Vec2 end = spot.transformPoint(Vec2(m_maxRange, 0));

    // The beam stops at the first object that takes it.
    WoPhysical::RayHit hit{0.0f, nullptr};
    // The ray filter and the choice below use the same function, so an object that the ray stops
    // at also yields a target.
    const auto takesBeam = [this](GameObject* object) { return beamTargetOf(object) != nullptr; };
    GameObject* candidate = nullptr;
    float distance = 0;
    if (WoPhysical::of(*owner->getEnv())->firstRayHit(start, end, takesBeam, hit)) {
        candidate = beamTargetOf(hit.object);
        distance = hit.distance;
    }
    // With no target both clocks stand still and the gun stays held. m_target is kept too, so the
    // same object coming back into the beam goes on with the warmup it had.
    if (!candidate || distance > m_maxRange) {
        stopBeam();
        return;
    }
    const Vec2 along = end - start;
    const float length = along.length();
    // The hit lies at its share of the ray: at distance 50 on a ray 200 long, a quarter of the way
    // along. A ray of no length would divide by zero, so it uses the start.
    const Vec2 hitPoint = length > 0 ? start + along * (distance / length) : start;

    m_targetTime += dt;
    m_onTime += dt;
    if (candidate != m_target.get()) {
        m_target = candidate;
        // Reset after dt was added, so a new target begins its warmup at exactly zero.
        m_targetTime = 0;
        stopEffects();
    }
    // Tested before runBeam, so the frame that ends the shot deals no damage.
    if (m_onTime > m_maxOnTime) {
        stopBeam();
        m_firing = false;
        m_gun->resumeFire();
        return;
    }
    runBeam(start, hitPoint);
}

// The team is asked of the object that was hit, then the climb finds the nearest object at or
// above it with a health or a shield. A hit on a plain child shape therefore counts for its
// parent.
GameObject* CoBackLaser::beamTargetOf(GameObject* hit) const {
    if (findTeamId(hit) == m_team) return nullptr;
    for (GameObject* o = hit; o; o = o->getParent())
        if (o->find<CoHealth>() || o->find<CoForceShieldShell>()) return o;
    return nullptr;
}

void CoBackLaser::runBeam(const Vec2& start, const Vec2& hit) {
    GameObject* owner = getOwner();
    // The line doubles as the mark that the beam is lit: the barrel animation and the sounds start
    // only in the frame that creates it.
    if (!m_line) {
        m_line = m_lineTempl->create(owner, true);
        if (!m_line) return;
        if (CoRenderLayer* layer = m_line->co<CoRenderLayer>()) layer->setLayerParent(nullptr);
        playBarrelAnim(owner, "fire", true);
        playSound("laserFireStart");
        m_loopSound = playSound("laserFireLoop");
    }
    if (CoTileLineBetween* line = m_line->co<CoTileLineBetween>()) {
        line->m_p0 = start;
        line->m_p1 = hit;
    }
    const Mat3 effectAt = Mat3::translation(hit) * Mat3::rotation(kEffectAngle);
    if (!m_fireEffect && !m_saidEffect) {
        GoTempl* templ = owner->getEnv()->findTempl(kEffectTempl);
        // Created unstarted, so that it has its place at the hit point before its start runs.
        if (templ) m_fireEffect = templ->create(owner, false);
        // The lookup reports an effect without a placement; the beam then burns unseen.
        CoPlacement* placement = m_fireEffect ? m_fireEffect->co<CoPlacement>() : nullptr;
        if (m_fireEffect && !placement) {
            m_fireEffect->kill();
            m_fireEffect = nullptr;
            sayOnce(m_saidEffect,
                    std::string("has a hit effect ") + kEffectTempl + " without a placement: it shows none");
        }
        if (m_fireEffect) {
            placement->setTransform(effectAt);
            if (CoRenderLayer* layer = m_fireEffect->co<CoRenderLayer>()) layer->setLayerParent(nullptr);
            m_fireEffect->start();
        }
    }
    // Moved every lit frame, as the hit point shifts with the barrel and the target. The placement
    // is there, since an effect without one was dropped above.
    if (m_fireEffect) m_fireEffect->find<CoPlacement>()->setTransform(effectAt);

    if (m_targetTime <= m_warmupTime) return;
    Env* env = owner->getEnv();
    if (env->m_time <= m_nextDamageTime) return;
    // Counted from now and not from the missed mark: a tick due at 10.5 but dealt at 10.52 puts
    // the next one after 11.02. A long frame thus never leads to a burst of ticks.
    m_nextDamageTime = env->m_time + kTickTime;
    // A shield stops the beam and spends the tick, but takes nothing.
    if (m_target->find<CoForceShieldShell>()) return;
    CoHealth* health = m_target->co<CoHealth>();
    if (health && health->damage(m_damagePerTick, "fire") < 0.5f) playSound("damageWeak");
}

// Runs in every frame without a target, so the idle animation hangs on the line and plays only
// when the beam really goes out.
void CoBackLaser::stopBeam() {
    if (m_line) {
        m_line->kill();
        playBarrelAnim(getOwner(), "idle", false);
        m_line = nullptr;
    }
    stopEffects();
}

// Also called alone when the target changes: the line stays lit while the effect is made anew at
// the new hit point.
void CoBackLaser::stopEffects() {
    if (m_fireEffect) {
        m_fireEffect->kill();
        m_fireEffect = nullptr;
    }
    if (m_loopSound) {
        if (m_loopSound->m_platformPlay) m_loopSound->m_platformPlay->stop();
        m_loopSound = nullptr;
    }
}

void CoBackLaser::onKill() {
    stopEffects();
    // The line dies with its parent; a dead laser keeps neither it nor its target.
    m_line = nullptr;
    m_target = nullptr;
    m_firing = false;
}
