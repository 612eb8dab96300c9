#pragma once
/// `ShipSaveable`: what the ship needs of the builder's saveable marker, the
/// builder's component that implements it as a second base; the ship finds
/// it by this interface, not by the builder's tag. Pieces and welds listen to
/// its two events; a weld that loses its last partner in the build phase
/// leaves the ship through `removeFromShip`.

#include "object/Component.h"
#include "object/GameObject.h"
#include "object/GoEvent.h"

class ShipSaveable {
public:
    /// Raised after the object was written back into its template.
    StrongPtr<GoEventT<void()>> m_onSaving{new GoEventT<void()>};
    /// Raised first when the builder takes the object off the ship.
    StrongPtr<GoEventT<void()>> m_onRemoved{new GoEventT<void()>};

    /// Writes the object back into its template, then raises `m_onSaving`.
    virtual void saveToTemplate() = 0;
    /// Raises the removal event, takes the object's template out of its ship's
    /// template, kills the object and asks the ship to save.
    virtual void removeFromShip() = 0;

protected:
    ~ShipSaveable() = default;
};

/// The object's saveable marker, or null when it has none.
inline ShipSaveable* findShipSaveable(GameObject* object) {
    return object ? object->findComponentImplementing<ShipSaveable>() : nullptr;
}
