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

std::string unwrittenValue(const PropertyDef& property, const TiXmlElement& value,
                           std::unique_ptr<PropertySlot>* read) {
    std::unique_ptr<PropertySlot> slot = property.makeSlot();
    NumberRefusals refusals;
    const bool good = property.readSlot(*slot, value);
    if (refusals.count() > 0)
        return formatString("line %d: %s holds a number that is not finite", value.Row(), property.m_name);
    if (!good) return formatString("line %d: %s is not %s", value.Row(), property.m_name, property.kindName());
    if (read) *read = std::move(slot);
    return std::string();
}

std::string noTemplFile(const TiXmlDocument& doc) {
    const TiXmlElement* root = doc.RootElement();
    if (!root) return "it has no root element";
    if (root->ValueStr() != "gos") return formatString("its root element is <%s>, not <gos>", root->ValueStr());
    for (const TiXmlElement* e = root->FirstChildElement(); e; e = e->NextSiblingElement()) {
        if (e->ValueStr() != "go") return formatString("line %d: <%s> is not a template", e->Row(), e->ValueStr());
    }
    return std::string();
}

namespace {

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

}  // namespace

std::string notTheGamesProgress(const TiXmlDocument& doc, const std::string& defaultTempl) {
    std::string why = noTemplFile(doc);
    if (!why.empty()) return why;
    for (const TiXmlElement* go = doc.RootElement()->FirstChildElement(); go; go = go->NextSiblingElement()) {
        const char* name = go->Attribute("name");
        const char* templs = go->Attribute("templs");
        const int attributes = 1 + (templs ? 1 : 0);
        int count = 0;
        for (const TiXmlAttribute* a = go->FirstAttribute(); a; a = a->Next()) ++count;
        if (!name || std::string(name) != "playerData" || (templs && defaultTempl != templs) || count != attributes)
            return formatString("line %d: the template is not the progress as the game writes it", go->Row());
        if (const TiXmlElement* nested = go->FirstChildElement("go"))
            return formatString("line %d: a template nested in the progress, which the game does not write",
                                nested->Row());
        why = unwrittenComponents(*go, PlayerFilePart::Progress, false);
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
