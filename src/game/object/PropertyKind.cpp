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

// A template as the walk reads it: its "go" element and the directory its
// relative paths start from; a null element when there is none.
struct TemplElement {
    const TiXmlElement* element = nullptr;
    TemplDir* dir = nullptr;
};

// The template a path names from directory `from` (from the root for a path
// starting with "/"); none for a path that starts at "self" or "parent".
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

// What a template builds, as far as a kind asks: the component classes of
// its own object, and the first component anywhere that steers the game.
class KindWalk {
public:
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
            if (def->m_steersTheGame) {
                m_steering = def->m_tagName;
                return;
            }
            if (own) m_made.push_back(def->typeKey());
        }
        const char* parents = templ.element->Attribute("templs");
        for (const std::string& parent : splitAt(parents ? parents : "", ' ')) {
            if (!parent.empty()) walk(findTreeTemplElement(parent, templ.dir), own, depth + 1);
        }
    }

    bool makes(ComponentName name) const { return std::find(m_made.begin(), m_made.end(), name) != m_made.end(); }
    const std::string& steering() const { return m_steering; }

private:
    // A set: a template met again along another parent or child is not walked twice.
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

std::string templKindFault(const PropertyKind& kind, const GoTempl& templ) {
    KindWalk walk;
    walk.walk(TemplElement{templ.m_element, templ.m_dir}, true, 0);
    if (!walk.steering().empty())
        return formatString("it makes a %s, which steers the game; %s never does", walk.steering(), kind.m_what);
    for (ComponentName (*need)() : kind.m_needs) {
        const ComponentName name = need();
        if (!walk.makes(name)) return formatString("it makes no %s: not %s", name.text(), kind.m_what);
    }
    return std::string();
}

std::string nameKindFault(const PropertyKind& kind, const std::string& value) {
    if (std::find(kind.m_names.begin(), kind.m_names.end(), value) != kind.m_names.end()) return std::string();
    return formatString("\"%s\" is not %s", value, kind.m_what);
}
