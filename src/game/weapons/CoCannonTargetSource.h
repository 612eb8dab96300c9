#pragma once
/// `CoCannonTargetSource` (tag "cannonTargetSource"): points a gun's "joint"
/// child straight at its ship's target every frame (priority 0.12) and
/// answers the gun's score-shot event with a straight "ballistic" line of
/// `m_range` pixels from the joint's pivot. The aim point lies 15 pixels below
/// the target's aim spot; the scored line runs to the aim spot itself. A gun
/// without a "joint" child carrying a "revoluteJoint" neither aims nor
/// scores; without a target the joint keeps its angle. The weapon beside it
/// sets `m_range` in its start. Main thread only.

#include "object/ComponentFamily.h"
#include "object/KeptChild.h"
#include "weapons/GunAimFrame.h"
#include "weapons/ScoreShotInfo.h"

#include <array>

class CoBody;
class CoPlacement;

class CoCannonTargetSource : public ComponentT<CoCannonTargetSource> {
public:
    static constexpr const char* className = "CoCannonTargetSource";
    struct MyDef : ComponentDefT<CoCannonTargetSource> {
        MyDef();
    };

    /// Finds the ship's gun manager, answers the gun's score-shot event, thinks.
    void start(int phase) override;
    /// Writes the joint's target angle toward the ship's target.
    void update(float dt) override;

    /// Appends the scored hits of a straight shot at `target`.
    void onScoreShot(GameObject* target, ScoreShotInfo& info);
    /// The aim of the framed gun at `target`: joint angle and direction.
    static AimSolution computeAim(const GunAimFrame& frame, GameObject* target);
    /// The frame of this source's gun; false when it has no usable joint.
    bool buildFrame(GunAimFrame& frame);

private:
    // What an update of a gun whose aim stands reads comes first, right
    // after the component's own fields, in as few cache lines as it can:
    // the guns of a ship update one after another, and at that pace every
    // line touched is a miss. What a fresh aim reads follows.

    // The parts last found and what they were found in (weak: another object
    // made at a freed one's address is not it) at which component store
    // counts. Held only while the search found them.
    bool m_partsHeld = false;
    // Whether `m_aimAngle` was read from the kept parts' placements and the
    // aimed-at one, each vouching for its transform with the store count
    // noted below; the parts being found again drops it. Never holds while
    // one did not vouch.
    bool m_stampHeld = false;
    float m_aimAngle = 0.0f;  // the latest worked-out angle
    uint32_t m_partsFoundAt[2] = {0, 0};
    GunAimParts m_keptParts;
    WeakPtr<GameObject> m_partsFoundIn[2];
    uint64_t m_stampedStores[3] = {0, 0, 0};  // the gun's, its joint child's, the aimed-at object's
    WeakPtr<CoPlacement> m_stampedAim;        // the aimed-at placement (weak, as above)
    GameObject* m_gunManager = nullptr;       // object of the ship's gun manager; not owning
    // The gun's "joint" child and the target's "aimSpot" child, asked for at
    // every step and found by name only when children were named since.
    KeptChild m_jointChild{aimJointName()};
    KeptChild m_aimSpot{aimSpotName()};

public:
    CoPlacement* m_placement = nullptr;  ///< sibling, wired at start
    CoBody* m_body = nullptr;            ///< sibling, wired at start
    float m_range = 0.0f;                ///< length of the scored line; set by the weapon

private:
    /// What a joint angle rests on: the aim spot, the joint's pivot and the
    /// gun transform's 2x2 block (its mirroring and rotation).
    using AimInputs = std::array<float, 8>;
    /// The joint angle that points the framed gun at `aim`.
    static float jointAngleToward(const GunAimFrame& frame, const Vec2& aim);
    /// `jointAngleToward`, given again without working it out when its inputs
    /// are bit for bit those of the previous update: in most steps of a
    /// battle neither the gun nor its target has moved.
    float rememberedJointAngle(const GunAimFrame& frame, const Vec2& aim);
    /// Whether the latest worked-out angle was read from these placements
    /// (the gun's, its joint child's, the aimed-at object's), each vouching
    /// for its transform with the store count it had then: the angle then
    /// stands without a transform read. In most steps of a battle no store
    /// reached any of them. The parts must be the kept ones.
    bool aimStampHolds(const GunAimParts& parts, const CoPlacement* aim) const;
    /// Keeps the placements the angle was just read from and their counts.
    void stampAim(const GunAimParts& parts, CoPlacement* aim);
    /// `findGunAimParts`, given again without a look-up while the gun and
    /// the joint child are the objects they were found in and neither has
    /// stored a component since (`GameObject::componentStoreCount`); the
    /// joint child's death is read each time, as the search reads it.
    bool keptGunAimParts(GameObject* gun, GameObject* jointChild, GunAimParts& parts);

    AimInputs m_aimInputs{};  // those of the latest worked-out angle, `m_aimAngle`
    bool m_aimKnown = false;  // no angle worked out yet
};
using CoTemplCoCannonTargetSource = CoTemplT<CoCannonTargetSource>;
