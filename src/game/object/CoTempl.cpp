/*
 * Fills one slot per property of a component class from XML, copies the set slots into components
 * and writes them back. Slots are reached by property index, so a property's index must equal its
 * position in the definition's table, the order in which the constructor makes them. `instantiate`
 * works from a cached list of set slots that holds only while the edit count stands still, so code
 * that changes a set flag after construction must raise that count.
 */
#include "CoTempl.h"

#include "core/EngError.h"
#include "core/FormatString.h"
#include "object/Component.h"
#include "object/GoTempl.h"
#include "object/NumberRefusals.h"
#include "object/PropertyCodec.h"

#include <tinyxml.h>

CoTempl::CoTempl() = default;

CoTempl::CoTempl(ComponentDef* def, const TiXmlElement* element) : m_def(def) {
    const auto& props = def->propertiesInOrder();
    m_slots.reserve(props.size());
    for (PropertyDef* p : props) m_slots.push_back(p->makeSlot());
    if (!element) return;

    m_loadedFromXml = 1;
    for (PropertyDef* p : props) {
        const TiXmlElement* child = element->FirstChildElement(p->m_name);
        if (!child) continue;
        // Data errors never stop the game: a malformed value falls back (0,
        // false, empty) and still counts as set; a value holding a number that
        // is not finite is dropped, so the component keeps its default.
        NumberRefusals refusals;
        const bool good = p->readSlot(*m_slots[p->m_index], *child);
        if (refusals.count() > 0) {
            // A fresh slot drops whatever the read left behind, the set flag included. Replacing
            // the slot object is possible only here, before `setProperties` has stored pointers to
            // slots.
            m_slots[p->m_index] = p->makeSlot();
            logDataError(*child, formatString("Property %s of %s holds a number that is not finite (\"%s\"); it "
                                              "keeps its default",
                                              p->m_name, def->m_tagName, elementContent(*child)));
        } else if (!good) {
            logDataError(*child,
                         formatString("Bad value \"%s\" for property %s of %s: expected %s; read as its fallback",
                                      elementContent(*child), p->m_name, def->m_tagName, p->kindName()));
        }
    }
    // A second child of a known name is neither read nor reported: the loop above takes the first,
    // and this one looks only for unknown names.
    for (const TiXmlElement* c = element->FirstChildElement(); c; c = c->NextSiblingElement()) {
        if (!def->m_properties.count(c->ValueStr())) {
            logDataError(*c, formatString("Unknown property %s of %s; ignored", c->ValueStr(), def->m_tagName));
        }
    }
}

CoTempl::~CoTempl() = default;

PropertySlot* CoTempl::slot(const std::string& name) const {
    if (!m_def) return nullptr;
    auto it = m_def->m_properties.find(name);
    if (it == m_def->m_properties.end()) return nullptr;
    return m_slots[it->second->m_index].get();
}

void CoTempl::writeXml(TiXmlElement& element) const {
    if (!m_def) return;
    for (PropertyDef* p : m_def->propertiesInOrder()) {
        TiXmlElement* child = element.FirstChildElement(p->m_name);
        const PropertySlot& s = *m_slots[p->m_index];
        if (!s.m_set || !p->writable()) {
            if (child) element.RemoveChild(child);
            continue;
        }
        if (!child) child = element.LinkEndChild(new TiXmlElement(p->m_name))->ToElement();
        // Empties the element first, so that the new value replaces the old content instead of
        // joining it.
        child->Clear();
        p->writeSlot(s, *child);
    }
}

bool CoTempl::hasProperty(const std::string& name) const {
    if (hasOwnProperty(name)) return true;
    if (!m_goTempl || !m_def) return false;
    // The chain is already complete (parents of parents included), so each
    // member's own flags answer for it.
    std::vector<CoTempl*> inherited;
    m_goTempl->findCoTempls(m_def->m_tagName, inherited);
    for (const CoTempl* t : inherited) {
        if (t->hasOwnProperty(name)) return true;
    }
    return false;
}

bool CoTempl::hasOwnProperty(const std::string& name) const {
    const PropertySlot* s = slot(name);
    return s && s->m_set;
}

StrongPtr<Component> CoTempl::instantiate(Component* existing) {
    if (!m_def) return nullptr;
    StrongPtr<Component> c = existing ? StrongPtr<Component>(existing) : m_def->createComponent();
    if (!c) return nullptr;
    // A component of another class is reported and handed back untouched, not as null, so a
    // non-null result does not prove that the values were applied.
    if (c->getDef() != m_def) {
        engError(
            formatString("Template of %s cannot fill a component of %s", m_def->m_tagName, c->getDef()->m_tagName));
        return c;
    }
    // A setter may edit this template (or build from it, listing it anew):
    // from that edit on, the rest of the table is applied as the slots say now.
    const uint64_t edits = m_edits;
    const std::vector<SetProperty>& listed = setProperties();
    size_t next = 0;  // the table position after the last property applied
    for (size_t i = 0; i < listed.size() && m_edits == edits; ++i) {
        const SetProperty& p = listed[i];
        // Noted before the setter runs, because an edit inside it may rebuild the list and leave
        // `p` dangling. If properties 0 and 2 are set and the setter of 0 sets 1 and unsets 2,
        // `next` is 1 and the loop below applies 1 and skips 2.
        next = p.index + 1;
        p.def->applySlot(*p.slot, *c);
    }
    if (m_edits != edits) {
        const std::vector<PropertyDef*>& order = m_def->propertiesInOrder();
        // Reads the flags live, so edits made by these setters count too, but only for later
        // positions; a property already passed is not applied again.
        for (size_t i = next; i < order.size(); ++i) {
            const PropertySlot& s = *m_slots[order[i]->m_index];
            if (s.m_set) order[i]->applySlot(s, *c);
        }
    }
    return c;
}

// Needs a definition, which `instantiate` checks first. `m_listedAt` starts at a value `m_edits`
// does not have, so the first call builds the list.
const std::vector<CoTempl::SetProperty>& CoTempl::setProperties() {
    if (m_listedAt == m_edits) return m_setProperties;
    m_setProperties.clear();
    for (PropertyDef* p : m_def->propertiesInOrder()) {
        const PropertySlot* slot = m_slots[p->m_index].get();
        if (slot->m_set) m_setProperties.push_back(SetProperty{p, slot, static_cast<size_t>(p->m_index)});
    }
    m_listedAt = m_edits;
    return m_setProperties;
}

// The value stays in the slot; only the flag falls. `m_changed` tells the XML side and `m_edits`
// outdates the cached list, so both must be updated.
void CoTempl::unset(const std::string& name) {
    PropertySlot* s = slot(name);
    if (!s || !s->m_set) return;
    s->m_set = false;
    m_changed = true;
    ++m_edits;
}
