#include "object/WoThinker.h"

#include "core/EngError.h"
#include "core/FormatString.h"
#include "object/Component.h"
#include "object/Env.h"
#include "object/GameObject.h"

#include <algorithm>

namespace {
constexpr size_t kWalkPrefetchAhead = 16;  // entries between the one updating and the one whose component is asked for
}  // namespace

WoThinker::WoThinker(Env* env) : m_env(env) {}

WoThinker::~WoThinker() {
    // The components may outlive the thinker; none may try to come back to it.
    for (Parked& parked : m_parked) {
        if (!parked.list) continue;
        parked.entry.component->m_parkedIn = nullptr;
        parked.entry.component->m_parkedSlot = kNoParked;
    }
}

WoThinker::List& WoThinker::getList(float priority, bool threaded) {
    std::unique_ptr<List>& list = m_lists[priority];
    if (!list) {
        list = std::make_unique<List>();
        list->threaded = threaded;
    } else if (list->threaded != threaded) {
        engError(formatString("Thinker list %f asked for as threaded %d but made as %d", priority, int(threaded),
                              int(list->threaded)));
    }
    return *list;
}

void WoThinker::add(Component* component, float priority, bool threaded) {
    List& list = getList(priority, threaded);
    list.entries.push_back(Entry{component, list.nextOrder++});
}

void WoThinker::think(float dt) {
    if (m_walk.list) {
        engError("The thinker was asked to think from inside its own think");
        return;
    }
    // Lists are never removed, so an iterator stays valid while an update
    // adds a list of another priority; a new list ahead of this one waits
    // for the next think, one behind it runs in this one.
    for (auto it = m_lists.begin(); it != m_lists.end(); ++it) walkList(*it->second, dt);
    if (m_env) m_env->purgeDeadObjects();
}

void WoThinker::walkList(List& list, float dt) {
    // Ends the walk however the list is left, so the list never keeps empty slots.
    struct EndWalk {
        WoThinker* thinker;
        ~EndWalk() {
            thinker->closeWalkGap();
            thinker->m_walk = Walk();
        }
    } endWalk{this};
    mergeWoken(list);
    m_walk = Walk{&list, 0, 0};
    std::vector<Entry>& entries = list.entries;
    // The positions are worked on in locals, stored in `m_walk` before
    // anything that may run other code (an update, the release of a dead
    // component) and read back after it: that code may add or wake entries
    // and so move them and the positions. Setting an entry aside takes and
    // moves the read position there too.
    size_t read = 0;
    size_t write = 0;
    while (read < entries.size()) {
        Entry* const at = entries.data();
        const size_t size = entries.size();
        // The components lie all over the heap: ask for one a few entries
        // ahead while this one updates. Their objects are read only when
        // their activity may have changed, so they are not asked for.
        if (read + kWalkPrefetchAhead < size) {
            if (const Component* ahead = at[read + kWalkPrefetchAhead].component.get())
                __builtin_prefetch(&ahead->m_owner);
        }
        Entry& entry = at[read];
        // The entry keeps its component alive through the update: only the
        // walk drops entries, and a move of the list moves the reference.
        Component* const c = entry.component.get();
        const bool idle = c->isThinkIdle();
        if (idle) {
            m_walk.read = read;
            const bool parked = park(list);
            read = m_walk.read;
            // An idle component set aside by another thinker stays and is passed by.
            if (parked) continue;
        } else {
            GameObject* const owner = c->m_owner.get();
            // The owner found live and active at this activity count is so
            // still: its kill would have cleared the mark.
            const bool knownActive = owner && c->m_ownerActiveAt == GameObject::activityChangeCount();
            if (!knownActive && !isLiveObject(owner)) {
                m_walk.read = read;
                m_walk.write = write;
                entry.component = nullptr;
                read = m_walk.read + 1;
                write = m_walk.write;
                continue;
            }
            if (write != read) at[write] = std::move(entry);
            ++write;
            ++read;
            if (knownActive || ownerFoundActive(*c, *owner)) {
                m_walk.read = read;
                m_walk.write = write;
                c->update(dt);
                read = m_walk.read;
                write = m_walk.write;
            }
            continue;
        }
        if (write != read) at[write] = std::move(entry);
        ++write;
        ++read;
    }
    m_walk.read = read;
    m_walk.write = write;
}

bool WoThinker::ownerFoundActive(Component& component, const GameObject& owner) {
    if (!owner.isActive()) return false;
    // Only an answer the owner keeps is sure to stand while the count does.
    if (!component.m_offOwnerList && owner.keepsActiveAnswer())
        component.m_ownerActiveAt = GameObject::activityChangeCount();
    return true;
}

void WoThinker::closeWalkGap() {
    if (!m_walk.list) return;
    std::vector<Entry>& entries = m_walk.list->entries;
    if (m_walk.write != m_walk.read) {
        const auto from = entries.begin() + static_cast<std::ptrdiff_t>(m_walk.read);
        const auto to = entries.begin() + static_cast<std::ptrdiff_t>(m_walk.write);
        entries.erase(std::move(from, entries.end(), to), entries.end());
        m_walk.read = m_walk.write;
    }
}

bool WoThinker::park(List& list) {
    Entry& entry = list.entries[m_walk.read];
    Component* c = entry.component.get();
    if (c->m_parkedIn && c->m_parkedIn != this) return false;
    // Another entry of the same component may be set aside here already.
    const uint32_t next = c->m_parkedIn ? c->m_parkedSlot : kNoParked;
    c->m_parkedIn = this;
    uint32_t slot;
    if (!m_freeParked.empty()) {
        slot = m_freeParked.back();
        m_freeParked.pop_back();
    } else {
        slot = static_cast<uint32_t>(m_parked.size());
        m_parked.emplace_back();
    }
    m_parked[slot] = Parked{&list, std::move(entry), next};
    c->m_parkedSlot = slot;
    ++m_walk.read;
    return true;
}

void WoThinker::wake(Component* component) {
    component->m_parkedIn = nullptr;
    uint32_t slot = component->m_parkedSlot;
    component->m_parkedSlot = kNoParked;
    while (slot != kNoParked) {
        Parked& parked = m_parked[slot];
        List& list = *parked.list;
        Entry entry = std::move(parked.entry);
        const uint32_t next = parked.next;
        parked.list = nullptr;
        m_freeParked.push_back(slot);
        slot = next;
        // A list being walked takes it back at once, so that it runs in this
        // walk when the walk has not passed its place; the others merge all
        // their woken entries when their walk begins.
        if (&list == m_walk.list)
            reinsert(list, std::move(entry));
        else
            list.woken.push_back(std::move(entry));
    }
}

void WoThinker::mergeWoken(List& list) {
    if (list.woken.empty()) return;
    const auto byOrder = [](const Entry& a, const Entry& b) { return a.order < b.order; };
    std::sort(list.woken.begin(), list.woken.end(), byOrder);
    std::vector<Entry>& entries = list.entries;
    const auto walked = static_cast<std::ptrdiff_t>(entries.size());
    entries.insert(entries.end(), std::make_move_iterator(list.woken.begin()),
                   std::make_move_iterator(list.woken.end()));
    list.woken.clear();
    std::inplace_merge(entries.begin(), entries.begin() + walked, entries.end(), byOrder);
}

void WoThinker::reinsert(List& list, Entry entry) {
    const bool walked = &list == m_walk.list;
    if (walked) closeWalkGap();
    std::vector<Entry>& entries = list.entries;
    const auto at = std::upper_bound(entries.begin(), entries.end(), entry.order,
                                     [](uint64_t order, const Entry& e) { return order < e.order; });
    const size_t index = static_cast<size_t>(at - entries.begin());
    entries.insert(at, std::move(entry));
    // Behind the walk's position it waits for the next think, as it would
    // have had it never left; ahead of it, it runs in this one.
    if (walked && index < m_walk.read) {
        ++m_walk.read;
        ++m_walk.write;
    }
}

size_t WoThinker::size() const {
    size_t n = parkedCount();
    for (const auto& entry : m_lists) n += entry.second->entries.size() + entry.second->woken.size();
    if (m_walk.list) n -= m_walk.read - m_walk.write;
    return n;
}
