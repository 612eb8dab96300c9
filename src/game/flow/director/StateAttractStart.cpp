#include "flow/director/StateAttractStart.h"

#include "engine/InputButtonHandler.h"
#include "engine/InputFocusGroup.h"
#include "flow/campaign/CoGame.h"
#include "flow/campaign/GameFrame.h"
#include "flow/director/CoDirector.h"

void StateAttractStart::enter(DirectorState* /*previous*/) {
    CoDirector* director = findDirector(m_env);
    if (!director) return;
    // Any key, button or pointer move ends the show, as the press of "buildSelect" does.
    director->leaveAttractOnInput();
    Env* env = m_env;
    // Its group (or, with none, the global map) keeps it; it dies with the director's object.
    StrongPtr<InputButtonHandler> handler(new InputButtonHandler(
        "buildSelect", topFocusGroup(), director->getOwner(), [env](bool) { onAttractSelect(env); }, true));
}

void StateAttractStart::update(float /*dt*/) { directorSetState(m_env, "battleIntro"); }

void onAttractSelect(Env* env) {
    CoGame* game = env ? findCoGame(*env) : nullptr;
    if (!game) return;
    game->m_attractIndex = 0;
    game->m_attract = false;
    game->showStartScreen();
}
