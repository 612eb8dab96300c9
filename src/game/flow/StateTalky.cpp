/*
 * Passes on to "displayUnlocks" when entered, unless it is the post-battle form.
 */
#include "flow/StateTalky.h"

#include "flow/CoDirector.h"

void StateTalky::enter(DirectorState* /*previous*/) {
    if (!m_postBattle) directorSetState(m_env, "displayUnlocks");
}
