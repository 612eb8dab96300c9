#pragma once
/// `StateDisplayUnlocks` ("displayUnlocks"): what the level newly makes
/// available. For now no message is shown: the state hands on to the build
/// phase at once.

#include "flow/DirectorState.h"

class StateDisplayUnlocks : public DirectorState {
public:
    void enter(DirectorState* previous) override;
};
