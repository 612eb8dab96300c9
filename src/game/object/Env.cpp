#include "object/Env.h"

#include "physics/WoPhysical.h"
#include "render/WoGraphical.h"

Env::Env() : m_physical(new WoPhysical) {}

Env::~Env() {
    // Bodies and joints go with the world, before the objects that point at them.
    m_physical->destroyWorld();
}

WoGraphical* Env::getLayer(const std::string& name) {
    StrongPtr<WoGraphical>& layer = m_layers[name];
    if (!layer) layer = new WoGraphical(this);
    return layer.get();
}

// No thinkers exist yet.
void Env::think(float) {}

void Env::stepPhysics(float dt) { m_physical->step(dt); }
