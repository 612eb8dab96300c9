#include "weapons/BlastDamage.h"

#include "engine/Sound.h"
#include "object/Env.h"
#include "object/GameObject.h"
#include "physics/WoPhysical.h"
#include "ship/CoHealth.h"
#include "ship/CoPiece.h"
#include "ship/CoTeamOwned.h"

#include <unordered_set>
#include <vector>

namespace {

// Factors below this mean, on average, are a hit mostly wasted on armour.
const float kWeakMean = 0.5f;

// The healths one blast damages, each once, in the order they were found.
class Victims {
public:
    void add(GameObject* object) {
        if (m_seen.insert(object).second) m_order.emplace_back(object);
    }
    const std::vector<StrongPtr<GameObject>>& order() const { return m_order; }

private:
    std::unordered_set<GameObject*> m_seen;
    std::vector<StrongPtr<GameObject>> m_order;
};

// Own-team objects are spared, but for pieces shot off their ship.
bool sparedByTeam(GameObject* object, int team) {
    if (findTeamId(object) != team) return false;
    const CoPiece* piece = object->findAncestor<CoPiece>();
    return !piece || piece->m_connected;
}

}  // namespace

void applyBlastDamage(Env* env, int team, const Vec2& centre, float radius, float damage,
                      const std::string& damageType) {
    if (!env) return;
    std::vector<WoPhysical::CircleHit> found;
    // A positive group skips nothing: every fixture in range counts. Most
    // objects near a blast are spared, or have no health: they are passed
    // over before their shapes are measured.
    const auto hurts = [team](GameObject* object) {
        return object && !sparedByTeam(object, team) && object->findAncestor<CoHealth>();
    };
    WoPhysical::of(*env)->queryCircleOf(centre, radius, 1, hurts, found);

    Victims victims;
    for (const WoPhysical::CircleHit& hit : found) {
        CoHealth* health = hit.object->findAncestor<CoHealth>();
        GameObject* healthObject = health->getOwner();
        if (damageType != "ice" && health->m_damageSpreader) {
            for (const StrongPtr<GameObject>& neighbour : health->spreadTargets()) victims.add(neighbour.get());
        } else {
            victims.add(healthObject);
        }
    }

    float sum = 0.0f;
    for (const StrongPtr<GameObject>& victim : victims.order()) {
        // An earlier hit may have killed it: its health then answers 1 and changes nothing.
        sum += victim->co<CoHealth>()->applyDamage(damage, damageType);
    }
    if (!victims.order().empty() && sum / float(victims.order().size()) < kWeakMean) playSound("damageWeak");
}
