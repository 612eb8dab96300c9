#include "object/EnvDir.h"

#include "core/EngError.h"
#include "core/Log.h"
#include "core/Strings.h"
#include "object/Env.h"
#include "core/FormatString.h"
#include "object/GameObject.h"
#include "object/GoTempl.h"
#include "object/TemplDir.h"
#include "object/TemplNotFoundException.h"

EnvDir::EnvDir() = default;

EnvDir::EnvDir(Env* env, TemplDir* templDir) : m_templDir(templDir), m_env(env) {
    if (!templDir) return;
    for (const auto& entry : templDir->m_subDirs) {
        StrongPtr<EnvDir> child(new EnvDir(env, entry.second.get()));
        child->m_name = entry.first;
        child->m_parentDir = this;
        m_subDirs[entry.first] = child;
    }
}

EnvDir::~EnvDir() = default;

EnvDir* EnvDir::root() {
    if (m_env && m_env->m_rootDir) return m_env->m_rootDir.get();
    EnvDir* dir = this;
    while (dir->m_parentDir) dir = dir->m_parentDir;
    return dir;
}

std::string EnvDir::folderPath() const { return m_templDir ? m_templDir->m_folderPath : std::string(); }

EnvDir* EnvDir::findDir(const std::string& path) {
    EnvDir* dir = this;
    for (const std::string& part : splitAt(path, '/')) {
        StrongPtr<EnvDir>& child = dir->m_subDirs[part];
        if (!child) {
            child = new EnvDir;
            child->m_env = m_env;
            child->m_parentDir = dir;
            child->m_name = part;
            if (dir->m_templDir) child->m_templDir = dir->m_templDir->childDir(part);
        }
        dir = child.get();
    }
    return dir;
}

void EnvDir::ensureTemplDir() {
    if (m_templDir) return;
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
    std::vector<std::string> parts = splitAt(path, '/');
    if (parts.empty()) {
        engError(formatString("Cannot alias the empty path to %s", target));
        return;
    }
    EnvDir* holder = this;
    for (size_t i = 0; i + 1 < parts.size() && holder; ++i) {
        auto it = holder->m_subDirs.find(parts[i]);
        holder = it == holder->m_subDirs.end() ? nullptr : it->second.get();
    }
    if (!holder) {
        engError(formatString("Cannot alias %s: its directory does not exist", path));
        return;
    }
    EnvDir* dir = findDir(target);
    // A directory that holds one of its own ancestors would own itself and
    // make every walk of the tree endless.
    for (EnvDir* d = holder; d; d = d->m_parentDir) {
        if (d == dir) {
            engError(formatString("Cannot alias %s to %s: it would contain itself", path, target));
            return;
        }
    }
    dir->ensureTemplDir();
    holder->m_subDirs[parts.back()] = dir;
}

GoTempl* EnvDir::findTempl(const std::string& path, EnvDir** outDir, GoTempl* context) {
    std::vector<std::string> parts = splitAt(path, '/');
    if (parts.empty()) return nullptr;
    EnvDir* dir = !path.empty() && path[0] == '/' ? root() : this;
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        if (parts[i] == "..") {
            dir = dir->m_parentDir;
        } else {
            auto it = dir->m_subDirs.find(parts[i]);
            dir = it == dir->m_subDirs.end() ? nullptr : it->second.get();
        }
        if (!dir) throw TemplNotFoundException(path);
    }
    if (outDir) *outDir = dir;
    return dir->m_templDir ? dir->m_templDir->resolveName(parts.back(), context) : nullptr;
}

GameObject* EnvDir::findGo(const std::string& path, bool create, EnvDir** outDir, GameObject* context) {
    std::vector<std::string> parts = splitAt(path, '/');
    if (parts.empty()) return nullptr;
    EnvDir* const start = !path.empty() && path[0] == '/' ? root() : this;
    EnvDir* dir = start;
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        auto it = dir->m_subDirs.find(parts[i]);
        if (it == dir->m_subDirs.end()) {
            logLine("EnvDir", formatString("findGo not found %s at %s", path, start->folderPath()).c_str());
            return nullptr;
        }
        dir = it->second.get();
    }
    if (outDir) *outDir = dir;
    return dir->resolveObjectName(parts.back(), create, context);
}

GameObject* EnvDir::resolveObjectName(const std::string& dottedName, bool create, GameObject* context) {
    std::vector<std::string> parts = splitAt(dottedName, '.');
    if (parts.empty()) return nullptr;
    GameObject* object = nullptr;
    if (parts[0] == "self") {
        object = context;
    } else if (parts[0] == "parent") {
        object = context ? context->getParent() : nullptr;
    } else {
        auto it = m_objects.find(parts[0]);
        object = it == m_objects.end() ? nullptr : it->second.get();
        if (!object && create && m_templDir) {
            if (GoTempl* templ = m_templDir->resolveName(parts[0], nullptr)) {
                StrongPtr<GameObject> made = templ->instantiate(this, nullptr, true, nullptr, true);
                if (made) m_objects[parts[0]] = made;
                object = made.get();
            }
        }
    }
    for (size_t i = 1; object && i < parts.size(); ++i) {
        object = parts[i] == "parent" ? object->getParent() : object->findChild(parts[i]);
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
