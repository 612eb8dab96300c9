#pragma once
/// `StateBattleIntro` ("battleIntro"): the second between the build phase
/// and the fight. Its enter locks the camera's pan and zoom until the state
/// ends; outside an attract battle it removes the ship builder, puts up the
/// battle HUD in "/activeLevel" (its "buttonStopBattle" reloads the level
/// into the build phase, its "buttonFastForward" holds fast-forward while
/// down), records the player's resources and hands the HUD to the level
/// logic, which removes it at the killing blow. It sets the level's clock
/// back to 0 (the battle's end is measured on it) and marks the battle
/// intro begun; the level's last build zone slides away until the state
/// ends, which kills it. Every update frames the battle (`battleCamera`).
/// After 1.0 s of summed update steps the state asks for "battle".

#include "core/RefCounted.h"
#include "flow/director/DirectorState.h"

class GameObject;

class StateBattleIntro : public DirectorState {
public:
    /// Seconds from the enter to the battle.
    static constexpr float kDuration = 1.0f;
    /// How fast the build zone slides away (+y, down the screen), units per second.
    static constexpr float kSlideSpeed = 10000.0f;
    static constexpr const char* kHudTempl = "/templs/ui/gameHud/hud";
    static constexpr const char* kHudDir = "/activeLevel";

    void enter(DirectorState* previous) override;
    void exit(DirectorState* next) override;
    void update(float dt) override;

    StrongPtr<GameObject> m_camera;    ///< the camera object
    float m_timer = kDuration;         ///< seconds left before the battle
    WeakPtr<GameObject> m_buildZone;   ///< the level's last build zone; null without one
    float m_slideSpeed = kSlideSpeed;  ///< the build zone's speed
};

/// The HUD's stop button: the player's last level again, straight into its
/// build phase.
void onStopBattleClicked(Env* env);
/// The fast-forward button: the frame loop runs five sub-steps per frame
/// while the object lives (null clears it).
void setFastForwardHolder(GameObject* object);
