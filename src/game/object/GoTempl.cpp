#include "object/GoTempl.h"

#include "core/EngError.h"
#include "core/FormatString.h"
#include "core/Log.h"
#include "core/Strings.h"
#include "fs/FileSystem.h"
#include "object/CoTempl.h"
#include "object/Component.h"
#include "object/ComponentDef.h"
#include "object/Env.h"
#include "object/EnvDir.h"
#include "object/GameObject.h"
#include "object/Services.h"
#include "object/TemplDir.h"
#include "object/TemplNotFoundException.h"

#include <tinyxml.h>

#include <algorithm>

namespace {

int g_nextSerial = 0;

// The instantiations in progress, innermost last: the directory each builds
// in and the object it builds. Paths in component templates resolve against the tops.
std::vector<EnvDir*> g_dirStack;
std::vector<GameObject*> g_objectStack;
// Which template is being applied onto which object, for every instantiation
// in progress: the same pair twice means a parent cycle.
std::vector<std::pair<const GoTempl*, const GameObject*>> g_applying;
// Entries of g_applying below this one belong to builds whose objects are
// starting: what a start hook builds (a spawner's spawn) is a build of its own.
size_t g_buildBase = 0;
// A cycle is reported once per build; the rest of the build is cut silently.
bool g_cycleReported = false;

// Deeper nesting than this can only come from a template that contains itself
// (through a child's parent list); real data nests a handful of levels.
constexpr size_t kMaxNesting = 64;

const char* documentName(const TiXmlElement* element) {
    const TiXmlDocument* doc = element ? element->GetDocument() : nullptr;
    return doc ? doc->Value() : "";
}

// A template cycle is a data error: logged with the place that closes it, and
// the walk goes on without the repeated part.
void logCycle(const GoTempl& where, const std::string& text) {
    logLine("error", formatString("%s: %s; the cycle is cut here", where.sourceLocation(), text).c_str());
}

// In a build a cycle is cut at every place it closes; one report tells it.
void reportCycle(const GoTempl& where, const std::string& text) {
    if (g_cycleReported) return;
    g_cycleReported = true;
    logCycle(where, text);
}

// Starts an object built by a template: its start hooks may build further
// objects, each a build of its own as far as cycles go.
void startObject(GameObject& object) {
    struct BuildScope {
        size_t base = g_buildBase;
        bool reported = g_cycleReported;
        BuildScope() {
            g_buildBase = g_applying.size();
            g_cycleReported = false;
        }
        ~BuildScope() {
            g_buildBase = base;
            g_cycleReported = reported;
        }
    } scope;
    object.start();
}

}  // namespace

// Pops the instantiation stacks and the error context however the build ends.
class GoTempl::InstantiationFrame {
public:
    explicit InstantiationFrame(const std::string& context) : m_context(context) {}
    ~InstantiationFrame() {
        while (g_applying.size() > m_applying) g_applying.pop_back();
        while (g_objectStack.size() > m_objects) g_objectStack.pop_back();
        while (g_dirStack.size() > m_dirs) g_dirStack.pop_back();
        if (g_applying.size() <= g_buildBase) g_cycleReported = false;
    }
    void pushDir(EnvDir* dir) { g_dirStack.push_back(dir); }
    void pushObject(GameObject* object) { g_objectStack.push_back(object); }
    /// Registers the template as being applied onto the object.
    void enter(const GoTempl* templ, const GameObject* object) { g_applying.emplace_back(templ, object); }
    /// Whether the template is already being applied onto the object.
    static bool isApplying(const GoTempl* templ, const GameObject* object) {
        for (const auto& entry : g_applying)
            if (entry.first == templ && entry.second == object) return true;
        return false;
    }
    /// Whether the template is being applied anywhere in the current build.
    static bool isBuilding(const GoTempl* templ) {
        for (size_t i = g_buildBase; i < g_applying.size(); ++i)
            if (g_applying[i].first == templ) return true;
        return false;
    }
    /// The template whose build asked for the one being entered (its parent
    /// list named it), or null at the top.
    static const GoTempl* requester() { return g_applying.size() > g_buildBase ? g_applying.back().first : nullptr; }

private:
    ErrorContext m_context;
    size_t m_applying = g_applying.size();
    size_t m_dirs = g_dirStack.size();
    size_t m_objects = g_objectStack.size();
};

GoTempl::GoTempl(TemplDir* dir, TiXmlElement* element) : GoTempl(dir, element, nullptr) {}

GoTempl::GoTempl(TemplDir* dir, TiXmlElement* element, GoTempl* outer)
    : m_dir(dir), m_element(element), m_outer(outer), m_serial(g_nextSerial++) {
    readElement();
}

GoTempl::~GoTempl() = default;

void GoTempl::readElement() {
    if (const char* name = m_element->Attribute("name")) m_name = name;
    const char* parents = m_element->Attribute("templs");
    m_parentNames = splitAt(parents ? parents : "", ' ');
    for (TiXmlElement* e = m_element->FirstChildElement(); e; e = e->NextSiblingElement()) {
        if (e->ValueStr() == "go") {
            StrongPtr<GoTempl> child(new GoTempl(m_dir, e, this));
            m_children.push_back(child);
            if (!child->m_name.empty()) m_childrenByName[child->m_name] = child;
            continue;
        }
        ComponentDef* def = findDef(e->ValueStr());
        if (!def) continue;
        StrongPtr<CoTempl> coTempl;
        {
            ErrorContext where(formatString("Reading GoTempl %s : (%s:%d)\n", getPath(), documentName(e), e->Row()));
            coTempl = def->createTemplate(e);
        }
        if (!coTempl) continue;
        coTempl->m_goTempl = this;
        m_coTempls[e->ValueStr()] = coTempl;
    }
}

std::string GoTempl::sourceLocation() const {
    return formatString("%s:%d", documentName(m_element), m_element ? m_element->Row() : 0);
}

std::string GoTempl::getPath() const {
    if (m_outer) return m_outer->getPath() + "." + m_name;
    if (m_dir) return m_dir->m_templPath + m_name;
    return "inner" + m_name;
}

bool GoTempl::isInstantiable() const {
    const char* instance = m_element ? m_element->Attribute("instance") : nullptr;
    return !(instance && std::string(instance) == "false");
}

StrongPtr<GameObject> GoTempl::instantiate(EnvDir* dir, GameObject* parent, bool start, GameObject* existing,
                                           bool setTempl) {
    InstantiationFrame frame(formatString("Loading GoTempl %s : (%s:%d)\n", getPath(), documentName(m_element),
                                          m_element ? m_element->Row() : 0));
    if (!enterApplication(frame, existing)) return existing;
    EnvDir* ownDir = ownEnvDir(dir);
    frame.pushDir(ownDir);
    StrongPtr<GameObject> object = takeOrMakeObject(frame, dir, parent, existing);
    makeNamedChildren(*object, setTempl);
    frame.pushObject(object.get());
    applyParentTempls(ownDir, *object);
    installComponents(dir, *object);
    settleObject(*object, dir, setTempl);
    instantiateChildren(dir, *object);
    if (start) startObject(*object);
    return object;
}

bool GoTempl::enterApplication(InstantiationFrame& frame, GameObject* existing) {
    const GoTempl* requester = InstantiationFrame::requester();
    const GoTempl& where = requester ? *requester : *this;
    // Applying a template onto an object it is already being applied onto can
    // only mean a parent cycle (A inherits B inherits A).
    if (existing && InstantiationFrame::isApplying(this, existing)) {
        reportCycle(where, formatString("GoTempl %s inherits from itself", getPath()));
        return false;
    }
    // Applying it again inside its own build, onto another object, means it
    // contains itself (a nested template inheriting from its outer one):
    // every copy would hold further copies, without end.
    if (InstantiationFrame::isBuilding(this)) {
        reportCycle(where, formatString("GoTempl %s contains itself", getPath()));
        return false;
    }
    if (g_applying.size() > kMaxNesting) {
        reportCycle(where, formatString("GoTempl %s nests more than %d levels deep", getPath(), int(kMaxNesting)));
        return false;
    }
    if (existing) frame.enter(this, existing);
    return true;
}

EnvDir* GoTempl::ownEnvDir(EnvDir* dir) const {
    Env* env = dir ? dir->m_env : nullptr;
    if (env && m_dir) return env->m_rootDir->findDir(m_dir->m_templPath);
    return dir;
}

StrongPtr<GameObject> GoTempl::takeOrMakeObject(InstantiationFrame& frame, EnvDir* dir, GameObject* parent,
                                                GameObject* existing) {
    StrongPtr<GameObject> object = existing ? StrongPtr<GameObject>(existing) : StrongPtr<GameObject>(new GameObject);
    if (!existing) frame.enter(this, object.get());
    if (dir && !m_name.empty() && !dir->m_objects.count(m_name)) dir->m_objects[m_name] = object;
    if (!object->getTempl()) object->setTempl(this);
    if (parent) {
        object->setParent(parent);
        parent->addChild(object.get());
        if (!m_name.empty()) parent->nameChild(m_name, object.get());
    }
    return object;
}

void GoTempl::makeNamedChildren(GameObject& object, bool setTempl) {
    // Named children exist before the parents are applied, so a parent's
    // child template of the same name fills the same object.
    for (const auto& child : m_children) {
        if (!child->isInstantiable() || !child->m_element || child->m_name.empty()) continue;
        GameObject* existingChild = object.findChild(child->m_name);
        if (!existingChild) {
            StrongPtr<GameObject> made(new GameObject);
            made->setTempl(child.get());
            made->setParent(&object);
            object.addChild(made.get());
            object.nameChild(child->m_name, made.get());
        } else if (setTempl) {
            existingChild->setTempl(child.get());
        }
    }
}

void GoTempl::applyParentTempls(EnvDir* ownDir, GameObject& object) {
    for (const std::string& parentName : m_parentNames) {
        EnvDir* foundIn = nullptr;
        GoTempl* context = object.getTempl();
        GoTempl* parentTempl = nullptr;
        try {
            if (ownDir) {
                parentTempl = ownDir->findTempl(parentName, &foundIn, context);
            } else if (m_dir) {
                parentTempl = m_dir->findTempl(parentName, context);
            }
        } catch (const TemplNotFoundException& e) {
            reportTemplNotFound(e);
            continue;
        }
        if (!parentTempl) {
            engError(formatString("Parent templ %s not found", parentName));
            continue;
        }
        parentTempl->instantiate(foundIn ? foundIn : ownDir, nullptr, false, &object, false);
    }
}

void GoTempl::installComponents(EnvDir* dir, GameObject& object) {
    Env* env = dir ? dir->m_env : nullptr;
    const uint32_t mask = env ? env->m_categoryMask : categoryBit("default");
    for (const auto& entry : m_coTempls) {
        const std::string& tag = entry.first;
        ComponentDef* def = findDef(tag);
        if (!def || !(def->m_categoryMask & mask)) continue;
        CoTempl& coTempl = *entry.second;
        if (coTempl.isSubstitutable() && services().substituteComponent(*this, object)) continue;
        StrongPtr<Component> component = coTempl.instantiate(object.findComponent(tag));
        if (!component) continue;
        object.setComponent(tag, component.get());
        def->runInstallHooks(object, *component);
    }
}

void GoTempl::settleObject(GameObject& object, EnvDir* dir, bool setTempl) {
    const char* active = m_element ? m_element->Attribute("isActive") : nullptr;
    object.setActive(!(active && std::string(active) == "false"));
    if (setTempl) object.setTempl(this);
    object.m_envDir = dir;
}

void GoTempl::instantiateChildren(EnvDir* dir, GameObject& object) {
    for (const auto& child : m_children) {
        if (!child->isInstantiable() || !child->m_element) continue;
        GameObject* existingChild = child->m_name.empty() ? nullptr : object.findChild(child->m_name);
        StrongPtr<GameObject> made = child->instantiate(dir, nullptr, false, existingChild, false);
        if (!made) continue;
        made->setParent(&object);
        if (!existingChild) object.addChild(made.get());
    }
}

StrongPtr<GameObject> GoTempl::create(GameObject* parent, bool start) {
    if (!parent) {
        engError("GoTempl cannot create with Null parentGo");
        return nullptr;
    }
    return instantiate(parent->m_envDir.get(), parent, start, nullptr, true);
}

void GoTempl::collectParentTempls(std::vector<GoTempl*>& out) {
    std::vector<const GoTempl*> path;
    collectChain(out, path);
}

void GoTempl::collectChain(std::vector<GoTempl*>& out, std::vector<const GoTempl*>& path) {
    if (std::find(path.begin(), path.end(), this) != path.end()) {
        logCycle(*this, formatString("GoTempl %s inherits from itself", getPath()));
        return;
    }
    path.push_back(this);
    for (auto it = m_parentNames.rbegin(); it != m_parentNames.rend(); ++it) {
        if (!m_dir) break;
        const std::string& name = *it;
        GoTempl* parent = findTemplReported([&] { return m_dir->findTempl(name, this); });
        if (!parent) continue;
        if (std::find(path.begin(), path.end(), parent) != path.end()) {
            logCycle(*this, formatString("GoTempl %s inherits from itself", parent->getPath()));
            continue;
        }
        out.push_back(parent);
        parent->collectChain(out, path);
    }
    if (m_outer && !m_name.empty()) {
        // The namesakes among the children of the outer template's chain.
        std::vector<GoTempl*> outerChain;
        m_outer->collectChain(outerChain, path);
        for (GoTempl* o : outerChain) {
            auto found = o->m_childrenByName.find(m_name);
            if (found == o->m_childrenByName.end()) continue;
            GoTempl* namesake = found->second.get();
            if (std::find(path.begin(), path.end(), namesake) != path.end()) continue;
            out.push_back(namesake);
            namesake->collectChain(out, path);
        }
    }
    path.pop_back();
}

void GoTempl::findCoTempls(const std::string& tag, std::vector<CoTempl*>& out) {
    out.clear();
    std::vector<GoTempl*> chain{this};
    collectParentTempls(chain);
    for (GoTempl* t : chain) {
        auto it = t->m_coTempls.find(tag);
        if (it != t->m_coTempls.end()) out.push_back(it->second.get());
    }
}

bool GoTempl::hasComponentTempl(const std::string& tag) {
    if (m_coTempls.count(tag)) return true;
    std::vector<CoTempl*> found;
    findCoTempls(tag, found);
    return !found.empty();
}

CoTempl* GoTempl::getComponentTempl(const std::string& tag) {
    auto it = m_coTempls.find(tag);
    if (it != m_coTempls.end()) return it->second.get();
    ComponentDef* def = findDef(tag);
    if (!def) return nullptr;
    StrongPtr<CoTempl> made = def->createTemplate(nullptr);
    if (!made) return nullptr;
    made->m_goTempl = this;
    m_coTempls[tag] = made;
    return made.get();
}

GoTempl* GoTempl::getOrCreateChild(const std::string& name, bool attached) {
    auto it = m_childrenByName.find(name);
    if (it != m_childrenByName.end()) return it->second.get();

    TiXmlElement fresh("go");
    fresh.SetAttribute("name", name);
    StrongPtr<GoTempl> child;
    if (attached && m_element) {
        TiXmlElement* e = m_element->InsertEndChild(fresh)->ToElement();
        child = new GoTempl(m_dir, e, this);
    } else {
        auto owned = std::make_unique<TiXmlElement>(fresh);
        child = new GoTempl(m_dir, owned.get(), this);
        child->m_ownedElement = std::move(owned);
        child->m_attached = false;
        // Inherit what the namesakes along this template's chain define.
        std::vector<GoTempl*> chain;
        child->collectParentTempls(chain);
        for (auto t = chain.rbegin(); t != chain.rend(); ++t) {
            std::string dotted = (*t)->m_name;
            const GoTempl* top = *t;
            for (; top->m_outer; top = top->m_outer) dotted = top->m_outer->m_name + "." + dotted;
            child->m_parentNames.push_back((top->m_dir ? top->m_dir->m_templPath : std::string("/")) + dotted);
        }
    }
    m_children.push_back(child);
    m_childrenByName[name] = child;
    return child.get();
}

void GoTempl::setName(const std::string& name) {
    StrongPtr<GoTempl> self(this);  // the maps may hold the last reference
    if (!m_outer && m_dir) {
        auto& named = m_dir->m_templs;
        auto it = named.find(m_name);
        if (!m_name.empty() && it != named.end() && it->second.get() == this) named.erase(it);
        auto& unnamed = m_dir->m_unnamedTempls;
        unnamed.erase(std::remove(unnamed.begin(), unnamed.end(), StrongPtr<GoTempl>(this)), unnamed.end());
    }
    if (m_outer) {
        auto it = m_outer->m_childrenByName.find(m_name);
        if (it != m_outer->m_childrenByName.end() && it->second.get() == this) m_outer->m_childrenByName.erase(it);
    }
    m_name = name;
    if (m_element) m_element->SetAttribute("name", name);
    if (m_outer) {
        m_outer->m_childrenByName[name] = this;
    } else if (m_dir) {
        m_dir->m_templs[name] = this;
    }
}

void GoTempl::repointElements(TiXmlElement* from, TiXmlElement* to) {
    // The copy has the same shape as the original: walk both in step.
    for (auto& child : m_children) {
        TiXmlElement* f = from->FirstChildElement("go");
        TiXmlElement* t = to->FirstChildElement("go");
        for (; f && t; f = f->NextSiblingElement("go"), t = t->NextSiblingElement("go")) {
            if (f == child->m_element) {
                child->m_element = t;
                child->repointElements(f, t);
                break;
            }
        }
    }
}

void GoTempl::detachFromDir() {
    StrongPtr<GoTempl> self(this);
    if (m_dir && !m_outer) {
        auto& named = m_dir->m_templs;
        auto it = named.find(m_name);
        if (it != named.end() && it->second.get() == this) named.erase(it);
        auto& unnamed = m_dir->m_unnamedTempls;
        unnamed.erase(std::remove(unnamed.begin(), unnamed.end(), StrongPtr<GoTempl>(this)), unnamed.end());
    }
    if (m_attached && m_element && m_element->Parent()) {
        // Removing the element deletes it: keep a copy the template (and its
        // nested templates) can still point into.
        auto copy = std::unique_ptr<TiXmlElement>(m_element->Clone()->ToElement());
        repointElements(m_element, copy.get());
        m_element->Parent()->RemoveChild(m_element);
        m_element = copy.get();
        m_ownedElement = std::move(copy);
        m_attached = false;
    }
    if (m_outer) {
        auto& siblings = m_outer->m_children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), StrongPtr<GoTempl>(this)), siblings.end());
        auto it = m_outer->m_childrenByName.find(m_name);
        if (it != m_outer->m_childrenByName.end() && it->second.get() == this) m_outer->m_childrenByName.erase(it);
    }
}

StrongPtr<GoTempl> GoTempl::createInDir(TemplDir* dir, GoTempl* outer) {
    TiXmlElement fresh("go");
    fresh.SetAttribute("templs", getPath());
    TiXmlElement* e = nullptr;
    if (outer && outer->m_element) {
        e = outer->m_element->InsertEndChild(fresh)->ToElement();
    } else {
        TiXmlElement* root = dir->firstDocument().RootElement();
        if (!root) root = dir->firstDocument().InsertEndChild(TiXmlElement("gos"))->ToElement();
        e = root->InsertEndChild(fresh)->ToElement();
    }
    StrongPtr<GoTempl> made(new GoTempl(dir, e, outer));
    if (outer) {
        outer->m_children.push_back(made);
    } else {
        dir->m_unnamedTempls.push_back(made);
    }
    return made;
}

void GoTempl::writeBack() {
    if (!m_saveable || !m_attached || !m_element) return;
    for (const auto& entry : m_coTempls) {
        if (entry.second->m_loadedFromXml != 1) continue;
        TiXmlElement* e = m_element->FirstChildElement(entry.first);
        if (!e) e = m_element->InsertEndChild(TiXmlElement(entry.first))->ToElement();
        entry.second->writeXml(*e);
    }
    for (const auto& child : m_children) child->writeBack();
}

bool GoTempl::save() {
    if (!m_saveable) return true;
    writeBack();
    TiXmlDocument* doc = m_element ? m_element->GetDocument() : nullptr;
    if (!doc || !m_attached) {
        engError(formatString("GoTempl %s belongs to no document and cannot be saved", getPath()));
        return false;
    }
    const std::string path = doc->Value();
    if (!fs::saveXml(*doc, path)) return false;
    services().templSaved(path);
    return true;
}

std::string sourceLocationOf(const GameObject* object) {
    const GoTempl* templ = object ? object->templIfSet() : nullptr;
    return templ ? templ->sourceLocation() : std::string("(made by code)");
}

std::string templPathOf(GameObject* object) {
    GoTempl* templ = object ? object->getTempl() : nullptr;
    return templ ? templ->getPath() : std::string("an object without a template");
}

GoTempl* findTemplInContext(const std::string& path) {
    if (path.empty() || g_dirStack.empty() || !g_dirStack.back()) return nullptr;
    GameObject* top = g_objectStack.empty() ? nullptr : g_objectStack.back();
    GoTempl* context = top ? top->getTempl() : nullptr;
    return findTemplReported([&] { return g_dirStack.back()->findTempl(path, nullptr, context); });
}

GameObject* findGoInContext(const std::string& path, bool create) {
    if (path.empty() || g_dirStack.empty() || !g_dirStack.back()) return nullptr;
    GameObject* top = g_objectStack.empty() ? nullptr : g_objectStack.back();
    return g_dirStack.back()->findGo(path, create, nullptr, top);
}

GoTempl* PropertyKept<GoTempl*>::resolve(const std::string& path) { return findTemplInContext(path); }

GameObject* PropertyKept<GameObject*>::resolve(const std::string& path) { return findGoInContext(path, true); }

StrongPtr<GameObject> PropertyKept<StrongPtr<GameObject>>::resolve(const std::string& path) {
    return findGoInContext(path, true);
}

std::vector<StrongPtr<GameObject>> PropertyKept<std::vector<StrongPtr<GameObject>>>::resolve(
    const std::vector<std::string>& paths) {
    std::vector<StrongPtr<GameObject>> out;
    out.reserve(paths.size());
    for (const std::string& path : paths) out.push_back(findGoInContext(path, true));
    return out;
}
