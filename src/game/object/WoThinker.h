#pragma once
/// `WoThinker`: the per-frame update lists of an environment. Components
/// register with a priority (usually from their start hook) and each think
/// calls their `update` in ascending priority, in registration order within
/// one priority. Components of inactive objects and idle ones
/// (`Component::setThinkIdle`) are skipped but stay; those of dead objects are
/// dropped when the walk reaches them. There is no explicit
/// unregistration. Main thread only.

#include "core/RefCounted.h"

#include <map>
#include <memory>
#include <vector>

class Component;
class Env;

class WoThinker : public RefCounted {
public:
    /// One priority's components, in registration order.
    struct List {
        bool threaded = false;  ///< stored and compared only; every list runs on the main thread
        std::vector<StrongPtr<Component>> components;
    };

    explicit WoThinker(Env* env);
    ~WoThinker() override;

    /// The list of that priority, made when missing. Asking for an existing
    /// list with the other threaded flag is a programming error (reported).
    List& getList(float priority, bool threaded);
    /// Appends the component; added twice, it updates twice per think.
    void add(Component* component, float priority, bool threaded);
    /// Updates every registered component of a live, active object with dt
    /// seconds; then lets the environment drop its dead objects. A component
    /// added during the think runs in it when its list is not passed yet.
    void think(float dt);

    /// Number of entries in all lists (dead ones included until the next think).
    size_t size() const;

    Env* m_env;  ///< the environment (not owning)

private:
    std::map<float, std::unique_ptr<List>> m_lists;
};
