#pragma once
/// `StateTalky` ("talky"): the level's dialogue scene, in its pre-battle form
/// (after the intro) or its post-battle form (after the first win). For now
/// no dialogue is played: the pre-battle form hands on to the unlock messages
/// at once; the post-battle form stays current, as it does while the game
/// switches the level.

#include "flow/DirectorState.h"

class StateTalky : public DirectorState {
public:
    explicit StateTalky(bool postBattle) : m_postBattle(postBattle) {}

    void enter(DirectorState* previous) override;

    bool m_postBattle;  ///< the post-battle form
};
