#include "flow/StateIntro.h"

#include "flow/CoDirector.h"
#include "flow/GameFrame.h"
#include "object/Env.h"
#include "physics/WoPhysical.h"

void StateIntro::enter(DirectorState* /*previous*/) {
    // The ships stand still from here through the build phase; the builder
    // switches the world on again when the battle intro removes it.
    WoPhysical::of(*m_env)->m_enabled = false;
    if (g_skipIntro) {
        g_skipIntro = false;
        directorSetState(m_env, "build");
        return;
    }
    directorSetState(m_env, "talky");
}
