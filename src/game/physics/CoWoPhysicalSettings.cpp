/*
 * Gathers gravity and four collision masks from template properties and copies them into the
 * physics world of the owner's environment at start. The setters change only this component's
 * members, so a value has to be in place before `applyTo` runs to reach the world. Gravity carries
 * a flag saying it was given; the masks carry none.
 */
#include "physics/CoWoPhysicalSettings.h"

#include "core/Strings.h"
#include "object/Env.h"
#include "physics/WoPhysical.h"

#include <box2d/box2d.h>

#include <cmath>

CoWoPhysicalSettings::MyDef::MyDef() {
    property("gravity", &CoWoPhysicalSettings::setGravity);
    property("physicalBits", &CoWoPhysicalSettings::setPhysicalBits);
    property("filterGroupExcludeBits", &CoWoPhysicalSettings::setFilterGroupExcludeBits);
    property("filterGroupExcludeBits2", &CoWoPhysicalSettings::setFilterGroupExcludeBits2);
    property("filterGroupIncludeBits", &CoWoPhysicalSettings::setFilterGroupIncludeBits);
}

void CoWoPhysicalSettings::setGravity(const Vec2& gravity) {
    // Not-a-number gravity would poison every body in the world.
    if (!std::isfinite(gravity.x()) || !std::isfinite(gravity.y())) {
        engError(formatMessage("woPhysicalSettings: gravity (%f, %f) is not a number; ignored", double(gravity.x()),
                               double(gravity.y())));
        // Both members stay as they were: a valid gravity given earlier still applies.
        return;
    }
    m_gravity = gravity;
    m_gravitySet = true;
}

void CoWoPhysicalSettings::start(int) {
    Env* env = getOwner()->getEnv();
    if (!env) {
        engError("woPhysicalSettings on an object outside an environment: there is no world to set");
        return;
    }
    applyTo(*WoPhysical::of(*env));
}

void CoWoPhysicalSettings::applyTo(WoPhysical& world) const {
    if (m_gravitySet) world.setGravity(m_gravity);
    b2World* engine = world.getWorld();
    // The masks are written even when no property set them, so a default 0 replaces what the world
    // held.
    engine->SetPhysicalBits(m_physicalBits);
    engine->SetFilterGroupExcludeBits(m_filterGroupExcludeBits);
    engine->SetFilterGroupExcludeBits2(m_filterGroupExcludeBits2);
    engine->SetFilterGroupIncludeBits(m_filterGroupIncludeBits);
}
