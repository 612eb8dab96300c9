/*
 * Keeps a running total of what the ship's pieces cost and tests further pieces against the
 * level's limits. `update` rebuilds both totals from the ship's piece list rather than adjusting
 * them, so no placing or removing code has to report here. `canAfford` relies on the totals of the
 * latest update.
 */
#include "builder/CoResourceManager.h"

#include "builder/TemplChain.h"
#include "builder/contracts/ResourceLimits.h"
#include "core/FormatString.h"
#include "object/CoTempl.h"
#include "object/Env.h"
#include "object/GoTempl.h"
#include "ship/CoPiece.h"
#include "ship/CoShip.h"
#include "ship/CoTeamOwned.h"
#include "ship/contracts/BattlePhase.h"

#include <vector>

CoResourceManager::MyDef::MyDef() = default;

CoResourceManager::CoResourceManager() : m_changedEvent(new GoEventT<void()>) {}

CoResourceManager::~CoResourceManager() = default;

void CoResourceManager::start(int /*phase*/) { addThinker(2.0f); }

void CoResourceManager::update(float /*dt*/) {
    GameObject* owner = getOwner();
    if (isBattleStarted(owner->getEnv())) return;
    if (findTeamId(owner) != 0) return;
    CoShip* ship = owner->find<CoShip>();
    if (!ship) return;
    int material = 0;
    int guns = 0;
    ShipPieceList& pieces = ship->m_pieces;
    for (size_t i = 0; i < pieces.size();) {
        const ShipPieceData* entry = pieces[i].get();
        if (!entry || !entry->m_piece || entry->m_piece->isDead()) {
            // The next entry moves into slot i, so the index stays where it is.
            pieces.erase(pieces.begin() + std::ptrdiff_t(i));
            continue;
        }
        if (const CoPiece* piece = entry->m_coPiece) {
            // Truncated after every addition: fractional costs never add up.
            material = int(float(material) + piece->m_costMaterial);
            // Two costs of 1.5 give 1, then int(2.5) = 2, not 3.
            guns = int(float(guns) + piece->m_costGun);
        }
        ++i;
    }
    if (material == m_materialUsed && guns == m_gunsUsed) return;
    m_materialUsed = material;
    m_gunsUsed = guns;
    m_changedEvent->fire();
}

namespace {

// The nearest value of the cost along the piece template's chain (its own
// first), truncated; 0 when none sets it.
int inheritedCost(GoTempl* pieceTemplate, const char* name) {
    const float* value = chainValue<float>(pieceTemplate, CoPiece::MyDef::instance()->m_tagName, name);
    return value ? int(*value) : 0;
}

}  // namespace

// A null template yields the empty text, the same answer as a piece that fits.
std::string CoResourceManager::canAfford(GoTempl* pieceTemplate) {
    if (!pieceTemplate) return std::string();
    const int costMaterial = inheritedCost(pieceTemplate, "costMaterial");
    const int costGun = inheritedCost(pieceTemplate, "costGun");
    Env* env = getOwner() ? getOwner()->getEnv() : nullptr;
    const ResourceLimits limits = env ? levelResourceLimits(*env) : ResourceLimits();
    // With a limit of 100, 90 used and a cost of 15, 15 > 10 holds and the text asks for 90 + 15 -
    // 100 = 5 more. Material is tested first, so its text wins when both budgets are short.
    if (costMaterial > limits.maxMaterial - m_materialUsed)
        return formatString("Requires %d more material", m_materialUsed + costMaterial - limits.maxMaterial);
    if (costGun > limits.maxGuns - m_gunsUsed) return "Requires 1 more gun slot";
    return std::string();
}
