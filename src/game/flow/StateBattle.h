#pragma once
/// `StateBattle` ("battle"): the fight. Its enter marks the battle begun (the
/// level logic, the AIs and the weapons start on it) and plays the sound
/// "battleStart" and the music "battle".

#include "flow/DirectorState.h"

class StateBattle : public DirectorState {
public:
    void enter(DirectorState* previous) override;
};
