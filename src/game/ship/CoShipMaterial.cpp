#include "ship/CoShipMaterial.h"

#include "core/FormatString.h"
#include "core/Log.h"
#include "object/NumberList.h"
#include "object/NumberRefusals.h"
#include "object/PropertyCodec.h"
#include "ship/CoPiece.h"

#include <tinyxml.h>

#include <utility>

namespace {

// The factor of a type the table does not name.
const float kUnlistedFactor = 0.19f;
// Ice on a piece makes every other kind of damage bite harder.
const float kIceBonus = 0.2f;

}  // namespace

CoShipMaterial::MyDef::MyDef() {
    componentRef(&CoShipMaterial::m_piece);
    property("name", &CoShipMaterial::m_name, shipMaterialNameKind());
    property("damageScale", &CoShipMaterial::m_damageScale);
    property("maxHpScale", &CoShipMaterial::m_maxHpScale);
}

const std::vector<KnownShipMaterial>& knownShipMaterials() {
    static const std::vector<KnownShipMaterial> s = {
        {"normal", false, false, false, false}, {"wood", true, false, true, false}, {"bone", false, true, true, false},
        {"stone", true, true, false, false},    {"brass", true, false, true, true}, {"steel", true, true, false, true},
    };
    return s;
}

const KnownShipMaterial* findKnownShipMaterial(const std::string& name) {
    for (const KnownShipMaterial& material : knownShipMaterials())
        if (name == material.name) return &material;
    return nullptr;
}

const PropertyKind& shipMaterialNameKind() {
    static const PropertyKind s = [] {
        std::vector<std::string> names;
        for (const KnownShipMaterial& material : knownShipMaterials()) names.push_back(material.name);
        return PropertyKind::oneOf("a ship material", std::move(names));
    }();
    return s;
}

float CoShipMaterial::damageScale(const std::string& type) const {
    auto row = m_damageScale.find(type);
    float value = row != m_damageScale.end() ? row->second : kUnlistedFactor;
    if (type != "ice" && m_piece && m_piece->getFreezeLevel() > 0) value += kIceBonus;
    return value;
}

void readXmlFloatMap(DamageScaleMap& map, const TiXmlElement& element) {
    for (const TiXmlElement* entry = element.FirstChildElement("entry"); entry;
         entry = entry->NextSiblingElement("entry")) {
        const TiXmlElement* key = entry->FirstChildElement("key");
        const TiXmlElement* val = entry->FirstChildElement("val");
        if (!key || !val) {
            const TiXmlDocument* doc = entry->GetDocument();
            logLine("error", formatString("%s:%d: damage scale entry without %s, skipped",
                                          doc && !doc->ValueStr().empty() ? doc->Value() : "?", entry->Row(),
                                          key ? "\"val\"" : "\"key\"")
                                 .c_str());
            continue;
        }
        // A factor that is not finite would make every hit fatal (or harmless)
        // and reach the callers as NaN: the row is left out, so the type
        // keeps the factor of an unlisted one. No text or no number gives 0.
        NumberRefusals refusals;
        float factor = 0.0f;
        if (readDataFloat(elementText(*val), factor) == DataNumber::NonFinite) {
            logDataError(*val, formatString("damage scale \"%s\" of \"%s\" is not a finite number; the row is "
                                            "skipped",
                                            elementText(*val), elementText(*key)));
            continue;
        }
        map.emplace(elementText(*key), factor);
    }
}

void writeXmlFloatMap(const DamageScaleMap& map, TiXmlElement& element) { writeKeyValEntries(map, element); }
