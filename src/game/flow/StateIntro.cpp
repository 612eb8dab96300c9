#include "flow/StateIntro.h"

#include "flow/CoDirector.h"
#include "object/Env.h"
#include "physics/WoPhysical.h"

void StateIntro::enter(DirectorState* /*previous*/) {
    // The ships stand still from here through the build phase; the builder
    // switches the world on again when the battle intro removes it.
    WoPhysical::of(*m_env)->m_enabled = false;
    directorSetState(m_env, "talky");
}
