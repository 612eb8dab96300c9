#include "weapons/CoGun.h"

#include "core/Log.h"
#include "core/Strings.h"
#include "engine/Sound.h"
#include "object/Env.h"
#include "object/GoTempl.h"
#include "physics/CoRevoluteJoint.h"
#include "render/AnimPlayParams.h"
#include "render/CoAnimator.h"
#include "ship/CoHealth.h"
#include "ship/CoPiece.h"
#include "ship/CoTeamOwned.h"
#include "ship/contracts/BattleListeners.h"
#include "weapons/CoGunManager.h"

#include <algorithm>

namespace {

// The ship fires at most one shot in this many seconds however few guns it has.
const float kMaxSpacing = 0.2f;
// Thinker priority of armed guns: after the aiming (0.11, 0.12), the AI (1.0)
// and the manager's recount (2.0, registered first).
const float kGunPriority = 2.0f;

}  // namespace

CoGun::MyDef::MyDef() {
    m_trackInEnv = true;
    componentRef(&CoGun::m_health);
    componentRef(&CoGun::m_animator);
    componentRef(&CoGun::m_piece);
    // Both are divided by: a cooldown is 1 / rate, a shot's weight 1 / dps.
    property("fireRate", &CoGun::m_fireRate, kPositive);
    property("dps", &CoGun::m_dps, kPositive);
    property("hintDamageType", &CoGun::m_hintDamageType);
    property("noAnim", &CoGun::m_noAnim);
    property("soundFire", &CoGun::m_soundFire);
}

CoGun::CoGun() : m_fireEvent(new GoEventT<void()>), m_scoreShotEvent(new GoEventT<void(GameObject*, ScoreShotInfo&)>) {}

CoGun::~CoGun() = default;

void CoGun::start(int /*phase*/) {
    GameObject* owner = getOwner();
    m_gunManager = ownerOf(owner->findAncestor<CoGunManager>());
    if (CoGunManager* manager = gunManager()) manager->m_guns.push_back(StrongPtr<GameObject>(owner));
    if (m_health) m_health->m_deathEvent->subscribe(owner, this, &CoGun::onDisabled);
    if (m_piece) m_piece->m_onDisconnected->subscribe(owner, this, &CoGun::onDisabled);
}

CoGunManager* CoGun::gunManager() const {
    GameObject* object = m_gunManager.get();
    return object ? object->find<CoGunManager>() : nullptr;
}

float CoGun::effectiveFireRate() const {
    const float ice = m_piece ? m_piece->getFreezeLevel() : 0.0f;
    return m_fireRate * (1.0f - ice / (ice + 1.0f));
}

float CoGun::effectiveDps() const {
    const float ice = m_piece ? m_piece->getFreezeLevel() : 0.0f;
    return m_dps * (1.0f - ice / (ice + 1.0f));
}

float CoGun::shotInterval() {
    const float rate = effectiveFireRate();
    const float interval = 1.0f / rate;
    if (rate > 0.0f && interval < 1e30f) return interval;
    // A huge ice level rounds the factor to 0; a rate written by code may be 0 or less.
    if (!m_reportedRate)
        logLine("error", formatMessage("gun on %s: fire rate %g leaves no time between shots; it waits 1 s",
                                       templPathOf(getOwner()).c_str(), double(rate))
                             .c_str());
    m_reportedRate = true;
    return 1.0f;
}

void CoGun::scoreShot(GameObject* target, ScoreShotInfo& info) { m_scoreShotEvent->fire(target, info); }

void CoGun::holdFire() { m_held = true; }

void CoGun::resumeFire() {
    if (m_held) {
        m_held = false;
        m_cooldown = shotInterval();
        setThinkIdle(false);
        return;
    }
    // Registered twice, the gun would count its cooldown down twice per step.
    if (m_thinking) return;
    m_thinking = true;
    addThinker(kGunPriority);
}

void CoGun::update(float dt) {
    // A disabled gun is so for good; a held one until `resumeFire`, which
    // wakes it. Neither counts down, so the thinker may pass them by.
    if (m_disabled || m_held) {
        setThinkIdle(true);
        return;
    }
    if (m_cooldown > 0.0f) {
        m_cooldown -= dt;
        return;
    }
    CoGunManager* manager = gunManager();
    Env* env = getOwner()->getEnv();
    if (!manager || !env) return;
    const float n = float(manager->m_liveGuns);
    const float spacing = n > 0.0f ? std::min(1.0f / n, kMaxSpacing) : kMaxSpacing;
    const float wait = manager->m_lastShotTime + spacing - env->m_time;
    if (wait > 0.0f) {
        m_cooldown = wait;
    } else {
        fire();
    }
}

void CoGun::fire() {
    GameObject* owner = getOwner();
    ObjectKeepAlive keep(owner);
    if (!m_soundFire.empty()) playSound(m_soundFire);
    m_cooldown = shotInterval();
    if (CoGunManager* manager = gunManager()) manager->m_lastShotTime = owner->getEnv()->m_time;
    m_fireEvent->fire();
    if (!m_noAnim && !owner->isDead()) {
        playBarrelAnim("fire", false, true);
        playBarrelAnim("idle", true, false);
    }
}

void CoGun::playBarrelAnim(const char* name, bool loop, bool clearQueue) {
    GameObject* barrel = getOwner()->findChild("barrel");
    CoAnimator* animator = barrel ? barrel->find<CoAnimator>() : nullptr;
    if (!animator) return;
    AnimPlayRequest request(name);
    request.setLoop(loop);
    request.setClearQueue(clearQueue);
    animator->playAnim(request.params());
}

void CoGun::onDisabled() {
    // A piece broken off and later destroyed ends the gun twice: the loss is
    // reported once, and the steps below have nothing more to do.
    if (m_disabled) return;
    GameObject* owner = getOwner();
    GameObject* joint = owner->findChild("joint");
    if (!joint)
        logLine("WTFWTF", formatMessage("jointless gun %s %d", owner->templIfSet() ? templPathOf(owner).c_str() : "",
                                        findTeamId(owner))
                              .c_str());
    m_disabled = true;
    if (GunLostListener* logic = findGunLostListener(owner->getEnv())) logic->onGunLost(owner);
    if (CoRevoluteJoint* revolute = joint ? joint->find<CoRevoluteJoint>() : nullptr) revolute->setEnableMotor(false);
}
