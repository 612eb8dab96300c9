#include "object/EnvDir.h"

#include "core/EngError.h"
#include "core/FormatString.h"
#include "core/Log.h"
#include "object/Env.h"
#include "object/GameObject.h"
#include "object/GoTempl.h"
#include "object/ObjectPath.h"
#include "object/TemplDir.h"
#include "object/TemplNotFoundException.h"

#include <set>

uint64_t EnvDir::s_layoutChanges = 1;
uint64_t EnvDir::s_forgottenNames = 1;

// A directory made or gone may reuse the address of one a kept walk ended at.
EnvDir::EnvDir() { ++s_layoutChanges; }

EnvDir::EnvDir(Env* env, TemplDir* templDir) : m_templDir(templDir), m_env(env) {
    ++s_layoutChanges;
    if (!templDir) return;
    for (const auto& entry : templDir->m_subDirs) {
        StrongPtr<EnvDir> child(new EnvDir(env, entry.second.get()));
        child->m_name = entry.first;
        child->m_parentDir = this;
        m_subDirs[entry.first] = child;
    }
}

EnvDir::~EnvDir() { ++s_layoutChanges; }

EnvDir* EnvDir::root() {
    if (m_env && m_env->m_rootDir) return m_env->m_rootDir.get();
    EnvDir* dir = this;
    while (dir->m_parentDir) dir = dir->m_parentDir;
    return dir;
}

std::string EnvDir::folderPath() const { return m_templDir ? m_templDir->m_folderPath : std::string(); }

EnvDir* EnvDir::findDir(const std::string& path) {
    ObjectPath scratch;
    const std::vector<ObjectPath::Step>& steps = ObjectPath::parseDirsKept(path, scratch).m_dirs;
    // A directory made here may get a template directory, whose name becomes
    // part of a virtual path: "." and ".." are refused before anything is made.
    for (const ObjectPath::Step& step : steps) {
        if (step.isRelative()) {
            engError(formatString("Object directory path %s may not hold \".\" or \"..\"", path));
            return nullptr;
        }
    }
    EnvDir* dir = this;
    for (const ObjectPath::Step& step : steps) {
        StrongPtr<EnvDir>& child = dir->m_subDirs[step.m_text];
        if (!child) {
            child = new EnvDir;
            child->m_env = m_env;
            child->m_parentDir = dir;
            child->m_name = step.m_text;
            if (dir->m_templDir) child->m_templDir = dir->m_templDir->childDir(step.m_text);
            ++s_layoutChanges;
        }
        dir = child.get();
    }
    return dir;
}

void EnvDir::ensureTemplDir() {
    if (m_templDir) return;
    // What a path finds through this directory changes with its template directory.
    ++s_layoutChanges;
    if (!m_parentDir) {
        // A top without templates gets an empty tree of its own, bound to no folder.
        m_templDir = new TemplDir;
        return;
    }
    m_parentDir->ensureTemplDir();
    m_templDir = m_parentDir->m_templDir->makeDir(m_name);
    if (!m_templDir) m_templDir = new TemplDir;
}

void EnvDir::alias(const std::string& path, const std::string& target) {
    const std::vector<ObjectPath::Step> parts = ObjectPath::parseDirs(path).m_dirs;
    if (parts.empty()) {
        engError(formatString("Cannot alias the empty path to %s", target));
        return;
    }
    EnvDir* holder = this;
    for (size_t i = 0; i + 1 < parts.size() && holder; ++i) holder = holder->subDir(parts[i].m_text);
    if (!holder) {
        engError(formatString("Cannot alias %s: its directory does not exist", path));
        return;
    }
    EnvDir* dir = findDir(target);
    if (!dir) return;
    // A directory that holds itself, through its children or through aliases
    // made before, would own itself (never freed) and make every walk of the
    // tree endless.
    if (dir->reaches(holder)) {
        engError(formatString("Cannot alias %s to %s: it would contain itself", path, target));
        return;
    }
    dir->ensureTemplDir();
    holder->m_subDirs[parts.back().m_text] = dir;
    ++s_layoutChanges;
}

void EnvDir::forgetObject(const std::string& name, const GameObject* object) {
    auto it = m_objects.find(name);
    if (it == m_objects.end() || it->second.get() != object) return;
    m_objects.erase(it);
    // Not a layout change: where paths lead stays, only this name is free again.
    ++s_forgottenNames;
}

bool EnvDir::reaches(const EnvDir* wanted) const {
    // Walked with a list of its own: the tree may already share directories.
    std::vector<const EnvDir*> toVisit{this};
    std::set<const EnvDir*> seen;
    while (!toVisit.empty()) {
        const EnvDir* d = toVisit.back();
        toVisit.pop_back();
        if (d == wanted) return true;
        if (!seen.insert(d).second) continue;
        for (const auto& entry : d->m_subDirs)
            if (entry.second) toVisit.push_back(entry.second.get());
    }
    return false;
}

EnvDir* EnvDir::subDir(const std::string& name) const {
    auto it = m_subDirs.find(name);
    return it == m_subDirs.end() ? nullptr : it->second.get();
}

GoTempl* EnvDir::findTempl(const std::string& text, EnvDir** outDir, GoTempl* context) {
    ObjectPath scratch;
    const ObjectPath& path = ObjectPath::parseKept(text, scratch);
    if (path.isEmpty()) return nullptr;
    EnvDir* dir = path.m_fromRoot ? root() : this;
    for (const ObjectPath::Step& step : path.m_dirs) {
        dir = step.m_kind == ObjectPath::Step::Up ? dir->m_parentDir : dir->subDir(step.m_text);
        if (!dir) throw TemplNotFoundException(text);
    }
    if (outDir) *outDir = dir;
    return dir->m_templDir ? dir->m_templDir->resolveName(path.m_name, context) : nullptr;
}

GameObject* EnvDir::findGo(const std::string& text, bool create, EnvDir** outDir, GameObject* context) {
    ObjectPath scratch;
    const ObjectPath& path = ObjectPath::parseKept(text, scratch);
    if (path.isEmpty()) return nullptr;
    EnvDir* const start = path.m_fromRoot ? root() : this;
    EnvDir* dir = start;
    // Object paths only go down: ".." is a directory name like any other here.
    for (const ObjectPath::Step& step : path.m_dirs) {
        dir = dir->subDir(step.m_text);
        if (!dir) {
            logLine("EnvDir", formatString("findGo not found %s at %s", text, start->folderPath()).c_str());
            return nullptr;
        }
    }
    if (outDir) *outDir = dir;
    return dir->resolveObjectName(path.m_name, create, context);
}

GameObject* EnvDir::resolveObjectName(const std::vector<ObjectPath::Step>& name, bool create, GameObject* context) {
    if (name.empty()) return nullptr;
    const ObjectPath::Step& head = name[0];
    GameObject* object = nullptr;
    if (head.m_kind == ObjectPath::Step::Self) {
        object = context;
    } else if (head.m_kind == ObjectPath::Step::Parent) {
        object = context ? context->getParent() : nullptr;
    } else {
        auto it = m_objects.find(head.m_text);
        object = it == m_objects.end() ? nullptr : it->second.get();
        if (!object && create && m_templDir) {
            if (GoTempl* templ = m_templDir->resolveName({head}, nullptr)) {
                StrongPtr<GameObject> made = templ->instantiate(this, nullptr, true, nullptr, true);
                if (made) m_objects[head.m_text] = made;
                object = made.get();
            }
        }
    }
    for (size_t i = 1; object && i < name.size(); ++i) {
        object = name[i].m_kind == ObjectPath::Step::Parent ? object->getParent() : object->findChild(name[i].m_text);
    }
    return object;
}

void EnvDir::populate() {
    StrongPtr<EnvDir> keep(this);
    const auto subDirs = m_subDirs;  // a template may make directories while it is built
    for (const auto& entry : subDirs) entry.second->populate();
    if (!m_templDir) return;
    m_templDir->forEachTemplate([this](const std::string& name, GoTempl* templ) {
        if (!templ->isInstantiable()) return;
        if (!name.empty() && m_objects.count(name)) return;
        StrongPtr<GameObject> made = templ->instantiate(this, nullptr, true, nullptr, true);
        if (made && !name.empty()) m_objects[name] = made;
    });
}
