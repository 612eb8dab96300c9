#pragma once
/// `StateBattleIntro` ("battleIntro"): the second between the build phase
/// and the fight. Its enter removes the ship builder (not in an attract
/// battle, which has none), sets the level's clock back to 0 (the battle's
/// end is measured on it) and marks the battle intro begun; the level's last
/// build zone slides away until the state ends, which kills it. After 1.0 s
/// of summed update steps the state asks for "battle".

#include "core/RefCounted.h"
#include "flow/DirectorState.h"

class GameObject;

class StateBattleIntro : public DirectorState {
public:
    /// Seconds from the enter to the battle.
    static constexpr float kDuration = 1.0f;
    /// How fast the build zone slides away (+y, down the screen), units per second.
    static constexpr float kSlideSpeed = 10000.0f;

    void enter(DirectorState* previous) override;
    void exit(DirectorState* next) override;
    void update(float dt) override;

    float m_timer = kDuration;         ///< seconds left before the battle
    WeakPtr<GameObject> m_buildZone;   ///< the level's last build zone; null without one
    float m_slideSpeed = kSlideSpeed;  ///< the build zone's speed
};
