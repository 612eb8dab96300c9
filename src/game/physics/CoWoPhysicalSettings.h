#pragma once
/// `CoWoPhysicalSettings`: a level's physics world settings. When it starts it
/// writes gravity and the four collision masks into the physics world of its
/// object's environment; later changes of its properties do not reach the world.
///
/// Until some settings have started, every mask of a world is 0, so every
/// contact is non-solid: bodies that meet are reported but pass through.

#include "object/ComponentFamily.h"
#include "physics/BitCollection.h"

class WoPhysical;

class CoWoPhysicalSettings : public ComponentT<CoWoPhysicalSettings> {
public:
    static constexpr const char* className = "CoWoPhysicalSettings";
    struct MyDef : ComponentDefT<CoWoPhysicalSettings> {
        MyDef();
    };

    void start(int phase) override;

    /// Writes the settings into the world: gravity (only when a template set
    /// it; otherwise the world keeps its own) and the four masks.
    void applyTo(WoPhysical& world) const;

    /// A gravity that is not a finite number is reported and ignored.
    void setGravity(const Vec2& gravity);
    void setPhysicalBits(const CollisionBits::TemplValue& v) { m_physicalBits = v.apply(m_physicalBits); }
    void setFilterGroupExcludeBits(const CollisionBits::TemplValue& v) {
        m_filterGroupExcludeBits = v.apply(m_filterGroupExcludeBits);
    }
    void setFilterGroupExcludeBits2(const CollisionBits::TemplValue& v) {
        m_filterGroupExcludeBits2 = v.apply(m_filterGroupExcludeBits2);
    }
    void setFilterGroupIncludeBits(const CollisionBits::TemplValue& v) {
        m_filterGroupIncludeBits = v.apply(m_filterGroupIncludeBits);
    }

    Vec2 m_gravity;                          ///< pixels per second squared, y down
    bool m_gravitySet = false;               ///< whether a template gave `m_gravity`
    unsigned m_physicalBits = 0;             ///< categories that make a contact solid
    unsigned m_filterGroupExcludeBits = 0;   ///< taken out of the test of fixtures in one first group
    unsigned m_filterGroupExcludeBits2 = 0;  ///< the same for the second group
    unsigned m_filterGroupIncludeBits = 0;   ///< stored in the world; no rule reads it
};
using CoTemplCoWoPhysicalSettings = CoTemplT<CoWoPhysicalSettings>;
