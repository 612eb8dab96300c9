#pragma once
/// `CoCannonShell` (tag "cannonShell"): the flight and hit of a projectile
/// that flies freely after launch. It remembers where it started, lays a grey
/// trail behind it, and each think (priority 2.0, after its ray-cast
/// collider's 0.1) reads the collider's two lists: the stepped list (what it
/// passed since the last think, enemies only) and the look-ahead list (what
/// lay ahead of it then, any team). A hit counts only from 120 units of the
/// launch point on and up to "maxRange"; the nearer of the two candidates
/// wins, the stepped one on a tie. On its first hit it plays "soundHit",
/// makes its impact effect, widens an "ice" blast by the piece's freeze
/// level, and deals `applyBlastDamage` at the hit point and dies; or, when a
/// sibling cleared `m_explode`, raises `m_hitEvent` once and stays for that
/// sibling to end. A shell beyond "maxRange" is put back on that circle and
/// dies. Distances in world units (pixels), from the launch point.
///
/// "radius", "maxDamage" and "maxRange" have no default: a shell started
/// without one of them is logged on "error" and removes itself at its first
/// think. Siblings: placement, body, raycastCollider. Main thread only.

#include "core/Matrix.h"
#include "object/ComponentFamily.h"
#include "object/GoTempl.h"

#include <string>

class CoBody;
class CoPlacement;
class CoRaycastCollider;

class CoCannonShell : public ComponentT<CoCannonShell> {
public:
    static constexpr const char* className = "CoCannonShell";
    struct MyDef : ComponentDefT<CoCannonShell> {
        MyDef();
    };

    /// Hits nearer than this to the launch point are passed over: the shell
    /// never hits what stands at its own muzzle.
    static constexpr float kDeadZone = 120.0f;

    CoCannonShell();
    ~CoCannonShell() override;

    /// Takes the launch point, lays the trail and thinks from now on.
    void start(int phase) override;
    /// The range check, then the first valid hit.
    void update(float dt) override;
    /// Lets go of the shooter.
    void onKill() override;

    void setEffectTempl(GoTempl* templ) { m_effectTempl = templ; }
    void setTrailTempl(GoTempl* templ) { m_trailTempl = templ; }
    const Vec2& launchPoint() const { return m_launchPoint; }
    bool isDone() const { return m_done; }

    CoPlacement* m_placement = nullptr;              ///< sibling, wired at start
    CoBody* m_body = nullptr;                        ///< sibling, wired at start
    CoRaycastCollider* m_raycastCollider = nullptr;  ///< sibling, wired at start: the hits

    // Properties, in the order of the definition's table. The three without a
    // default start as not-a-number until a template or the weapon sets them.
    float m_radius;                        ///< blast radius; widened by ice on a hit
    float m_maxDamage;                     ///< damage to each health in the blast
    std::string m_damageType;              ///< passed to the healths; "ice" also widens
    float m_maxRange;                      ///< farthest hit from the launch point
    StrongPtr<GoTempl> m_effectTempl;      ///< impact effect at the hit point; optional
    StrongPtr<GoTempl> m_trailTempl;       ///< trail laid from the launch point; optional
    std::string m_soundHit = "bulletHit";  ///< sound event of a hit

    StrongPtr<GameObject> m_shooter;  ///< the gun that fired it, written by the weapon; kept only
    bool m_explode = true;            ///< false: a hit raises m_hitEvent instead of the blast
    /// Raised once, with the object hit and the hit point, when `m_explode` is false.
    StrongPtr<GoEventT<void(GameObject*, Vec2)>> m_hitEvent;

private:
    /// An instance of the template at the point, unrotated, with no parent,
    /// in the shell's directory; not started. Null when it could not be made.
    StrongPtr<GameObject> makeAt(GoTempl* templ, const Vec2& point);
    void layTrail();
    /// Reports a missing distance or damage and stops the shell; false then.
    bool checkProperties();

    Vec2 m_launchPoint;
    bool m_done = false;
    bool m_malformed = false;  // started without radius, maxDamage or maxRange
};
using CoTemplCoCannonShell = CoTemplT<CoCannonShell>;
