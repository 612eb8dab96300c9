#pragma once
/// `CoRaycastCollider` (tag "raycastCollider"): lets a fast object learn what
/// it passed through, which contacts alone miss when it moves far between two
/// world steps. Each think it casts one segment from the object's position at
/// the previous think through its present position and on by the same
/// distance again, and sorts every object whose fixtures the segment crosses
/// (each once, at its nearest entry) into hits already passed and hits still
/// ahead. Fixtures count by the world's collision filter between the
/// collider's body and them (categories, masks and group exclude bits); the
/// world's physical bits play no part, so sensors are found too, and so are
/// the object's own fixtures when they pass the filter.
///
/// It only records: sibling components read the lists in their own update; at
/// a higher priority number (it thinks at 0.1) they see this think's lists.
/// The lists are emptied when the object dies.
/// Needs `body` and `placement` siblings; without them it is reported and stays idle.

#include "core/Matrix.h"
#include "object/ComponentFamily.h"
#include "physics/RaycastColliderHit.h"

#include <utility>
#include <vector>

class CoBody;
class CoPlacement;
class WoPhysical;

class CoRaycastCollider : public ComponentT<CoRaycastCollider> {
public:
    static constexpr const char* className = "CoRaycastCollider";
    struct MyDef : ComponentDefT<CoRaycastCollider> {
        MyDef();
    };

    /// Takes the present position as the previous one, then thinks.
    void start(int phase) override;
    /// One cast.
    void update(float dt) override;
    /// Empties the lists: a hit on the object's own fixtures, or on an object
    /// whose collider has hit this one, would otherwise keep both alive for ever.
    void onKill() override;

    using HitList = std::vector<StrongPtr<RaycastColliderHit>>;
    HitList m_hits;           ///< previous to present position, nearest the previous first
    HitList m_hitsAhead;      ///< present to extrapolated next position, same order
    HitList m_prevHitsAhead;  ///< `m_hitsAhead` as it stood before this think
    Vec2 m_lastPos;           ///< position at the previous think, world pixels

    CoPlacement* m_placement = nullptr;  ///< sibling, wired at start: the position
    CoBody* m_body = nullptr;            ///< sibling, wired at start: whose filter decides what counts

private:
    WoPhysical* m_world = nullptr;  ///< the environment's, found at start; null without one
    /// The objects the cast under way crossed, each at its nearest fraction;
    /// kept to spare an allocation per cast.
    std::vector<std::pair<float, GameObject*>> m_order;
};
using CoTemplCoRaycastCollider = CoTemplT<CoRaycastCollider>;
