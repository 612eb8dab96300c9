/*
 * Builds up component definitions and finds them again by tag. A definition's constructor fills
 * its phases, properties and hooks and enters it in the registry; later an XML element's name
 * selects the definition that makes its template. The registry and the category bits are shared by
 * the whole process.
 */
#include "ComponentDef.h"

#include "core/EngError.h"
#include "core/FormatString.h"
#include "object/CoTempl.h"
#include "object/Component.h"
#include "object/PropertyCodec.h"
#include "object/PropertyDef.h"

#include <tinyxml.h>

#include <algorithm>
#include <cctype>

void InstallCoImpl::install(GameObject&, Component&) {}

// The mask is computed from "default" alone, so a definition that changes m_categories must set
// m_categoryMask too.
ComponentDef::ComponentDef()
    : m_categories{"default"},
      m_categoryMask(categoryBit("default")),
      m_parent(nullptr),
      m_startPhases{2},
      m_defaultPhases(true),
      m_trackInEnv(false) {}

ComponentDef::~ComponentDef() = default;

StrongPtr<Component> ComponentDef::createComponent() { return nullptr; }
StrongPtr<CoTempl> ComponentDef::createTemplate(const TiXmlElement*) { return nullptr; }

// With the default {2}, addPhase(0) leaves {0}, and a following addPhase(2) gives {0, 2}.
void ComponentDef::addPhase(int phase) {
    if (m_defaultPhases) {
        m_defaultPhases = false;
        m_startPhases.clear();
    }
    m_startPhases.push_back(phase);
}

bool ComponentDef::startsInPhase(int phase) const {
    return std::find(m_startPhases.begin(), m_startPhases.end(), phase) != m_startPhases.end();
}

void ComponentDef::addProperty(PropertyDef* property) {
    // Holds a reference from the start, so a rejected duplicate is released on return.
    StrongPtr<PropertyDef> held(property);
    if (m_properties.count(property->m_name)) {
        engError(formatString("Property %s declared twice in %s", property->m_name, m_tagName));
        return;
    }
    // The size before insertion is the index, so the first property gets 0 and indexes match
    // positions in m_propertyOrder.
    property->m_index = static_cast<int>(m_properties.size());
    m_properties[property->m_name] = held;
    m_propertyOrder.push_back(property);
}

void ComponentDef::runInstallHooks(GameObject& object, Component& newComponent) const {
    for (const auto& hook : m_installHooks) hook->install(object, newComponent);
}

std::string componentName(const std::string& className) {
    // "CoPlacement" becomes "placement"; a name of two characters or fewer gives an empty string,
    // hence the check before name[0].
    std::string name = className.size() > 2 ? className.substr(2) : std::string();
    if (!name.empty()) name[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[0])));
    return name;
}

std::map<std::string, StrongPtr<ComponentDef>>& defRegistry() {
    // Created on the first call, so definitions can register during static initialisation whatever
    // the order of source files.
    static std::map<std::string, StrongPtr<ComponentDef>> s;
    return s;
}

void registerDef(ComponentDef* def) { defRegistry()[def->m_tagName] = def; }

ComponentDef* findDef(const std::string& tagName) {
    auto& reg = defRegistry();
    auto it = reg.find(tagName);
    return it == reg.end() ? nullptr : it->second.get();
}

StrongPtr<CoTempl> createTemplateForElement(const TiXmlElement& element) {
    ComponentDef* def = findDef(element.ValueStr());
    if (!def) {
        logDataError(element, formatString("Unknown component %s; ignored", element.ValueStr()));
        return nullptr;
    }
    return def->createTemplate(&element);
}

uint32_t categoryBit(const std::string& name) {
    static std::map<std::string, uint32_t> bits;
    // 64 bits wide so that the shift past bit 31 is not lost: the 32nd name gets 0x80000000, then
    // next is 0x100000000 and the 33rd name gets 0.
    static uint64_t next = 1;
    auto it = bits.find(name);
    if (it != bits.end()) return it->second;
    uint32_t bit = next <= 0x80000000u ? static_cast<uint32_t>(next) : 0;
    next <<= 1;
    bits[name] = bit;
    return bit;
}
