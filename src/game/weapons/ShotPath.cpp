/*
 * Predicts what a shot along a path of points would hit and how much each hit is worth.
 * `scoreShotPath` casts one ray per segment into the Box2D world, and the callback keeps one entry
 * per object with its nearest distance along the whole path. The entries are then sorted,
 * teammates dropped, and the rest appended to `info` up to and including the target. The callback
 * reads its offset and segment length from fields, so they must be set before each cast.
 */
#include "weapons/ShotPath.h"

#include "object/Env.h"
#include "object/GameObject.h"
#include "physics/BitCollection.h"
#include "physics/PhysicsUnits.h"
#include "physics/WoPhysical.h"
#include "ship/CoHealth.h"
#include "ship/CoShipMaterial.h"
#include "ship/CoTeamOwned.h"
#include "weapons/CoGun.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <unordered_map>
#include <utility>

// The team is looked up once, at construction; a later change of the shooter's team does not reach
// the path.
ShotPath::ShotPath(GameObject* shooterObject) : shooterTeam(findTeamId(shooterObject)), shooter(shooterObject) {}

namespace {

struct ShotBits {
    uint32 category;
    uint32 mask;
};

// Computed once: the names' bits do not change while the game runs.
const ShotBits& shotBits() {
    static const ShotBits bits = {CollisionBits::bitOf("bulletPhysical"),
                                  CollisionBits::bitOf("groundPhysical") | CollisionBits::bitOf("crewLogical") |
                                      CollisionBits::bitOf("shipPhysical") | CollisionBits::bitOf("rootPhysical") |
                                      CollisionBits::bitOf("shipChainedPhysical")};
    return bits;
}

// Every object along the whole path at the first distance (metres) where any
// of its fixtures is crossed, in the order the rays first met the objects.
class ScoreShotRayCb : public b2RayCastCallback {
public:
    struct Entry {
        GameObject* object;
        float distance;
    };

    ScoreShotRayCb(uint32 categoryBits, uint32 maskBits) : m_categoryBits(categoryBits), m_maskBits(maskBits) {}
    ~ScoreShotRayCb() override = default;

    float ReportFixture(b2Fixture* fixture, const b2Vec2& /*point*/, const b2Vec2& /*normal*/,
                        float fraction) override {
        const b2Filter& filter = fixture->GetFilterData();
        // Both sides must accept each other: the fixture's category in the shot's mask, and the
        // shot's category in the fixture's mask. Returning -1 tells Box2D to ignore this fixture
        // and carry on.
        if ((filter.categoryBits & m_maskBits) == 0 || (filter.maskBits & m_categoryBits) == 0) return -1.0f;
        GameObject* object = fixtureObject(fixture);
        if (!object) return -1.0f;
        // Fixtures under one health component are merged into its object, so a body of many parts
        // counts as one hit. Without health the fixture's own object stands.
        if (GameObject* owner = ownerOf(object->findAncestor<CoHealth>())) object = owner;
        // Box2D gives a fraction of the current segment. With 10 metres already behind and a
        // fraction of 0.25 on an 8 metre segment, the distance is 12.
        const float distance = m_pathOffset + fraction * m_segmentLength;
        // Box2D reports fixtures in no fixed order, so a nearer one may come later: 12 followed by
        // 9 leaves 9. The entry keeps its place in the vector, and `m_index` stays valid.
        auto found = m_index.find(object);
        if (found == m_index.end()) {
            m_index.emplace(object, m_nearest.size());
            m_nearest.push_back({object, distance});
        } else if (distance < m_nearest[found->second].distance) {
            m_nearest[found->second].distance = distance;
        }
        // Never clip the ray: everything along the segment is wanted.
        return 1.0f;
    }

    uint32 m_categoryBits;
    uint32 m_maskBits;
    float m_pathOffset = 0.0f;
    float m_segmentLength = 0.0f;
    std::vector<Entry> m_nearest;  // in the order first met
    std::unordered_map<GameObject*, size_t> m_index;
};

float hitRate(const ShotPath& path, GameObject* object) {
    const CoShipMaterial* material = object->find<CoShipMaterial>();
    const float scale = material ? material->damageScale(path.damageType) : 1.0f;
    const CoGun* gun = path.shooter->find<CoGun>();
    const float dps = gun ? gun->m_dps : 1.0f;
    // A scale of 0.5 and a dps of 20 give 0.025. A missing material or gun counts as 1.
    return scale / dps;
}

}  // namespace

void scoreShotPath(const ShotPath& path, ScoreShotInfo& info) {
    if (path.points.size() < 2 || !path.shooter) return;
    Env* env = path.shooter->getEnv();
    WoPhysical* physics = env ? WoPhysical::of(*env) : nullptr;
    b2World* world = physics ? physics->getWorld() : nullptr;
    if (!world) return;

    const ShotBits& bits = shotBits();
    ScoreShotRayCb cb(bits.category, bits.mask);
    float total = 0.0f;
    for (size_t i = 0; i + 1 < path.points.size(); ++i) {
        const b2Vec2 a = toMetres(path.points[i]);
        const b2Vec2 b = toMetres(path.points[i + 1]);
        const float length = (b - a).Length();
        // The offset is stored before this segment is added to the total: segments of 3 and 5
        // metres are cast with offsets 0 and 3.
        cb.m_pathOffset = total;
        cb.m_segmentLength = length;
        total += length;
        // Box2D asserts on a ray of zero length.
        if (length > 0.0f) world->RayCast(&cb, a, b);
    }

    std::vector<ScoreShotRayCb::Entry> order = cb.m_nearest;
    // Stable, so objects at equal distance keep the order in which the rays met them.
    std::stable_sort(order.begin(), order.end(), [](const ScoreShotRayCb::Entry& x, const ScoreShotRayCb::Entry& y) {
        return x.distance < y.distance;
    });
    bool blocked = false;
    for (const ScoreShotRayCb::Entry& entry : order) {
        GameObject* object = entry.object;
        // A teammate is neither listed nor an obstacle, and passing one does not end the loop,
        // even if it is the target.
        if (findTeamId(object) == path.shooterTeam) continue;
        float rate = kBlockedShotRate;
        // An object without health stops the shot, so it and everything listed after it get
        // `kBlockedShotRate`. With a crate that has health at 5 metres, a wall without at 7 and
        // the target at 9, only the crate gets its own rate.
        if (!object->find<CoHealth>()) {
            blocked = true;
        } else if (!blocked) {
            rate = hitRate(path, object);
        }
        info.hits.push_back(ScoreShotHit{StrongPtr<GameObject>(object), rate});
        // Objects beyond the target are left out. If the rays never crossed the target, the whole
        // path is listed.
        if (object == path.target) break;
    }
}
