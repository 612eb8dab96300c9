#include "flow/StateIntro.h"

#include "flow/CoDirector.h"

void StateIntro::enter(DirectorState* /*previous*/) { directorSetState(m_env, "talky"); }
