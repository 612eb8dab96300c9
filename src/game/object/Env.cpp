#include "object/Env.h"

#include "render/WoGraphical.h"

Env::Env() = default;
Env::~Env() = default;

WoGraphical* Env::getLayer(const std::string& name) {
    StrongPtr<WoGraphical>& layer = m_layers[name];
    if (!layer) layer = new WoGraphical(this);
    return layer.get();
}

// No thinkers or bodies exist yet.
void Env::think(float) {}
void Env::stepPhysics(float) {}
