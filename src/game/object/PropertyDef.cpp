/*
 * Defaults for a property without a typed value: nothing is decoded, written or applied, yet
 * reading marks the slot as set and succeeds whatever the element holds.
 */
#include "PropertyDef.h"

#include <tinyxml.h>

std::unique_ptr<TiXmlElement> PropertyDef::schemaElement() const { return nullptr; }
std::unique_ptr<PropertySlot> PropertyDef::makeSlot() const { return std::make_unique<PropertySlot>(); }
bool PropertyDef::readSlot(PropertySlot& slot, const TiXmlElement&) const {
    slot.m_set = true;
    return true;
}
void PropertyDef::writeSlot(const PropertySlot&, TiXmlElement&) const {}
void PropertyDef::applySlot(const PropertySlot&, Component&) const {}
const char* PropertyDef::kindName() const { return "nothing"; }
