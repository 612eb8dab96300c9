#pragma once
/// `StateEnemyBuild` ("enemyBuild"): the developer's enemy-ship editor, the
/// first state of a level opened for `g_editShipName`. Its enter stops the
/// physics, replaces the level's ship made from that template by a fresh one
/// in the same place, puts the ship builder on it with the "grab" tool, and
/// jumps the camera to it. A level without such a ship (or a name that is no
/// template) is logged on "error" and the level goes on as an ordinary build
/// phase ("build").

#include "flow/director/DirectorState.h"

class StateEnemyBuild : public DirectorState {
public:
    void enter(DirectorState* previous) override;
};
