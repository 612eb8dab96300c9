/*
 * Stacks look-up caches through one global pointer: construction pushes and destruction pops, so
 * scopes must end in reverse order. A look-up consults only the innermost cache, never the outer
 * ones, and on a miss asks the directory itself.
 */
#include "object/TemplLookupScope.h"

#include "object/EnvDir.h"
#include "object/GoTempl.h"
#include "object/ObjectPath.h"

#include <cassert>

namespace {

TemplLookupScope* g_currentLookupScope = nullptr;

}  // namespace

TemplLookupScope::TemplLookupScope() : m_previous(g_currentLookupScope) { g_currentLookupScope = this; }

TemplLookupScope::~TemplLookupScope() {
    assert(g_currentLookupScope == this);
    g_currentLookupScope = m_previous;
}

GoTempl* TemplLookupScope::findTempl(EnvDir& from, const std::string& path, EnvDir** outDir, GoTempl* context) {
    TemplLookupScope* scope = g_currentLookupScope;
    if (!scope) return from.findTempl(path, outDir, context);
    FromDir& kept = scope->m_found[&from];
    // Holding the directory keeps its address, which is the map's key, from being reused by
    // another one.
    if (!kept.dir) kept.dir = &from;
    auto& paths = kept.byPath;
    auto it = paths.find(path);
    if (it != paths.end()) {
        if (outDir) *outDir = it->second.dir.get();
        return it->second.templ.get();
    }
    // Taken in a local even when `outDir` is null, since a later hit may be asked for the
    // directory.
    EnvDir* foundIn = nullptr;
    GoTempl* templ = from.findTempl(path, &foundIn, context);
    if (outDir) *outDir = foundIn;
    if (templ && !ObjectPath::textNamesFromContext(path))
        paths.emplace(path, Found{StrongPtr<GoTempl>(templ), StrongPtr<EnvDir>(foundIn)});
    return templ;
}

size_t TemplLookupScope::keptCount() const {
    size_t count = 0;
    for (const auto& entry : m_found) count += entry.second.byPath.size();
    return count;
}
