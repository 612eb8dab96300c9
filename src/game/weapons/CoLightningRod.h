#pragma once
/// `CoLightningRod` (tag "lightningRod"): what a lightning gun's rod does
/// once it hits. It turns its cannon shell's blast off; on the shell's hit it
/// moves to the hit point and, on an object of another team, pins itself
/// there with a "jointTempl" revolute joint and waits a delay drawn from
/// `gameRand` uniformly in [0.5, 1.5] x "strikeDelay". Then lightning comes
/// straight down from 10000 units above the rod: the first object on that
/// line, of any team, is struck (a part without health passes the strike to
/// its nearest ancestor with one, a force-shield shell absorbs it), taking
/// "fire" damage of one shot; a "lightningFxTempl" line and a
/// "hitSparkFxTempl" spark show it and "lightningThunder" sounds. The rod
/// then breaks up: it leaves its "fragmentTempl" (if any) and dies. A hit on
/// its own team, or the loss of its joint or of what it is pinned to, breaks
/// it up at once without a strike. A rod started without "strikeDelay", or
/// pinned without the damage a lightning gun writes, says so on "error" and
/// uses 0. Main thread only.

#include "core/Matrix.h"
#include "object/ComponentFamily.h"
#include "object/GoTempl.h"

class CoCannonShell;
class CoPlacement;
class CoTeamOwned;

class CoLightningRod : public ComponentT<CoLightningRod> {
public:
    static constexpr const char* className = "CoLightningRod";
    struct MyDef : ComponentDefT<CoLightningRod> {
        MyDef();
    };

    CoLightningRod();

    /// Height above the rod from which the lightning comes down.
    static constexpr float kStrikeHeight = 10000.0f;
    /// How far below the rod the strike still finds what it is pinned to.
    static constexpr float kPinReach = 2.0f;

    void start(int phase) override;
    void update(float dt) override;
    /// The shell's hit: pins the rod (or breaks it up on its own team).
    void onHit(GameObject* hit, Vec2 point);

    void setJointTempl(GoTempl* templ) { m_jointTempl = templ; }
    void setFragmentTempl(GoTempl* templ) { m_fragmentTempl = templ; }
    void setLightningFxTempl(GoTempl* templ) { m_lightningFxTempl = templ; }
    void setHitSparkFxTempl(GoTempl* templ) { m_hitSparkFxTempl = templ; }

    CoPlacement* m_placement = nullptr;      ///< sibling, wired at start
    CoTeamOwned* m_teamOwned = nullptr;      ///< sibling, wired at start
    CoCannonShell* m_cannonShell = nullptr;  ///< sibling, wired at start
    bool m_struck = false;                   ///< pinned, waiting for the strike
    StrongPtr<GoTempl> m_jointTempl;
    StrongPtr<GameObject> m_joint;
    float m_strikeDelay;  ///< "strikeDelay": mean seconds from the hit to the strike
    float m_strikeTimer = 0;
    float m_damage;  ///< the strike's damage, written by the lightning gun
    StrongPtr<GoTempl> m_lightningFxTempl;
    StrongPtr<GoTempl> m_hitSparkFxTempl;
    StrongPtr<GoTempl> m_fragmentTempl;

private:
    void strike();
    /// The object a strike that met `hit` falls on.
    static GameObject* findStrikeTarget(GameObject* hit);
    void showStrike(const Vec2& from, const Vec2& to);
    void breakUp();
    /// Says on "error" that the value is missing and sets it to 0.
    void reportMissing(const char* what, float& value);
};
using CoTemplCoLightningRod = CoTemplT<CoLightningRod>;
