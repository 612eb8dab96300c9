#include "builder/CoBuildZone.h"

// The overlap test finds the zones through the environment's list of them.
CoBuildZone::MyDef::MyDef() { m_trackInEnv = true; }
