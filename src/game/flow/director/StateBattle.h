#pragma once
/// `StateBattle` ("battle"): the fight. Its enter marks the battle begun (the
/// level logic, the AIs and the weapons start on it) and plays the sound
/// "battleStart" and the music "battle"; every update keeps both ships in the
/// frame (`battleCamera`).

#include "flow/director/DirectorState.h"

class GameObject;

class StateBattle : public DirectorState {
public:
    void enter(DirectorState* previous) override;
    void update(float dt) override;

    GameObject* m_camera = nullptr;  ///< the camera object (not owning; it lives as long as the level)
};

/// Eases the camera (`CoCamera::moveTo`, mode 2) onto the player's ship (the
/// last team-0 ship) and the ship its gun manager aims at, while that target
/// lives: their boxes' union grown by `kBattleMargin` on every side and then
/// widened or heightened about its centre to the "default" viewport's aspect.
/// Without a player ship, or with an empty box, the camera stays.
void battleCamera(Env* env, GameObject* camera);
constexpr float kBattleMargin = 500.0f;
