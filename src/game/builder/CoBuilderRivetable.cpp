#include "builder/CoBuilderRivetable.h"

#include "physics/CoBody.h"

CoBuilderRivetable::MyDef::MyDef() {}

void CoBuilderRivetable::start(int) {
    // Checked: a "body" that is no `CoBody` (a stand-in) has nothing to park.
    if (auto* body = dynamic_cast<CoBody*>(getOwner()->findComponent(CoBody::typeName()))) body->markBuilderArea();
}
