#include "weapons/CoLobTargetable.h"

CoLobTargetable::MyDef::MyDef() {
    m_trackInEnv = true;  // the gun-trace AI finds its candidates in the environment's list
    property("priority", &CoLobTargetable::m_priority);
    property("disabled", &CoLobTargetable::m_disabled);
}
