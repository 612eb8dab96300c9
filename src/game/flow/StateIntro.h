#pragma once
/// `StateIntro` ("intro"): the level's opening. For now the camera fly-over
/// is not played: the state hands on to the pre-battle dialogue at once.

#include "flow/DirectorState.h"

class StateIntro : public DirectorState {
public:
    void enter(DirectorState* previous) override;
};
