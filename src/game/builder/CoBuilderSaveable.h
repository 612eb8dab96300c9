#pragma once
/// `CoBuilderSaveable` (tag "builderSaveable"): marks an object the builder
/// placed on a ship, which it writes back into the ship's template and may
/// take off again. Pieces and welds listen to its two events (`ShipSaveable`).
/// Writing back puts the object's place relative to its ship and its render
/// layer into its template; the ship's save then writes the file. Main thread only.

#include "object/ComponentFamily.h"
#include "ship/contracts/ShipSaveable.h"

class CoPiece;
class CoPlacement;
class CoRenderLayer;

class CoBuilderSaveable : public ComponentT<CoBuilderSaveable>, public ShipSaveable {
public:
    static constexpr const char* className = "CoBuilderSaveable";
    struct MyDef : ComponentDefT<CoBuilderSaveable> {
        MyDef();
    };

    /// Makes the object's template follow the tree (`GameObject::refreshTempl`),
    /// then stores there, each marked to be written: with a placement, the
    /// "childOffset" that puts the object back where it is under its nearest
    /// ship (under nothing without one); with a render layer, its "layer".
    /// Raises `m_onSaving` last, whatever was written.
    void saveToTemplate() override;
    /// Raises `m_onRemoved`, takes the object's template out of its parent
    /// template, kills the object and asks its ship to save.
    void removeFromShip() override;

    CoPlacement* m_placement = nullptr;      ///< sibling, wired at start; may be missing
    CoPiece* m_piece = nullptr;              ///< sibling, wired at start; may be missing
    CoRenderLayer* m_renderLayer = nullptr;  ///< sibling, wired at start; may be missing
};
using CoTemplCoBuilderSaveable = CoTemplT<CoBuilderSaveable>;
