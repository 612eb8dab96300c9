#include "builder/CoBuilderRivetable.h"

CoBuilderRivetable::MyDef::MyDef() {}
