#include "weapons/CoGun.h"

CoGun::MyDef::MyDef() { m_trackInEnv = true; }
