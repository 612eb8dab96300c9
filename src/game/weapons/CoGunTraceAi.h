#pragma once
/// `CoGunTraceAi` (tag "gunTraceAi", on a ship object beside its
/// `CoGunManager`): chooses the one target that every gun of the ship aims
/// and fires at. From the first battle think on (priority 1.0, after the aim
/// of the target sources, before the manager and the guns) it asks every gun
/// of the ship to score a shot at every candidate, candidate by candidate,
/// at most max(1, candidates x guns / 20) scorings per think. When a
/// candidate has been scored by every gun it simulates how long the ship
/// needs to destroy it when each gun keeps firing at the first thing its
/// shot hits and moves on to the next thing on its path when that breaks
/// (`killTime`). After each full pass the candidates are sorted, fastest
/// first, and at least 2 s after the latest choice or change the first live
/// one still connected to its ship becomes the manager's target; the
/// manager's target-needed event makes that choice at once.
///
/// Candidates are the environment's lob targetables of other teams that are
/// guns or victory pieces, collected once when the battle starts, as are the
/// ship's guns; dead ones drop out when a pass reaches them. The AI holds
/// both strongly, so a destroyed gun is never read through a dangling
/// pointer, and lets go of them when its ship dies. A candidate that no gun
/// can destroy scores FLT_MAX, even while a gun still damages it. Seconds of
/// the environment clock. Sibling: gunManager. Main thread only.

#include "object/ComponentFamily.h"
#include "weapons/ScoreShotInfo.h"

#include <cfloat>
#include <vector>

class CoGunManager;

class CoGunTraceAi : public ComponentT<CoGunTraceAi> {
public:
    static constexpr const char* className = "CoGunTraceAi";
    struct MyDef : ComponentDefT<CoGunTraceAi> {
        MyDef();
    };

    /// A candidate target and its latest simulated time to destroy it.
    struct TargetInfo : RefCounted {
        float score = FLT_MAX;  ///< seconds; FLT_MAX when the guns never destroy it
        StrongPtr<GameObject> target;
    };
    /// A gun of the ship and the hits of its latest scored shot.
    struct GunInfo : RefCounted {
        ScoreShotInfo info;
        StrongPtr<GameObject> gunObject;
    };

    /// Scorings a think may make: 20 candidate-gun pairs, and at least one.
    static int scoringBudget(size_t candidates, size_t guns);
    /// Simulated seconds until the guns, each with the hits of its shot at
    /// `target`, destroy it; FLT_MAX when they never do. Hit points are the
    /// objects' current ones (99999 without a health), a hit's rate is the
    /// hit points it takes per second.
    static float killTime(const std::vector<StrongPtr<GunInfo>>& guns, GameObject* target);

    /// Listens for the manager's target-needed event and thinks from now on.
    void start(int phase) override;
    /// Collects once when the battle starts, then scores its slice of the pass.
    void update(float dt) override;
    /// Lets go of the candidates and the guns.
    void onKill() override;

    /// The first live candidate, in the current order, that has no piece or
    /// one still connected, becomes the manager's target; none: nothing changes.
    void chooseTarget();

    CoGunManager* m_gunManager = nullptr;  ///< sibling, wired at start

    std::vector<StrongPtr<TargetInfo>> m_targets;  ///< candidates, sorted by score after every pass
    std::vector<StrongPtr<GunInfo>> m_guns;        ///< the ship's guns
    bool m_started = false;                        ///< the battle has begun and the lists are collected
    unsigned m_targetIndex = 0;                    ///< the candidate being scored
    unsigned m_gunIndex = 0;                       ///< the next gun to score it
    float m_lastChoiceTime = 0.0f;                 ///< environment time of the latest change or timed choice
    float m_retargetPeriod = 2.0f;                 ///< seconds between timed choices

private:
    void collectTargets();
    /// The score of the candidate at `m_targetIndex`, from the guns' hits.
    void traceTargets();
    /// One scoring step of the pass.
    void scoreStep();
};
using CoTemplCoGunTraceAi = CoTemplT<CoGunTraceAi>;
