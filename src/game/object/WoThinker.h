#pragma once
/// `WoThinker`: the per-frame update lists of an environment. Components
/// register with a priority (usually from their start hook) and each think
/// calls their `update` in ascending priority, in registration order within
/// one priority. Components of inactive objects are skipped but stay; those
/// of dead objects are dropped when the walk reaches them. There is no
/// explicit unregistration. Main thread only.
///
/// Idle components (`Component::setThinkIdle`) cost nothing per think: when
/// the walk meets one it sets the entry aside, out of the walked list, and
/// the component puts it back when it wakes, at its old place in
/// registration order. A wake during a think runs the component in it when
/// the walk has not passed its place yet, as if it had never left.

#include "core/RefCounted.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class Component;
class Env;
class GameObject;

class WoThinker : public RefCounted {
public:
    /// One registration of a component.
    struct Entry {
        StrongPtr<Component> component;
        uint64_t order = 0;  ///< its place in its list's registration order (ascending, never reused)
    };
    /// One priority's components, in registration order.
    struct List {
        bool threaded = false;  ///< stored and compared only; every list runs on the main thread
        /// The entries the walk visits, by ascending order; idle components'
        /// entries are set aside until they wake.
        std::vector<Entry> entries;
        /// Entries of components woken while another list was walked (or none),
        /// in wake order: they go back to their places in `entries` in one
        /// merge when this list's walk begins, not each by an insertion.
        std::vector<Entry> woken;
        uint64_t nextOrder = 0;  ///< the order the next registration gets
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
    /// added during the think runs in it when its list is not passed yet. A
    /// think from inside a think is reported and does nothing.
    void think(float dt);

    /// Number of entries in all lists, those set aside for idle components
    /// included (dead ones included until the next think).
    size_t size() const;
    /// Number of entries set aside for idle components.
    size_t parkedCount() const { return m_parked.size() - m_freeParked.size(); }

    Env* m_env;  ///< the environment (not owning)

private:
    friend class Component;
    /// An entry set aside while its component is idle.
    struct Parked {
        List* list = nullptr;  ///< null while the slot is free
        Entry entry;
        /// The slot of another entry of the same component, or `kNoParked`.
        uint32_t next = 0;
    };
    static constexpr uint32_t kNoParked = UINT32_MAX;
    /// Where the walk is in the list it walks. The walk compacts as it goes:
    /// entries before `write` are passed and kept, those from `read` on are
    /// still to visit, and the slots between are empty.
    struct Walk {
        List* list = nullptr;
        size_t write = 0;
        size_t read = 0;
    };

    void walkList(List& list, float dt);
    /// Whether the live owner is active; when it is and keeps that answer,
    /// marks the component with the activity count, so that walks need not
    /// read the owner again until the count moves or the owner dies.
    static bool ownerFoundActive(Component& component, const GameObject& owner);
    /// Closes the empty slots of the walked list (nothing when none).
    void closeWalkGap();
    /// Sets the entry at the walk's read position aside for its idle
    /// component; false (entry left alone) when the component is already set
    /// aside by another thinker.
    bool park(List& list);
    /// Puts every entry set aside for the component back in its list.
    void wake(Component* component);
    /// Inserts the entry at its place by order, keeping the walk's positions.
    void reinsert(List& list, Entry entry);
    /// Puts the list's woken entries back at their places by order.
    static void mergeWoken(List& list);

    std::map<float, std::unique_ptr<List>> m_lists;
    /// The entries set aside, in slots: each component holds its first slot
    /// (`Component::m_parkedSlot`), so neither a park nor a wake searches.
    std::vector<Parked> m_parked;
    std::vector<uint32_t> m_freeParked;  ///< the free slots of `m_parked`
    Walk m_walk;
};
