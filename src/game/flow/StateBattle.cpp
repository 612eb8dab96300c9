/*
 * Marks the battle started on the director, if there is one, then starts its sound and music.
 */
#include "flow/StateBattle.h"

#include "engine/Sound.h"
#include "flow/CoDirector.h"

void StateBattle::enter(DirectorState* /*previous*/) {
    if (CoDirector* director = findDirector(m_env)) director->m_battleStarted = true;
    playSound("battleStart");
    playMusic("battle");
}
