#pragma once
/// `CoBuilderSaveable` (tag "builderSaveable"): marks an object the builder
/// placed on a ship, which it writes back into the ship's template and may
/// take off again. Pieces and welds listen to its two events (`ShipSaveable`).
/// For now it writes back the object's transform; the builder's tools add the rest.

#include "object/ComponentFamily.h"
#include "ship/ShipSaveable.h"

class CoBuilderSaveable : public ComponentT<CoBuilderSaveable>, public ShipSaveable {
public:
    static constexpr const char* className = "CoBuilderSaveable";
    struct MyDef : ComponentDefT<CoBuilderSaveable> {
        MyDef();
    };

    /// Stores the object's placement transform in its template, then raises `m_onSaving`.
    void saveToTemplate() override;
    /// Raises `m_onRemoved`, takes the object's template out of its parent
    /// template, kills the object and asks its ship to save.
    void removeFromShip() override;
};
using CoTemplCoBuilderSaveable = CoTemplT<CoBuilderSaveable>;
