#pragma once
/// `StateIntro` ("intro"): the level's opening. It stops the physics world,
/// which stays off through the build phase, so the ships stand still while
/// they are edited. For now the camera fly-over is not played: the state
/// hands on to the pre-battle dialogue at once.

#include "flow/DirectorState.h"

class StateIntro : public DirectorState {
public:
    void enter(DirectorState* previous) override;
};
