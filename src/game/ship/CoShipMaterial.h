#pragma once
/// `CoShipMaterial` (tag "shipMaterial"): what a piece is made of, and how
/// strongly each damage type bites on it. The health asks it for the factor
/// of every hit while the piece is connected to its ship.
///
/// In XML the table is one "entry" per row, each with a "key" (the damage
/// type) and a "val" (the factor) child element:
///   <damageScale><entry><key>fire</key><val>0.25</val></entry></damageScale>

#include "object/ComponentFamily.h"

#include <map>
#include <string>
#include <vector>

class CoPiece;

/// Damage type to factor, ordered by plain byte comparison.
using DamageScaleMap = std::map<std::string, float>;

class CoShipMaterial : public ComponentT<CoShipMaterial> {
public:
    static constexpr const char* className = "CoShipMaterial";
    struct MyDef : ComponentDefT<CoShipMaterial> {
        MyDef();
    };

    /// The type's row, or 0.19 for a type the table lacks; plus 0.2 for any
    /// type but "ice" while the piece holds ice.
    float damageScale(const std::string& type) const;

    CoPiece* m_piece = nullptr;  ///< sibling "piece", wired at start; null when missing
    std::string m_name;          ///< one of `shipMaterialNameKind`'s names
    DamageScaleMap m_damageScale;
    float m_maxHpScale = 1.0f;  ///< stored only: hit points do not depend on it
};
using CoTemplCoShipMaterial = CoTemplT<CoShipMaterial>;

/// A material the game knows: its name, and the damage types it shrugs off,
/// which the builder's hints show on a piece of it.
struct KnownShipMaterial {
    const char* name;
    bool shrugsOffBallistic, shrugsOffFire, shrugsOffExplosive, shrugsOffCrush;
};

/// Every material the game knows, in the order the builder lists them: the
/// one list that both the kind of a material's name and the hints read.
const std::vector<KnownShipMaterial>& knownShipMaterials();
/// The known material named `name`, or null.
const KnownShipMaterial* findKnownShipMaterial(const std::string& name);

/// The kind of the material's "name" (`PropertyKind`): one of
/// `knownShipMaterials`' names.
const PropertyKind& shipMaterialNameKind();

/// Fills the map from the element's "entry" children, in document order; a
/// key already in the map keeps its first value. An entry without a "key" or
/// a "val" child is logged on channel "error" with its line and skipped.
void readXmlFloatMap(DamageScaleMap& map, const TiXmlElement& element);
/// Appends one "entry" per row, in key order, the factor written as the float codec writes it.
void writeXmlFloatMap(const DamageScaleMap& map, TiXmlElement& element);

template <>
struct PropertyCodec<DamageScaleMap> {
    static const char* kind() { return "\"entry\" elements of \"key\" and \"val\""; }
    static bool read(const TiXmlElement& e, DamageScaleMap& out) {
        out.clear();
        readXmlFloatMap(out, e);
        return true;
    }
    static void write(TiXmlElement& e, const DamageScaleMap& v) { writeXmlFloatMap(v, e); }
    static std::unique_ptr<TiXmlElement> schema() { return scalarSchema(); }
};
