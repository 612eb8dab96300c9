/*
 * Turns hits into lost hit points, grey tint, flashes and in the end death. damage is the way in:
 * it sends a hit either to the welded neighbours through spreadDamage or to this object through
 * applyDamage. spreadDamage calls applyDamage on its targets, not damage, so a hit travels one
 * weld at most. The factor goes back up the same path to the caller.
 */
#include "ship/CoHealth.h"

#include "render/contracts/Tintable.h"
#include "ship/CoPiece.h"
#include "ship/CoShip.h"
#include "ship/CoShipMaterial.h"
#include "ship/CoWeld.h"

#include <set>

CoHealth::MyDef::MyDef() {
    componentRef(&CoHealth::m_shipMaterial);
    componentRef(&CoHealth::m_piece);
    property("maxHp", &CoHealth::m_maxHp);
    property("damageSpreader", &CoHealth::m_damageSpreader);
}

// The events exist from construction, so a sibling such as CoPiece can subscribe in its own start,
// whichever starts first.
CoHealth::CoHealth() : m_deathEvent(new GoEventT<void()>), m_damagedEvent(new GoEventT<void()>) {}

CoHealth::~CoHealth() = default;

void CoHealth::start(int /*phase*/) {
    // Scales m_maxHp in place, so start has to run once per object; a second run would multiply
    // again.
    if (const CoShip* ship = getOwner()->findAncestor<CoShip>()) m_maxHp *= ship->m_healthMultiplier;
    m_hp = m_maxHp;
}

float CoHealth::applyDamage(float amount, std::string type) {
    GameObject* owner = getOwner();
    // Written as !(m_hp > 0) so that NaN hit points also count as none.
    if (!owner || owner->isDead() || !(m_hp > 0)) return 1.0f;
    if (type == "ice") {
        if (m_piece) m_piece->addFreeze(amount);
        return 1.0f;
    }
    ObjectKeepAlive keep(owner);
    float factor = 1.0f;
    CoPiece* piece = owner->find<CoPiece>();
    // A loose piece gets no help from its material and takes the full amount.
    if (piece && piece->m_connected && m_shipMaterial) factor = m_shipMaterial->damageScale(type);
    if (piece) piece->flash(factor > 0.5f);

    m_hp -= factor * amount;
    // Grey in steps of a tenth from 1 at full health down to 0.2 near none.
    // Hit points above 0 came from a maxHp above 0; the test keeps a hand-set
    // m_hp from dividing by 0.
    const float share = m_maxHp > 0 ? m_hp / m_maxHp : 0.0f;
    // Half health gives 0.5 * 0.8 + 0.2 = 0.6, times 10 plus 0.5 is 6.5, cut to 6, so grey 0.6.
    const float g = float(int((share * 0.8f + 0.2f) * 10.0f + 0.5f)) * 0.1f;
    setColorScaleRecursive(owner, Vec4(g, g, g, 1.0f));

    if (m_hp > 0) {
        m_damagedEvent->fire();
    } else {
        m_deathEvent->fire();
        owner->kill();
    }
    return factor;
}

float CoHealth::damage(float amount, std::string type) {
    GameObject* owner = getOwner();
    if (!owner || owner->isDead() || !(m_hp > 0)) return 1.0f;
    if (type != "ice" && type != "discoCrush" && m_damageSpreader && m_piece) return spreadDamage(amount, type);
    return applyDamage(amount, std::move(type));
}

std::vector<StrongPtr<GameObject>> CoHealth::spreadTargets() {
    std::vector<StrongPtr<GameObject>> targets;
    if (!m_piece) return targets;
    GameObject* owner = getOwner();
    std::set<GameObject*> seen;
    for (const StrongPtr<GameObject>& weld : m_piece->getWelds()) {
        auto* coWeld = weld->find<CoWeld>();
        if (!coWeld) continue;
        for (const StrongPtr<GameObject>& o : coWeld->m_pieces) {
            // A neighbour that shares two welds with this piece is still listed once.
            if (!isLiveObject(o.get()) || o.get() == owner || seen.count(o.get())) continue;
            auto* health = o->find<CoHealth>();
            if (!health || health->m_damageSpreader) continue;
            seen.insert(o.get());
            targets.push_back(o);
        }
    }
    return targets;
}

float CoHealth::spreadDamage(float amount, const std::string& type) {
    ObjectKeepAlive keep(getOwner());
    float sum = 0.0f;
    int count = 0;
    for (const StrongPtr<GameObject>& o : spreadTargets()) {
        // An earlier neighbour's death may have killed this one since the list was made; it is
        // then left out of the mean.
        if (o->isDead()) continue;
        sum += o->co<CoHealth>()->applyDamage(amount, type);
        ++count;
    }
    // Factors 1 and 0.4 return 0.7.
    return count > 0 ? sum / float(count) : 1.0f;
}
