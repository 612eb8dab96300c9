#include "flow/CoDirector.h"

CoDirector::MyDef::MyDef() { m_trackInEnv = true; }
