#include "builder/tools/CoBuilderTool.h"

CoBuilderTool::MyDef::MyDef() = default;
