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
