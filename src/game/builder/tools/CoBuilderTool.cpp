/*
 * Sets the single flag that this component type's definition carries.
 */
#include "builder/tools/CoBuilderTool.h"

CoBuilderTool::MyDef::MyDef() { m_steersTheGame = true; }
