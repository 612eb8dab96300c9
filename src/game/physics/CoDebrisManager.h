#pragma once
/// `CoDebrisManager` (tag "debrisManager", on the object that carries the
/// level's logic): bounds the number of loose debris objects that still take
/// part in collisions. Code that breaks an object loose hands it over with
/// `addDebris`; the manager keeps the objects in arrival order and, when there
/// are too many, takes the oldest out of all collisions (its body's
/// collide-with mask becomes 0) so that it falls through the scene. It never
/// kills or moves anything, and it does not think.
///
/// Each entry holds its object in memory until the entry is dropped, dead or
/// not. The limit is checked before the new object is appended, so up to
/// limit + 1 objects are tracked after a call.

#include "object/ComponentFamily.h"

#include <deque>

class CoDebrisManager : public ComponentT<CoDebrisManager> {
public:
    static constexpr const char* className = "CoDebrisManager";
    struct MyDef : ComponentDefT<CoDebrisManager> {
        MyDef();
    };

    /// Empties the queue.
    void start(int phase) override;

    /// Evicts the oldest entries while more than the limit are held (taking
    /// those still alive out of collisions), then appends the object. An
    /// object without a body is reported and not tracked; so is null.
    void addDebris(GameObject* object);

    /// The limit: `m_maxDebris` when it is greater than 1, else 1.
    unsigned limit() const { return m_maxDebris > 1 ? unsigned(m_maxDebris) : 1u; }
    /// The tracked objects, oldest first.
    const std::deque<StrongPtr<GameObject>>& debris() const { return m_debris; }

    int m_maxDebris = 20;  ///< how many debris objects may keep colliding (see `limit`)

private:
    std::deque<StrongPtr<GameObject>> m_debris;
};
using CoTemplCoDebrisManager = CoTemplT<CoDebrisManager>;
