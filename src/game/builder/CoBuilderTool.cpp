/*
 * Defines a component definition that registers no properties of its own.
 */
#include "builder/CoBuilderTool.h"

CoBuilderTool::MyDef::MyDef() = default;
