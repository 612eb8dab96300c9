#pragma once
/// `CoGun` (tag "gun"): the fire timing of one gun piece. Once its ship's gun
/// manager arms it (`resumeFire`) it thinks at priority 2.0 and fires when its
/// own cooldown has run out and the ship's shared spacing allows: the ship
/// fires at most one shot per min(1 / n, 0.2) s, n being its live guns, and
/// each gun waits 1 / `effectiveFireRate` after its own shot. A shot plays
/// "soundFire", raises `m_fireEvent` (the weapon beside the gun launches
/// inside it) and plays the "barrel" child's "fire" and then "idle" loop.
///
/// Ice on the piece slows the gun: both rates are scaled by 1 - i / (i + 1),
/// i the piece's freeze level. A weapon whose effect lasts holds the gun
/// (`holdFire`) and resumes it (`resumeFire`) with a full cooldown. The
/// piece's death or disconnection disables the gun for good and reports the
/// gun lost to the level logic (`GunLostListener`). A disabled gun whose
/// object lives still counts as live for the ship's spacing.
///
/// Siblings: health, animator, piece. The gun registers with the nearest gun
/// manager at or above its object when it starts. The environment tracks gun
/// objects; the ship side finds guns as `ShipGun`. Seconds and shots per
/// second at this interface. Main thread only.

#include "object/ComponentFamily.h"
#include "ship/contracts/ShipGun.h"
#include "weapons/ScoreShotInfo.h"

#include <string>

class CoAnimator;
class CoGunManager;
class CoHealth;
class CoPiece;

class CoGun : public ComponentT<CoGun>, public ShipGun {
public:
    static constexpr const char* className = "CoGun";
    struct MyDef : ComponentDefT<CoGun> {
        MyDef();
    };

    CoGun();
    ~CoGun() override;

    /// Registers with the ship's gun manager and listens for the piece's loss.
    void start(int phase) override;
    /// Counts the cooldown down, or fires when the ship's spacing allows.
    void update(float dt) override;

    /// Shots per second after the ice slowdown.
    float effectiveFireRate() const;
    /// Damage per second after the ice slowdown.
    float effectiveDps() const;
    /// Asks the target source to trace the shot it would fire at the target
    /// into `info` (synchronously, through `m_scoreShotEvent`).
    void scoreShot(GameObject* target, ScoreShotInfo& info);
    /// Stops the gun until `resumeFire`; the cooldown stays as it is.
    void holdFire();
    /// After a hold: a full cooldown of 1 / `effectiveFireRate`. Otherwise
    /// arms the gun: its update joins the thinkers at 2.0 (once only).
    void resumeFire();
    /// The piece died or broke off: the gun stops for good and is reported
    /// lost, once however often the piece is lost.
    void onDisabled();

    /// The object holding the gun manager the gun registered with, or null.
    GameObject* gunManagerObject() const { return m_gunManager.get(); }

    CoHealth* m_health = nullptr;      ///< sibling, wired at start; its death disables the gun
    CoAnimator* m_animator = nullptr;  ///< sibling, wired at start; the barrel child animates instead
    CoPiece* m_piece = nullptr;        ///< sibling, wired at start; its ice and its disconnection

    // Properties, in the order of the definition's table.
    float m_fireRate = 1.0f;       ///< shots per second before ice; above 0
    float m_dps = 1.0f;            ///< damage per second before ice; above 0
    std::string m_hintDamageType;  ///< damage type shown to the player; firing ignores it
    bool m_noAnim = false;         ///< no barrel animation on a shot
    std::string m_soundFire;       ///< sound event of every shot; empty plays nothing

    bool m_disabled = false;  ///< set once by onDisabled, never cleared
    bool m_held = false;      ///< between holdFire and resumeFire
    float m_cooldown = 0.0f;  ///< seconds before the gun may fire again

    StrongPtr<GoEventT<void()>> m_fireEvent;                                  ///< raised on every shot
    StrongPtr<GoEventT<void(GameObject*, ScoreShotInfo&)>> m_scoreShotEvent;  ///< raised by scoreShot

private:
    void fire();
    void playBarrelAnim(const char* name, bool loop, bool clearQueue);
    CoGunManager* gunManager() const;
    /// 1 / `effectiveFireRate`, or a second (reported once) when ice or a
    /// rate written by code left no rate above 0 to divide by.
    float shotInterval();

    bool m_thinking = false;           // the update is registered
    bool m_reportedRate = false;       // a rate without a shot interval was reported
    WeakPtr<GameObject> m_gunManager;  // weak: a dead ship's manager may go before its guns
};
using CoTemplCoGun = CoTemplT<CoGun>;
