#pragma once
/// `CoLobTargetSource` (tag "lobTargetSource"): aims a gun that lobs its
/// shots under gravity. Every frame (priority 0.11) it solves the launch
/// angle that brings a shot at `m_shotSpeed` onto the ship's target, leading
/// the target's velocity relative to the gun, and writes it into the "joint"
/// child's target angle; it answers the gun's score-shot event with the
/// predicted arc, damage type "explosive", unless "overrideTargetScore" is
/// set. A target out of reach is aimed at the nearest height the shot can
/// reach. Where no arc exists to solve (no gravity, or the target straight
/// above or below the pivot) the gun aims straight at it, so no invalid
/// number reaches the joint. A gun without a "joint" child carrying a
/// "revoluteJoint" neither aims nor scores. Pixels, seconds, radians. Main
/// thread only.

#include "object/ComponentFamily.h"
#include "weapons/GunAimFrame.h"
#include "weapons/ScoreShotInfo.h"

#include <vector>

class CoBody;
class CoPlacement;

/// The lob solver's answer: launch angle and flight time.
struct LobSolution {
    float angle = 0.0f;       ///< radians from +x toward +y (down)
    float flightTime = 0.0f;  ///< seconds
};

class CoLobTargetSource : public ComponentT<CoLobTargetSource> {
public:
    static constexpr const char* className = "CoLobTargetSource";
    struct MyDef : ComponentDefT<CoLobTargetSource> {
        MyDef();
    };

    /// Pi as the aim arithmetic uses it: one float step below the nearest float.
    static constexpr float kPi = 3.1415925f;
    /// Time step of the sampled arc, in single precision (slightly above 0.2).
    static constexpr float kSampleStep = 0.2f;

    void start(int phase) override;
    /// Remembers the target and writes the joint's target angle.
    void update(float dt) override;
    void onKill() override;

    void onScoreShot(GameObject* target, ScoreShotInfo& info);
    /// The aim of the framed gun at `target` (offset by `offset`).
    static AimSolution computeAim(const GunAimFrame& frame, GameObject* target, const Vec2& offset);
    /// Launch angle and flight time toward the point d from the pivot, the
    /// target moving at u relative to the gun, at speed v under gravity g;
    /// exactly 15 passes of refinement from a 2 s guess.
    static LobSolution solveLob(const Vec2& d, const Vec2& u, float v, float g, bool high);
    /// Points of the arc from the pivot with launch velocity w over `flightTime`.
    static std::vector<Vec2> sampleLobPath(const Vec2& pivot, const Vec2& w, float g, float flightTime);
    bool buildFrame(GunAimFrame& frame) const;

    CoPlacement* m_placement = nullptr;  ///< sibling, wired at start
    CoBody* m_body = nullptr;            ///< sibling, wired at start

    float m_shotSpeed = 0.0f;            ///< launch speed; set by the weapon
    bool m_highAngle = false;            ///< "highAngle"
    Vec2 m_offset;                       ///< "offset": added to the aim position
    bool m_overrideTargetScore = false;  ///< "overrideTargetScore": answer no score-shot event
    GameObject* m_gunManager = nullptr;  ///< not owning
    StrongPtr<GameObject> m_lastTarget;  ///< the latest target the source aimed at
};
using CoTemplCoLobTargetSource = CoTemplT<CoLobTargetSource>;
