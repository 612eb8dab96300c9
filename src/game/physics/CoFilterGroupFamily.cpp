/*
 * Resolves an object's collision group by walking up its parent chain.
 */
#include "physics/CoFilterGroupFamily.h"

CoFilterGroupFamily::MyDef::MyDef() { property("filterGroup", &CoFilterGroupFamily::m_filterGroup); }

bool CoFilterGroupFamily::rootGroup(GameObject* object, int& group) {
    bool found = false;
    // No early exit: with 5 on a child and 7 on the root, 7 wins.
    for (GameObject* o = object; o; o = o->getParent()) {
        auto* family = o->find<CoFilterGroupFamily>();
        if (family) {
            group = family->m_filterGroup;
            found = true;
        }
    }
    return found;
}
