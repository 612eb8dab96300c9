#include "flow/campaign/SaveFileCheck.h"

#include "core/FormatString.h"
#include "core/Strings.h"
#include "flow/campaign/CoPlayerData.h"
#include "fs/FileSystem.h"
#include "object/ComponentDef.h"
#include "object/ObjectPath.h"
#include "object/PropertyCodec.h"
#include "object/PropertyDef.h"
#include "object/PropertyKind.h"
#include "object/TemplDir.h"

#include <tinyxml.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

// Whether the template path names a template the instantiation will find.
bool resolves(const std::string& text, TemplDir& tree, TemplDir* own, const OwnTemplNames& ownNames) {
    const ObjectPath path = ObjectPath::parse(text);
    if (path.isEmpty()) return true;  // names nothing, so nothing is missing
    if (path.m_name.empty()) return false;
    const ObjectPath::Step& head = path.m_name[0];
    if (head.m_kind == ObjectPath::Step::Self || head.m_kind == ObjectPath::Step::Parent) return true;
    TemplDir* start = path.m_fromRoot ? tree.m_root : own;
    if (!start) return true;
    TemplDir* dir = start->pathDir(path);
    if (!dir) return false;
    if (dir == own) return ownNames.count(head.m_text) > 0;
    return dir->resolveName(path.m_name, nullptr) != nullptr;
}

// The element of the template a path names, for the kind check: those of
// the file's own folder from the documents being checked (never read through
// the tree before they pass), the rest from the tree.
TemplElement findCheckedTemplElement(const std::string& text, TemplDir* from, TemplDir& tree, TemplDir* own,
                                     const OwnTemplNames& ownNames) {
    const ObjectPath path = ObjectPath::parse(text);
    if (path.isEmpty() || path.m_name.empty()) return TemplElement();
    const ObjectPath::Step& head = path.m_name[0];
    if (head.m_kind == ObjectPath::Step::Self || head.m_kind == ObjectPath::Step::Parent) return TemplElement();
    TemplDir* start = path.m_fromRoot ? tree.m_root : from;
    TemplDir* dir = start ? start->pathDir(path) : nullptr;
    if (!dir) return TemplElement();
    if (dir != own) return findTreeTemplElement(text, from);
    auto found = ownNames.find(head.m_text);
    const TiXmlElement* element = found == ownNames.end() ? nullptr : found->second;
    for (size_t i = 1; element && i < path.m_name.size(); ++i) {
        const TiXmlElement* child = element->FirstChildElement("go");
        while (child && (!child->Attribute("name") || path.m_name[i].m_text != child->Attribute("name")))
            child = child->NextSiblingElement("go");
        element = child;
    }
    return TemplElement{element, own};
}

TemplElementFinder checkedTemplFinder(TemplDir& tree, TemplDir* own, const OwnTemplNames& ownNames) {
    return [&tree, own, &ownNames](const std::string& path, TemplDir* from) {
        return findCheckedTemplElement(path, from, tree, own, ownNames);
    };
}

// Why the value of the property does not name what its kind asks, "" when
// it does: a template must make what its user needs and nothing that steers
// the game, a name must be one of its kind's.
std::string wrongKind(const PropertyDef& property, const std::string& text, TemplDir& tree, TemplDir* own,
                      const OwnTemplNames& ownNames) {
    if (!property.namesTemplate()) return property.m_kind ? nameKindFault(*property.m_kind, text) : std::string();
    const TemplElementFinder find = checkedTemplFinder(tree, own, ownNames);
    const TemplElement named = find(text, own);
    if (!named.element) return std::string();  // depends on the object being built
    return templKindFault(property.m_kind ? *property.m_kind : PropertyKind::anyTemplate(), named, find);
}

// The first value of a component element that cannot be used, read as the
// component template reads it: a template path (a property whose value names
// a template, such as a weld's "jointTempl") that does not resolve, or a
// value not of its property's kind (`PropertyKind`); "" when all can.
std::string unusableProperty(const TiXmlElement& component, TemplDir& tree, TemplDir* own,
                             const OwnTemplNames& ownNames) {
    const ComponentDef* def = findDef(component.ValueStr());
    if (!def) return std::string();  // an unknown tag makes no component
    for (const PropertyDef* property : def->propertiesInOrder()) {
        if (!property->namesTemplate() && !property->m_kind) continue;
        const TiXmlElement* value = component.FirstChildElement(property->m_name);
        if (!value) continue;
        const std::string text = elementText(*value);
        if (property->namesTemplate() && !resolves(text, tree, own, ownNames))
            return formatString("line %d names the template %s, which is not there", value->Row(), text);
        const std::string why = wrongKind(*property, text, tree, own, ownNames);
        if (!why.empty()) return formatString("line %d: %s %s: %s", value->Row(), property->m_name, text, why);
    }
    return std::string();
}

// Why the file's template is not of the file's kind, "" when it is. A
// template of the file names its line; one nested in it is checked before
// it, so the line is that of the innermost template that builds what the
// file's kind refuses (a nested one that makes what the kind allows only
// on its own object is refused by its outer template's walk).
std::string wrongFileKind(const TiXmlElement& go, const PropertyKind& fileKind, TemplDir& tree, TemplDir* own,
                          const OwnTemplNames& ownNames) {
    const std::string why = templKindFault(fileKind, TemplElement{&go, own}, checkedTemplFinder(tree, own, ownNames));
    if (why.empty()) return why;
    const char* name = go.Attribute("name");
    return formatString("line %d: the template %s: %s", go.Row(), name ? name : "without a name", why);
}

// The first reason a "go" element below `element`, at any depth, cannot be
// used: a parent that is not there, a property value that cannot be used, a
// template not of the file's kind.
std::string unusableTemplate(const TiXmlElement& element, const PropertyKind& fileKind, TemplDir& tree, TemplDir* own,
                             const OwnTemplNames& ownNames) {
    for (const TiXmlElement* go = element.FirstChildElement("go"); go; go = go->NextSiblingElement("go")) {
        const char* parents = go->Attribute("templs");
        for (const std::string& parent : splitAt(parents ? parents : "", ' ')) {
            if (!resolves(parent, tree, own, ownNames))
                return formatString("line %d names the template %s, which is not there", go->Row(), parent);
        }
        for (const TiXmlElement* child = go->FirstChildElement(); child; child = child->NextSiblingElement()) {
            if (child->ValueStr() == "go") continue;
            std::string inProperty = unusableProperty(*child, tree, own, ownNames);
            if (!inProperty.empty()) return inProperty;
        }
        std::string inner = unusableTemplate(*go, fileKind, tree, own, ownNames);
        if (!inner.empty()) return inner;
        std::string built = wrongFileKind(*go, fileKind, tree, own, ownNames);
        if (!built.empty()) return built;
    }
    return std::string();
}

}  // namespace

void collectTemplNames(const TiXmlDocument& doc, OwnTemplNames& names) {
    const TiXmlElement* root = doc.RootElement();
    if (!root) return;
    for (const TiXmlElement* go = root->FirstChildElement("go"); go; go = go->NextSiblingElement("go")) {
        if (const char* name = go->Attribute("name")) names[name] = go;
    }
}

const PropertyKind& savedShipFileKind() {
    static const PropertyKind s = PropertyKind::templMaking<>("a saved ship");
    return s;
}

const PropertyKind& progressFileKind() {
    // The game writes one template, "playerData", deriving from the default
    // progress template; the player data is all that it steers.
    static const PropertyKind s =
        PropertyKind::anyTemplate().allowingOwn<CoPlayerData>("the player's progress, but for its player data,");
    return s;
}

std::string unusableTemplFile(const TiXmlDocument& doc, const PropertyKind& fileKind, TemplDir& tree, TemplDir* own,
                              const OwnTemplNames& ownNames) {
    const TiXmlElement* root = doc.RootElement();
    if (!root) return "it has no root element";
    if (root->ValueStr() != "gos") return formatString("its root element is <%s>, not <gos>", root->ValueStr());
    return unusableTemplate(*root, fileKind, tree, own, ownNames);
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
