#pragma once
/// `EnvDir`: an object directory of an environment. The directories mirror
/// the template directories: each holds, by name, the objects made from its
/// templates, and object paths ("/activeLevel/ship", "hud.button") find
/// objects through them. A directory may be reached under a second name
/// (`alias`). Every object knows the directory it was made in, and through it
/// its environment. Main thread only.

#include "core/RefCounted.h"
#include "object/ObjectPath.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class Env;
class GameObject;
class GoTempl;
class TemplDir;

class EnvDir : public RefCounted {
public:
    /// A lone directory (no environment, no templates): for objects made by code.
    EnvDir();
    /// A directory of the environment mirroring the template directory (may be
    /// null) and, recursively, its children.
    EnvDir(Env* env, TemplDir* templDir);
    ~EnvDir() override;
    EnvDir(const EnvDir&) = delete;
    EnvDir& operator=(const EnvDir&) = delete;

    /// The directory at the "/"-separated path below this one, making the
    /// missing ones (each takes the template directory of the same name, when
    /// there is one). A path holding "." or ".." is reported (engError) and
    /// gives null, with nothing made.
    EnvDir* findDir(const std::string& path);
    /// Gives the directory a template directory when it has none: its
    /// parent's child of this name, made when missing.
    void ensureTemplDir();
    /// Makes the directory at `target` reachable at `path` as well. The
    /// directory holding `path`'s last part must exist, and the alias may not
    /// make a directory contain itself, through children or earlier aliases
    /// (both reported, and nothing changes).
    void alias(const std::string& path, const std::string& target);
    /// Takes `name` out of the named objects when it names `object` (nothing
    /// otherwise), so that the next object built under the name is entered.
    void forgetObject(const std::string& name, const GameObject* object);

    /// Resolves a template path (`ObjectPath`; "/" starts at the root, ".."
    /// goes up); `outDir` receives the directory reached. Throws
    /// `TemplNotFoundException` when a directory part names no template
    /// directory; a missing name gives null.
    GoTempl* findTempl(const std::string& path, EnvDir** outDir, GoTempl* context);
    /// Resolves an object path (`ObjectPath`; it only goes down: ".." is a
    /// directory name like any other here). A missing directory part is
    /// logged on channel "EnvDir" and gives null. A missing object whose name
    /// has a template in the directory is made, started and entered when
    /// `create` is set.
    GameObject* findGo(const std::string& path, bool create, EnvDir** outDir, GameObject* context);
    /// Makes every instantiable top-level template's object, children first:
    /// a named template only when its name has no object yet.
    void populate();

    /// The folder path of the template directory, "" when there is none.
    std::string folderPath() const;

    /// Moved by everything that can change what a directory walk finds: a
    /// directory made or destroyed, a child added by `findDir`, an alias set,
    /// a template directory given (`ensureTemplDir`).
    /// An answer of `findDir` kept at a count holds while it has not moved
    /// (the instantiation engine keeps each template's own directory so).
    /// Starts at 1, so 0 can stand for "never worked out".
    static uint64_t layoutChangeCount() { return s_layoutChanges; }
    /// Moved by `forgetObject` alone: a build that found its template's name
    /// entered (at both counts) need not look again. Starts at 1.
    static uint64_t forgottenNameCount() { return s_forgottenNames; }

    StrongPtr<TemplDir> m_templDir;  ///< the template directory mirrored; may be null
    /// Named objects. A name leaves only through `forgetObject`, which moves
    /// `forgottenNameCount`.
    std::map<std::string, StrongPtr<GameObject>> m_objects;
    /// Child directories and aliases; changed only through this class, which
    /// moves `layoutChangeCount`.
    std::map<std::string, StrongPtr<EnvDir>> m_subDirs;
    Env* m_env = nullptr;           ///< the environment (not owning)
    EnvDir* m_parentDir = nullptr;  ///< null at the top (not owning)
    std::string m_name;             ///< name in the parent

private:
    static uint64_t s_layoutChanges;
    static uint64_t s_forgottenNames;

    EnvDir* root();
    /// Whether `wanted` is this directory or lies below it, aliases followed.
    bool reaches(const EnvDir* wanted) const;
    EnvDir* subDir(const std::string& name) const;
    GameObject* resolveObjectName(const std::vector<ObjectPath::Step>& name, bool create, GameObject* context);
};
