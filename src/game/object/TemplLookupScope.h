#pragma once
/// `TemplLookupScope`: while one lives, the template paths the instantiation
/// engine looks up from an environment directory (the parents a template's
/// `templs` names, the template paths in component templates) are resolved
/// once and then found again without parsing and walking the tree, so that a
/// task that builds many objects of the same few templates (a ship's welds)
/// pays for each path once.
///
/// What is found is exactly what `EnvDir::findTempl` finds. Only paths that
/// do not start at the template being built ("self", "parent") are kept,
/// since what they name depends on it, and only paths that found a template:
/// a missing one is looked up, and reported, each time as without a scope.
/// The kept templates and directories are held alive by the scope; the
/// caller promises that no template is renamed, added or removed where a kept
/// path could name it while the scope lives. Scopes nest, the innermost one
/// keeping. Main thread only.

#include "core/RefCounted.h"

#include <functional>
#include <map>
#include <string>
#include <unordered_map>

class EnvDir;
class GoTempl;

class TemplLookupScope {
public:
    TemplLookupScope();
    ~TemplLookupScope();
    TemplLookupScope(const TemplLookupScope&) = delete;
    TemplLookupScope& operator=(const TemplLookupScope&) = delete;

    /// `from.findTempl(path, outDir, context)`, through the innermost scope
    /// when there is one. A missing directory throws as `EnvDir::findTempl` does.
    static GoTempl* findTempl(EnvDir& from, const std::string& path, EnvDir** outDir, GoTempl* context);

    /// How many paths the scope keeps.
    size_t keptCount() const;

private:
    struct Found {
        StrongPtr<GoTempl> templ;  ///< the template the path names
        StrongPtr<EnvDir> dir;     ///< the directory it was found in
    };
    struct FromDir {
        StrongPtr<EnvDir> dir;                             ///< the directory looked up from, held
        std::map<std::string, Found, std::less<>> byPath;  ///< what each kept path found from it
    };

    std::unordered_map<const EnvDir*, FromDir> m_found;
    TemplLookupScope* m_previous = nullptr;
};
