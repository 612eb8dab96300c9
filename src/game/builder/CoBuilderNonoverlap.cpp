#include "builder/CoBuilderNonoverlap.h"

#include "physics/CoBody.h"

CoBuilderNonoverlap::MyDef::MyDef() {}

void CoBuilderNonoverlap::start(int) {
    // Checked: a "body" that is no `CoBody` (a stand-in) has nothing to park.
    if (auto* body = dynamic_cast<CoBody*>(getOwner()->findComponent(CoBody::typeName()))) body->markBuilderArea();
}
