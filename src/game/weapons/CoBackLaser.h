#pragma once
/// `CoBackLaser` (tag "backLaser"): the weapon of a beam gun piece. On the
/// gun's fire event it holds the gun and, every frame of the shot, casts a ray
/// from the barrel's "fireSpot" along its x axis for "maxRange" units. The
/// beam passes through its own team and objects with neither a health nor a
/// force-shield shell; the first other hit is its target. A "lineTempl"
/// object (tileLineBetween, renderLayer) shows the beam, "/templs/vfx/dumbFire"
/// burns at the hit point and "laserFireLoop" sounds while the beam is on.
/// Once one target has been lit for more than "warmupTime" it takes "fire"
/// damage every 0.5 s of environment time; a shield spends the tick and takes
/// nothing. A frame without a target turns the beam off but keeps the shot;
/// after "maxOnTime" seconds of beam time the gun resumes. A piece shot loose
/// ends the shot for good. A laser without its line template, or one whose
/// template lacks those components, says so once on "error" and never fires.
/// A barrel or fire spot without a placement keeps the beam off, and a hit
/// effect without one is not shown; each is said once on "error".
/// Seconds and world units. Main thread only.

#include "object/ComponentFamily.h"
#include "object/GoTempl.h"

#include <string>
#include <vector>

class CoGun;
class SoundPlay;

class CoBackLaser : public ComponentT<CoBackLaser> {
public:
    static constexpr const char* className = "CoBackLaser";
    struct MyDef : ComponentDefT<CoBackLaser> {
        MyDef();
    };

    /// Seconds of environment time between two damage ticks.
    static constexpr float kTickTime = 0.5f;

    void start(int phase) override;
    void update(float dt) override;
    void onKill() override;
    /// The gun's fire handler: holds the gun and begins a shot.
    void onFire();

    void setLineTempl(GoTempl* templ) { m_lineTempl = templ; }
    void setFireEffectTempl(GoTempl* templ) { m_fireEffectTempl = templ; }

    CoGun* m_gun = nullptr;  ///< sibling, wired at start
    StrongPtr<GoTempl> m_lineTempl;
    StrongPtr<GoTempl> m_fireEffectTempl;  ///< stored only: the hit point always burns with "dumbFire"
    float m_maxRange = 1.0f;
    float m_maxOnTime = 4.0f;
    float m_warmupTime = 0.5f;
    float m_nextDamageTime = 0;
    float m_damagePerTick = 0;
    float m_onTime = 0;
    float m_targetTime = 0;
    int m_team = 0;
    StrongPtr<GameObject> m_target;
    StrongPtr<GameObject> m_line;
    StrongPtr<GameObject> m_fireEffect;
    StrongPtr<SoundPlay> m_loopSound;
    bool m_firing = false;

private:
    void stopEffects();
    void stopBeam();
    /// The object the hit stops at, or null when the beam passes it.
    GameObject* beamTargetOf(GameObject* hit) const;
    void runBeam(const Vec2& start, const Vec2& hit);
    /// True when the line template can show the beam; says once why not.
    bool lineUsable();
    /// Logs "back laser on <template> <what>" on "error" unless `said` is set; sets it.
    void sayOnce(bool& said, const std::string& what);

    bool m_lineChecked = false;
    bool m_lineOk = false;
    bool m_saidLine = false;
    bool m_saidMuzzle = false;
    bool m_saidEffect = false;  // also: no hit effect is made any more
};
using CoTemplCoBackLaser = CoTemplT<CoBackLaser>;
