#include "builder/CoBuilderNonoverlap.h"

CoBuilderNonoverlap::MyDef::MyDef() {}
