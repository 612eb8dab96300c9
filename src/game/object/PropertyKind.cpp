#include "object/PropertyKind.h"

#include "core/FormatString.h"
#include "core/Strings.h"
#include "object/ComponentDef.h"
#include "object/GoTempl.h"
#include "object/ObjectPath.h"
#include "object/TemplDir.h"

#include <tinyxml.h>

#include <algorithm>
#include <set>
#include <utility>

namespace {

// Deeper than any template the game's data nests or inherits.
const int kMaxKindWalkDepth = 64;

// What a template builds, as far as a kind asks: the component classes of
// its own object, and the first component anywhere that steers the game
// where the kind allows none.
class KindWalk {
public:
    KindWalk(const PropertyKind& kind, const TemplElementFinder& find) : m_kind(kind), m_find(find) {}

    // The object the template builds (`own`: the named template's own object
    // or one it inherits from) or a child of it.
    void walk(const TemplElement& templ, bool own, int depth) {
        if (!templ.element || depth > kMaxKindWalkDepth || !m_steering.empty()) return;
        const std::pair<const TiXmlElement*, bool> key(templ.element, own);
        if (!m_seen.insert(key).second) return;
        for (const TiXmlElement* child = templ.element->FirstChildElement(); child;
             child = child->NextSiblingElement()) {
            if (child->ValueStr() == "go") {
                walk(TemplElement{child, templ.dir}, false, depth + 1);
                continue;
            }
            const ComponentDef* def = findDef(child->ValueStr());
            if (!def) continue;  // an unknown tag makes no component
            if (def->m_steersTheGame && !(own && ownMaySteer(def->typeKey()))) {
                m_steering = def->m_tagName;
                return;
            }
            if (own) m_made.push_back(def->typeKey());
        }
        const char* parents = templ.element->Attribute("templs");
        for (const std::string& parent : splitAt(parents ? parents : "", ' ')) {
            if (!parent.empty()) walk(m_find(parent, templ.dir), own, depth + 1);
        }
    }

    bool makes(ComponentName name) const { return std::find(m_made.begin(), m_made.end(), name) != m_made.end(); }
    const std::string& steering() const { return m_steering; }

private:
    bool ownMaySteer(ComponentName name) const {
        for (ComponentName (*allowed)() : m_kind.m_ownMaySteer)
            if (allowed() == name) return true;
        return false;
    }

    const PropertyKind& m_kind;
    const TemplElementFinder& m_find;
    // A set: every template of a large saved ship is walked for the file's kind.
    std::set<std::pair<const TiXmlElement*, bool>> m_seen;
    std::vector<ComponentName> m_made;
    std::string m_steering;
};

}  // namespace

PropertyKind::PropertyKind(const char* what, std::vector<ComponentName (*)()> needs, std::vector<std::string> names)
    : m_what(what), m_needs(std::move(needs)), m_names(std::move(names)) {}

PropertyKind PropertyKind::oneOf(const char* what, std::vector<std::string> names) {
    return PropertyKind(what, {}, std::move(names));
}

const PropertyKind& PropertyKind::anyTemplate() {
    static const PropertyKind s = templMaking<>("a named template");
    return s;
}

TemplElement findTreeTemplElement(const std::string& path, TemplDir* from) {
    const ObjectPath parsed = ObjectPath::parse(path);
    if (!from || parsed.isEmpty() || parsed.m_name.empty()) return TemplElement();
    const ObjectPath::Step::Kind head = parsed.m_name[0].m_kind;
    if (head == ObjectPath::Step::Self || head == ObjectPath::Step::Parent) return TemplElement();
    TemplDir* dir = from->pathDir(parsed);
    GoTempl* templ = dir ? dir->resolveName(parsed.m_name, nullptr) : nullptr;
    if (!templ) return TemplElement();
    return TemplElement{templ->m_element, templ->m_dir};
}

std::string templKindFault(const PropertyKind& kind, const TemplElement& templ, const TemplElementFinder& find) {
    KindWalk walk(kind, find);
    walk.walk(templ, true, 0);
    if (!walk.steering().empty())
        return formatString("it makes a %s, which steers the game; %s never does", walk.steering(), kind.m_what);
    for (ComponentName (*need)() : kind.m_needs) {
        const ComponentName name = need();
        if (!walk.makes(name)) return formatString("it makes no %s: not %s", name.text(), kind.m_what);
    }
    return std::string();
}

std::string templKindFault(const PropertyKind& kind, const GoTempl& templ) {
    return templKindFault(kind, TemplElement{templ.m_element, templ.m_dir}, findTreeTemplElement);
}

std::string nameKindFault(const PropertyKind& kind, const std::string& value) {
    if (std::find(kind.m_names.begin(), kind.m_names.end(), value) != kind.m_names.end()) return std::string();
    return formatString("\"%s\" is not %s", value, kind.m_what);
}
