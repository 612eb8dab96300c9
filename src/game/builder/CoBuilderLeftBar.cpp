#include "builder/CoBuilderLeftBar.h"

// The camera asks the environment whether a left bar is up.
CoBuilderLeftBar::MyDef::MyDef() { m_trackInEnv = true; }
