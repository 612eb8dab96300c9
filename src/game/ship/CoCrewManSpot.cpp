/*
 * Exposes the sit animation and crew type as template properties.
 */
#include "ship/CoCrewManSpot.h"

CoCrewManSpot::MyDef::MyDef() {
    property("sitAnim", &CoCrewManSpot::m_sitAnim);
    property("crewType", &CoCrewManSpot::m_crewType);
}
