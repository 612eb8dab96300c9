#include "flow/campaign/SaveFileCheck.h"

#include "core/FormatString.h"
#include "core/Strings.h"
#include "fs/FileSystem.h"
#include "object/ComponentDef.h"
#include "object/NumberRefusals.h"
#include "object/PlayerFileWrites.h"
#include "object/PropertyDef.h"

#include <tinyxml.h>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

const TiXmlElement* topTemplate(const TiXmlDocument& doc, const std::string& name) {
    const TiXmlElement* root = doc.RootElement();
    for (const TiXmlElement* go = root ? root->FirstChildElement("go") : nullptr; go;
         go = go->NextSiblingElement("go")) {
        const char* own = go->Attribute("name");
        if (own && name == own) return go;
    }
    return nullptr;
}

namespace {

bool sameAttributes(const TiXmlElement& a, const TiXmlElement& b) {
    const TiXmlAttribute* x = a.FirstAttribute();
    const TiXmlAttribute* y = b.FirstAttribute();
    for (; x && y; x = x->Next(), y = y->Next()) {
        if (x->NameTStr() != y->NameTStr() || x->ValueStr() != y->ValueStr()) return false;
    }
    return !x && !y;
}

// The next child of `node` from `from` on that is an element or a text, the
// nodes that make a template what it is (comments and the like are not read).
const TiXmlNode* nextRead(const TiXmlNode* from) {
    while (from && !from->ToElement() && !from->ToText()) from = from->NextSibling();
    return from;
}

// Whether the elements hold the same: name, attributes, texts and elements, in order.
bool sameElement(const TiXmlElement& a, const TiXmlElement& b) {
    if (a.ValueStr() != b.ValueStr() || !sameAttributes(a, b)) return false;
    const TiXmlNode* x = nextRead(a.FirstChild());
    const TiXmlNode* y = nextRead(b.FirstChild());
    for (; x && y; x = nextRead(x->NextSibling()), y = nextRead(y->NextSibling())) {
        if (x->ToText() || y->ToText()) {
            if (!x->ToText() || !y->ToText() || x->ValueStr() != y->ValueStr()) return false;
        } else if (!sameElement(*x->ToElement(), *y->ToElement())) {
            return false;
        }
    }
    return !x && !y;
}

// Why the value the element holds is not one the game writes for the
// property: one its reader refuses, or one holding a number that is not finite.
std::string unwrittenValue(const PropertyDef& property, const TiXmlElement& value) {
    std::unique_ptr<PropertySlot> slot = property.makeSlot();
    NumberRefusals refusals;
    const bool good = property.readSlot(*slot, value);
    if (refusals.count() > 0)
        return formatString("line %d: %s holds a number that is not finite", value.Row(), property.m_name);
    if (!good) return formatString("line %d: %s is not %s", value.Row(), property.m_name, property.kindName());
    return std::string();
}

// Why the element of a property the game writes is not as it writes it:
// the property is there twice (`seen` holds those met before), or, with
// `values`, its value is not one the game writes.
std::string unwrittenProperty(const ComponentDef& def, const TiXmlElement& value, std::vector<std::string>& seen,
                              bool values) {
    const std::string& name = value.ValueStr();
    if (std::count(seen.begin(), seen.end(), name))
        return formatString("line %d: <%s> of <%s> is written twice", value.Row(), name, def.m_tagName);
    seen.push_back(name);
    const auto property = def.m_properties.find(name);
    if (property == def.m_properties.end())
        return formatString("line %d: <%s> has no %s", value.Row(), def.m_tagName, name);
    return values ? unwrittenValue(*property->second, value) : std::string();
}

// Why a component element of a template of the part is not one the game
// writes there, "" when it is: a component or a property it does not write
// there, one twice, or (with `values`) a value it would not write.
std::string unwrittenComponent(const TiXmlElement& component, PlayerFilePart part, bool values) {
    const std::string& tag = component.ValueStr();
    const ComponentDef* def = findDef(tag);
    if (!def || !playerFileHolds(part, tag) || component.FirstAttribute())
        return formatString("line %d: <%s> is not written there by the game", component.Row(), tag);
    std::vector<std::string> seen;
    for (const TiXmlElement* value = component.FirstChildElement(); value; value = value->NextSiblingElement()) {
        if (!playerFileHolds(part, tag, value->ValueStr()))
            return formatString("line %d: <%s> of <%s> is not written there by the game", value->Row(),
                                value->ValueStr(), tag);
        std::string why = unwrittenProperty(*def, *value, seen, values);
        if (!why.empty()) return why;
    }
    return std::string();
}

// Why the template's components are not of the part, "" when they are: one
// of them is not, or one is there twice. `go` elements are left to the caller.
std::string unwrittenComponents(const TiXmlElement& templ, PlayerFilePart part, bool values) {
    std::vector<std::string> tags;
    for (const TiXmlElement* e = templ.FirstChildElement(); e; e = e->NextSiblingElement()) {
        if (e->ValueStr() == "go") continue;
        if (std::count(tags.begin(), tags.end(), e->ValueStr()))
            return formatString("line %d: <%s> is written twice", e->Row(), e->ValueStr());
        tags.push_back(e->ValueStr());
        std::string why = unwrittenComponent(*e, part, values);
        if (!why.empty()) return why;
    }
    return std::string();
}

// Why the element is not a template the builder or the seed places on a ship.
std::string unplacedChild(const TiXmlElement& child, const ShipSeed& seed) {
    const char* name = child.Attribute("name");
    const char* templs = child.Attribute("templs");
    if (!name || !templs || child.FirstAttribute()->Next()->Next())
        return formatString("line %d: a template of the ship holds attributes the game does not write", child.Row());
    if (!seed.m_placed.count(templs))
        return formatString("line %d: the template %s names %s, which the game does not place on a ship", child.Row(),
                            name, templs);
    if (const TiXmlElement* nested = child.FirstChildElement("go"))
        return formatString("line %d: a template nested in %s, which the game does not write", nested->Row(), name);
    return unwrittenComponents(child, PlayerFilePart::ShipPart, true);
}

// Why a component of a ship's own template is not as the seed's `seeded` holds
// it (absent there: null), but for the properties the game writes into it.
std::string unseededComponent(const TiXmlElement& component, const TiXmlElement* seeded) {
    if (!seeded) return formatString("line %d: <%s> is not one its level seeds", component.Row(), component.ValueStr());
    if (sameElement(component, *seeded)) return std::string();
    const std::string& tag = component.ValueStr();
    // What is not written must stay as seeded; what is written is checked as a written value is.
    const auto unwritten = [&tag](const TiXmlElement& e) {
        return !playerFileHolds(PlayerFilePart::ShipRoot, tag, e.ValueStr());
    };
    const auto next = [&unwritten](const TiXmlElement* e) {
        while (e && !unwritten(*e)) e = e->NextSiblingElement();
        return e;
    };
    const TiXmlElement* x = next(component.FirstChildElement());
    const TiXmlElement* y = next(seeded->FirstChildElement());
    for (; x && y; x = next(x->NextSiblingElement()), y = next(y->NextSiblingElement())) {
        if (!sameElement(*x, *y)) break;
    }
    if (x || y || !sameAttributes(component, *seeded))
        return formatString("line %d: <%s> is not as its level seeds it", (x ? x : &component)->Row(), tag);
    const ComponentDef* def = findDef(tag);
    std::vector<std::string> seen;
    for (const TiXmlElement* value = component.FirstChildElement(); def && value; value = value->NextSiblingElement()) {
        if (unwritten(*value)) continue;
        std::string why = unwrittenProperty(*def, *value, seen, true);
        if (!why.empty()) return why;
    }
    return std::string();
}

// Why a top-level template of a ship's file is not the seed's `seeded` as the game writes it.
std::string unseededTemplate(const TiXmlElement& go, const TiXmlElement& seeded, const ShipSeed& seed) {
    const char* name = go.Attribute("name");
    if (!sameAttributes(go, seeded))
        return formatString("line %d: the template %s is not as its level seeds it", go.Row(), name);
    std::vector<std::string> tags;
    for (const TiXmlElement* e = go.FirstChildElement(); e; e = e->NextSiblingElement()) {
        std::string why;
        if (e->ValueStr() == "go") {
            why = unplacedChild(*e, seed);
        } else if (std::count(tags.begin(), tags.end(), e->ValueStr())) {
            why = formatString("line %d: <%s> is written twice", e->Row(), e->ValueStr());
        } else {
            tags.push_back(e->ValueStr());
            why = unseededComponent(*e, seeded.FirstChildElement(e->ValueStr()));
        }
        if (!why.empty()) return why;
    }
    for (const TiXmlElement* e = seeded.FirstChildElement(); e; e = e->NextSiblingElement()) {
        if (e->ValueStr() != "go" && !std::count(tags.begin(), tags.end(), e->ValueStr()))
            return formatString("line %d: the template %s lacks the <%s> its level seeds", go.Row(), name,
                                e->ValueStr());
    }
    return std::string();
}

// Why the document is no template file: no root, another root, or an element
// beside the "go" elements of its root.
std::string noTemplFile(const TiXmlDocument& doc) {
    const TiXmlElement* root = doc.RootElement();
    if (!root) return "it has no root element";
    if (root->ValueStr() != "gos") return formatString("its root element is <%s>, not <gos>", root->ValueStr());
    for (const TiXmlElement* e = root->FirstChildElement(); e; e = e->NextSiblingElement()) {
        if (e->ValueStr() != "go") return formatString("line %d: <%s> is not a template", e->Row(), e->ValueStr());
    }
    return std::string();
}

}  // namespace

ShipSeed readShipSeed(const std::string& folder, std::set<std::string> placed) {
    ShipSeed seed;
    seed.m_placed = std::move(placed);
    for (const std::string& name : fs::filesIn(folder)) {
        auto doc = std::make_unique<TiXmlDocument>();
        if (!fs::loadXml(*doc, folder + name) || !doc->RootElement()) continue;
        for (const TiXmlElement* go = doc->RootElement()->FirstChildElement("go"); go;
             go = go->NextSiblingElement("go")) {
            for (const TiXmlElement* child = go->FirstChildElement("go"); child;
                 child = child->NextSiblingElement("go")) {
                if (const char* templs = child->Attribute("templs")) seed.m_placed.insert(templs);
            }
        }
        seed.m_files[name] = std::move(doc);
    }
    return seed;
}

std::string notTheGamesShipFile(const std::string& name, const TiXmlDocument& doc, const ShipSeed& seed) {
    std::string why = noTemplFile(doc);
    if (!why.empty()) return why;
    const auto seedFile = seed.m_files.find(name);
    for (const TiXmlElement* go = doc.RootElement()->FirstChildElement(); go; go = go->NextSiblingElement()) {
        const char* own = go->Attribute("name");
        const TiXmlElement* seeded =
            own && seedFile != seed.m_files.end() ? topTemplate(*seedFile->second, own) : nullptr;
        if (!seeded)
            return formatString("line %d: the template %s is not one its level seeds", go->Row(),
                                own ? own : "without a name");
        why = unseededTemplate(*go, *seeded, seed);
        if (!why.empty()) return why;
    }
    return std::string();
}

bool treeWalkReaches(const std::string& root, const std::string& folder) {
    if (folder.rfind(root, 0) != 0) return true;  // not below the tree: not the walk's to say
    const std::vector<std::string> steps = splitAt(folder.substr(root.size()), '/');
    size_t reached = 0;
    std::function<fs::WalkInfo(size_t)> along = [&](size_t depth) {
        return fs::WalkInfo([](const std::string&) {},
                            [&, depth](const std::string& name) -> fs::WalkInfo {
                                if (depth >= steps.size() || name != steps[depth]) return fs::WalkInfo(true);
                                reached = std::max(reached, depth + 1);
                                return along(depth + 1);
                            });
    };
    fs::walk(root, along(0));
    return reached == steps.size();
}
