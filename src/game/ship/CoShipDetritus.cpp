/*
 * Registers a late thinker whose first call kills the object that carries the component.
 */
#include "ship/CoShipDetritus.h"

#include "object/CoTransformAttach.h"

CoShipDetritus::MyDef::MyDef() { componentRef(&CoShipDetritus::m_transformAttach); }

void CoShipDetritus::start(int /*phase*/) { addThinker(200.0f); }

void CoShipDetritus::update(float /*dt*/) { getOwner()->kill(); }
