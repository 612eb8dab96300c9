/*
 * Lets a concrete world override only the hooks it needs.
 */
#include "object/contracts/EnvWorld.h"

EnvWorld::~EnvWorld() = default;
void EnvWorld::step(float) {}
void EnvWorld::tearDown() {}
void EnvWorld::clear() {}
Vec2 EnvWorld::viewCentre() const { return Vec2(0, 0); }
