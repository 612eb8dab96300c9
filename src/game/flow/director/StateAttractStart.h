#pragma once
/// `StateAttractStart` ("attractStart"): the first state of an attract
/// battle. Its enter binds "buildSelect" in the top focus group, owned by the
/// director's object, so that a press at any time of the attract battle
/// leaves for the start screen (`onAttractSelect`), and has the director
/// leave the same way at any other input (`CoDirector::leaveAttractOnInput`:
/// a key, a mouse button, a pointer move); its first update asks for
/// "battleIntro", so the fight begins in the first frame.

#include "flow/director/DirectorState.h"

class StateAttractStart : public DirectorState {
public:
    void enter(DirectorState* previous) override;
    void update(float dt) override;
};

/// The player pressed "buildSelect" in an attract battle: the game leaves the
/// attract sequence (index 0, attract off) and asks for the start screen.
void onAttractSelect(Env* env);
