/*
 * Spreads the costly scoring of shots over many thinks and turns it into one target for the gun
 * manager. `update` collects guns and candidates, then lets `scoreStep` walk two cursors, the
 * inner one over guns and the outer one over candidates. A candidate's last gun triggers
 * `traceTargets`, which feeds the stored hits to `KillSimulation`. Once the outer cursor passes
 * the end, the next think sorts the list and may call `chooseTarget`. The hits are overwritten for
 * the next candidate, so a score must be taken before the cursor moves on.
 */
#include "weapons/CoGunTraceAi.h"

#include "object/Env.h"
#include "physics/RequireSibling.h"
#include "ship/CoHealth.h"
#include "ship/CoPiece.h"
#include "ship/CoTeamOwned.h"
#include "ship/CoVictoryPiece.h"
#include "ship/contracts/BattlePhase.h"
#include "weapons/CoGun.h"
#include "weapons/CoGunManager.h"
#include "weapons/CoLobTargetable.h"

#include <algorithm>
#include <cassert>
#include <unordered_map>

namespace {

// After the target sources have aimed (0.11, 0.12), before the manager and the guns (2.0).
const float kTraceAiPriority = 1.0f;
// Candidate-gun pairs scored per think: scoring casts rays through the world.
const size_t kPairsPerThink = 20;
// The hit points of an object without a health: the ground, scenery.
const float kHitPointsWithoutHealth = 99999.0f;

// One object during one simulation.
struct TargetState {
    TargetState(GameObject* o, float hp) : object(o), hitPoints(hp) {}
    GameObject* object;  // held by the hit lists for the simulation's length
    float hitPoints;
    float rate = 0.0f;  // hit points lost per second
    float timeToKill = FLT_MAX;
    std::vector<size_t> gunIndices;
};

// Steps from break to break, not in fixed time slices. An object of 100 hit points under one gun
// at 50 per second breaks after 2 s; if that gun then meets the 60-point target at 30 per second,
// the result is 2 + 2 = 4 s. States pile up during a run, so one instance serves one run.
class KillSimulation {
public:
    explicit KillSimulation(const std::vector<StrongPtr<CoGunTraceAi::GunInfo>>& guns) : m_guns(guns) {}

    float run(GameObject* target) {
        for (size_t i = 0; i < m_guns.size(); ++i) {
            const std::vector<ScoreShotHit>& hits = m_guns[i]->info.hits;
            if (!hits.empty()) addGun(stateOf(hits.front().m_go.get()), i, hits.front().m_rate);
        }
        // An index, not a reference, because `stateOf` may grow `m_states` and move its elements.
        const size_t t = stateOf(target);
        float total = 0.0f;
        std::vector<size_t> broken;
        while (m_states[t].hitPoints > 0.0f) {
            // Only a live state bounds the step: a broken one that a negative
            // damage scale gave a negative rate would bound it for ever.
            float dt = FLT_MAX;
            for (const TargetState& s : m_states)
                if (s.hitPoints > 0.0f && s.timeToKill > 0.0f && s.timeToKill < dt) dt = s.timeToKill;
            if (dt >= FLT_MAX) return FLT_MAX;  // nothing destroys the target any more
            total += dt;
            broken.clear();
            for (size_t i = 0; i < m_states.size(); ++i) {
                TargetState& s = m_states[i];
                if (!(s.hitPoints > 0.0f)) continue;
                // `dt` is a copy of the smallest time, so the exact comparison finds its owner and
                // any ties; writing 0 keeps rounding from leaving a sliver of hit points.
                if (dt == s.timeToKill)
                    s.hitPoints = 0.0f;
                else
                    s.hitPoints -= dt * s.rate;
                s.timeToKill = FLT_MAX;
                if (!(s.hitPoints > 0.0f)) broken.push_back(i);
            }
            // Each gun of a broken object fires on at what its shot meets next.
            for (size_t b : broken) {
                // Copied because `stateOf` below can reallocate `m_states` while the loop runs.
                const std::vector<size_t> gunIndices = m_states[b].gunIndices;
                GameObject* object = m_states[b].object;
                for (size_t g : gunIndices) {
                    const std::vector<ScoreShotHit>& hits = m_guns[g]->info.hits;
                    for (size_t k = 1; k < hits.size(); ++k) {
                        assert(hits[k].m_go != hits[k - 1].m_go && "hits[i].m_go != hits[i-1].m_go");
                        if (hits[k - 1].m_go.get() != object) continue;
                        addGun(stateOf(hits[k].m_go.get()), g, hits[k].m_rate);
                        break;
                    }
                }
            }
        }
        // Infinity and NaN fail the comparison and become FLT_MAX, so the sort by score gets an
        // ordinary number.
        return total < FLT_MAX ? total : FLT_MAX;
    }

private:
    // Hit points are read at the first meeting; later calls return the same state, which keeps the
    // simulated damage. A null object is a valid key and counts as one without health.
    size_t stateOf(GameObject* object) {
        auto found = m_index.find(object);
        if (found != m_index.end()) return found->second;
        const CoHealth* health = object ? object->find<CoHealth>() : nullptr;
        m_states.emplace_back(object, health ? health->m_hp : kHitPointsWithoutHealth);
        m_index.emplace(object, m_states.size() - 1);
        return m_states.size() - 1;
    }
    void addGun(size_t state, size_t gun, float rate) {
        TargetState& s = m_states[state];
        s.rate += rate;
        // Uses the hit points left and the combined rate: 100 points at 20 per second take 5 s,
        // and a second gun of 30 per second makes it 2 s.
        s.timeToKill = s.hitPoints / s.rate;
        s.gunIndices.push_back(gun);
    }

    const std::vector<StrongPtr<CoGunTraceAi::GunInfo>>& m_guns;
    std::vector<TargetState> m_states;  // in the order first met, so a run adds its rates the same way each time
    std::unordered_map<GameObject*, size_t> m_index;
};

}  // namespace

CoGunTraceAi::MyDef::MyDef() { componentRef(&CoGunTraceAi::m_gunManager); }

// The pair count is divided by 20, so a large pass takes about 20 thinks: 6 candidates x 10 guns =
// 60 pairs give 3 scorings per think. Division rounds down, so 39 pairs give 1.
int CoGunTraceAi::scoringBudget(size_t candidates, size_t guns) {
    return int(std::max<size_t>(1, candidates * guns / kPairsPerThink));
}

float CoGunTraceAi::killTime(const std::vector<StrongPtr<GunInfo>>& guns, GameObject* target) {
    return KillSimulation(guns).run(target);
}

void CoGunTraceAi::start(int /*phase*/) {
    if (!requireSibling(m_gunManager, "gunTraceAi", "gunManager")) return;
    m_gunManager->m_targetNeededEvent->subscribe(getOwner(), this, &CoGunTraceAi::chooseTarget);
    addThinker(kTraceAiPriority);
}

void CoGunTraceAi::onKill() {
    m_targets.clear();
    m_guns.clear();
}

void CoGunTraceAi::collectTargets() {
    m_targetIndex = 0;
    m_gunIndex = 0;
    GameObject* owner = getOwner();
    std::vector<GameObject*> guns;
    owner->collectDescendantsWithComponent(CoGun::typeKey(), guns);
    for (GameObject* gun : guns) {
        StrongPtr<GunInfo> info(new GunInfo);
        info->gunObject = gun;
        m_guns.push_back(info);
    }
    Env* env = owner->getEnv();
    if (!env) return;
    const int team = findTeamId(owner);
    for (const StrongPtr<GameObject>& candidate : env->objectsWithComponent(CoLobTargetable::typeName())) {
        if (findTeamId(candidate.get()) == team) continue;
        if (!candidate->find<CoGun>() && !candidate->find<CoVictoryPiece>()) continue;
        StrongPtr<TargetInfo> info(new TargetInfo);
        info->target = candidate;
        m_targets.push_back(info);
    }
}

void CoGunTraceAi::update(float /*dt*/) {
    Env* env = getOwner()->getEnv();
    if (!m_started) {
        if (!isBattleStarted(env)) return;
        m_started = true;
        collectTargets();
    }
    if (m_targetIndex >= m_targets.size()) {
        m_targetIndex = 0;
        m_gunIndex = 0;
        // Stable, so candidates with equal scores, such as several at FLT_MAX, keep their order
        // and the choice does not flip between them.
        std::stable_sort(
            m_targets.begin(), m_targets.end(),
            [](const StrongPtr<TargetInfo>& a, const StrongPtr<TargetInfo>& b) { return a->score < b->score; });
        const float now = env ? env->m_time : 0.0f;
        if (m_lastChoiceTime + m_retargetPeriod < now) {
            m_lastChoiceTime = now;
            chooseTarget();
        }
        return;
    }
    const int budget = scoringBudget(m_targets.size(), m_guns.size());
    for (int step = 0; step < budget && m_targetIndex < m_targets.size() && !m_guns.empty(); ++step) {
        scoreStep();
        if (getOwner()->isDead()) return;  // a scoring handler ended the ship
    }
}

void CoGunTraceAi::scoreStep() {
    // Strong copies, since a handler run by `scoreShot` can kill the ship, and `onKill` empties
    // both lists.
    const StrongPtr<TargetInfo> target = m_targets[m_targetIndex];
    if (!isLiveObject(target->target.get())) {
        // The next candidate slides into this index, so the index stays and the guns start over.
        m_targets.erase(m_targets.begin() + std::ptrdiff_t(m_targetIndex));
        m_gunIndex = 0;
        return;
    }
    const StrongPtr<GunInfo> gun = m_guns[m_gunIndex];
    CoGun* coGun = isLiveObject(gun->gunObject.get()) ? gun->gunObject->find<CoGun>() : nullptr;
    if (!coGun) {
        // The next gun moves into `m_gunIndex`; if the removed one was last, the test below still
        // completes the candidate.
        m_guns.erase(m_guns.begin() + std::ptrdiff_t(m_gunIndex));
    } else {
        gun->info.hits.clear();
        coGun->scoreShot(target->target.get(), gun->info);
        if (getOwner()->isDead()) return;
        ++m_gunIndex;
    }
    if (m_gunIndex >= m_guns.size()) {
        traceTargets();
        ++m_targetIndex;
        m_gunIndex = 0;
    }
}

void CoGunTraceAi::traceTargets() {
    TargetInfo& target = *m_targets[m_targetIndex];
    target.score = killTime(m_guns, target.target.get());
}

// Runs from the timed choice and from the manager's event. The event can come in the middle of a
// pass, when the order is still that of the last sort, or of collection before the first sort.
void CoGunTraceAi::chooseTarget() {
    if (!m_gunManager) return;
    for (const StrongPtr<TargetInfo>& candidate : m_targets) {
        GameObject* object = candidate->target.get();
        if (!isLiveConnected(object)) continue;
        if (object != m_gunManager->m_target.get()) {
            Env* env = getOwner()->getEnv();
            m_lastChoiceTime = env ? env->m_time : 0.0f;
            m_gunManager->m_target = object;
        }
        return;
    }
}
