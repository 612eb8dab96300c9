#pragma once
/// `DirectorState`: one phase of a level as the director runs it (the intro
/// fly-over, the build phase, the battle intro, the battle...). States are
/// made by name (`makeDirectorState`) and switched by the director: the old
/// state's `exit` runs before the new state's `enter`, and a state may switch
/// again from inside its own `enter` or `update`. The director owns the
/// current state; a state holds only a raw pointer to its environment, which
/// the director stores before `enter`. Main thread only.

#include "core/RefCounted.h"

#include <string>

class Env;
class EnvDir;
class GoTempl;

class DirectorState : public RefCounted {
public:
    ~DirectorState() override = default;

    /// The state begins; `previous` is the state being left, null for the first.
    virtual void enter(DirectorState* previous);
    /// The state ends; `next` is the state that replaces it.
    virtual void exit(DirectorState* next);
    /// Once per director update while the state is current.
    virtual void update(float dt);
    /// A line for debugging; empty unless a state has something to say.
    virtual std::string debugText();

    Env* m_env = nullptr;  ///< the level's environment (not owning); set before `enter`
};

/// The level's object directory, into which states make their objects: that
/// of the level-logic object; in a level without one, that of the director's
/// object, else the root directory.
EnvDir* levelObjectDir(Env& env);
/// The template at the path, or null when it or a folder on its path is
/// missing, without the engine's report: the states name what is missing
/// themselves and go on without it.
GoTempl* findTemplQuietly(Env& env, const std::string& path);
