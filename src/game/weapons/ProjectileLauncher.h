#pragma once
/// `ProjectileLauncher`: what the weapons of gun pieces share, so that each
/// states only its own launch. A weapon component holds one launcher, which
/// says once, on "error", why the weapon's shots are skipped: "<tag> on
/// <template path> has no <what>: it does not shoot", one line per weapon
/// however many shots it skips (<tag> is the weapon's component tag). Its
/// static helpers start a weapon on its gun and aiming joint (rifle, cannon,
/// time bomber, mirv, flamer); `readyMuzzle` checks what a shot needs (rifle,
/// cannon, time bomber, mirv); and `makeLobbedCharge` makes the charge of the
/// lobbing weapons (cannon, time bomber, mirv, flamer). Pixels, seconds.
/// Main thread only.

#include "weapons/CoGun.h"
#include "weapons/CoLobTargetSource.h"
#include "weapons/ProjectileWeapon.h"

class Component;

class ProjectileLauncher {
public:
    /// The weapon's `onFire` on every shot of its gun (none without a gun),
    /// then the aiming joint set up (`setUpAimingJoint`). Call it last in the
    /// weapon's start.
    template <class W>
    static void startAimed(W& weapon, CoGun* gun) {
        GameObject* owner = weapon.getOwner();
        if (gun) gun->m_fireEvent->subscribe(owner, &weapon, &W::onFire);
        setUpAimingJoint(owner);
    }
    /// A lobbing weapon's start: the lob target source's shot speed set to
    /// the weapon's launch speed, then `startAimed`.
    template <class W>
    static void startLobbing(W& weapon, CoGun* gun, CoLobTargetSource* lobTargetSource, float fireVel) {
        if (lobTargetSource) lobTargetSource->m_shotSpeed = fireVel;
        startAimed(weapon, gun);
    }

    /// The weapon's muzzle when a shot can go: the weapon has its projectile
    /// template ("bulletTempl"), its gun, its aiming joint and a barrel with
    /// a fire spot. Otherwise a muzzle of nulls, and the first of those found
    /// missing said once.
    MuzzleFrame readyMuzzle(Component& weapon, const GoTempl* bulletTempl, const CoGun* gun);

    /// Says once per launcher why the weapon's shots are skipped: `missing`
    /// names what it lacks.
    void reportOnce(Component& weapon, const char* missing);

private:
    bool m_reported = false;
};

/// One lobbed charge: `makeLobbedProjectile` (without `setFilterGroup`, the
/// charge keeps its template's filterGroup2) whose "explosive" carries
/// `damage`. Unstarted. Null, and nothing left alive, when it could not be
/// made or has no explosive.
StrongPtr<GameObject> makeLobbedCharge(GameObject* weapon, const MuzzleFrame& muzzle, GoTempl* templ, float fireVel,
                                       float damage, bool setFilterGroup = true);
