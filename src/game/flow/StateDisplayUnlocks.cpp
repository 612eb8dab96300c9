/*
 * Passes straight on to the build phase when entered.
 */
#include "flow/StateDisplayUnlocks.h"

#include "flow/CoDirector.h"

void StateDisplayUnlocks::enter(DirectorState* /*previous*/) { directorSetState(m_env, "build"); }
