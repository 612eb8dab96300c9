#include "builder/CoBuildZone.h"

CoBuildZone::MyDef::MyDef() {}
