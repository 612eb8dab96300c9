/*
 * Fills in negative team numbers by climbing the object tree.
 */
#include "ship/CoTeamOwned.h"

CoTeamOwned::MyDef::MyDef() { property("teamId", &CoTeamOwned::m_teamId); }

void CoTeamOwned::start(int /*phase*/) {
    // Begins at the parent: from the owner, the search would stop at this negative number.
    if (m_teamId < 0) m_teamId = findTeamId(getOwner()->getParent());
}

int findTeamId(GameObject* object) {
    for (GameObject* o = object; o; o = o->getParent()) {
        if (auto* owner = o->find<CoTeamOwned>()) return owner->m_teamId;
    }
    return -1;
}
