#include "ship/CoShipMaterial.h"

#include "core/FormatString.h"
#include "core/Log.h"
#include "ship/CoPiece.h"

#include <tinyxml.h>

#include <cstdlib>

namespace {

// The factor of a type the table does not name.
const float kUnlistedFactor = 0.19f;
// Ice on a piece makes every other kind of damage bite harder.
const float kIceBonus = 0.2f;

}  // namespace

CoShipMaterial::MyDef::MyDef() {
    componentRef(&CoShipMaterial::m_piece);
    property("name", &CoShipMaterial::m_name);
    property("damageScale", &CoShipMaterial::m_damageScale);
    property("maxHpScale", &CoShipMaterial::m_maxHpScale);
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
        map.emplace(elementText(*key), float(std::atof(elementText(*val))));
    }
}

void writeXmlFloatMap(const DamageScaleMap& map, TiXmlElement& element) { writeKeyValEntries(map, element); }
