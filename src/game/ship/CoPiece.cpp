/*
 * Runs a ship piece from joining its ship to breaking apart. Each think thaws it, applies crush
 * damage once it is loose, fades the hit flash and matches the ice blocks to the freeze level. A
 * think that leaves no work idles the thinker, so code that creates work has to wake it, as flash,
 * disconnect and the two setters do. Pieces and welds point at each other, and collectWeldedGroup
 * walks that graph. The health's death event leads to debris, an effect, leaving the welds and a
 * connectivity check.
 */
#include "ship/CoPiece.h"

#include "core/FormatString.h"
#include "core/Log.h"
#include "core/Random.h"
#include "engine/Sound.h"
#include "fx/EffectKinds.h"
#include "object/CoPlacement.h"
#include "object/Env.h"
#include "object/EnvDir.h"
#include "object/MadeObjectCheck.h"
#include "object/TemplNotFoundException.h"
#include "physics/BitCollection.h"
#include "physics/CoBody.h"
#include "physics/CoDebrisManager.h"
#include "physics/CollisionCallback.h"
#include "physics/PhysicsUnits.h"
#include "render/CoRenderLayer.h"
#include "render/contracts/Tintable.h"
#include "shape/CoShapeSource.h"
#include "shape/Shape.h"
#include "ship/CoHealth.h"
#include "ship/CoShip.h"
#include "ship/CoWeld.h"
#include "ship/contracts/BattleListeners.h"
#include "ship/contracts/CameraShaker.h"
#include "ship/contracts/ShipSaveable.h"
#include "swf/CoSwfRender.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

const float kThinkPriority = 2.0f;
// Loose pieces take this many times the largest crushDps of what presses on them.
const float kCrushFactor = 5.0f;
const float kFlashSeconds = 0.15f;
// Impacts in pixel units (engine impulse x 40) that raise light and heavy dust.
const float kLightDustImpact = 5000.0f;
const float kHeavyDustImpact = 20000.0f;
// Ice blocks: how many for the ice and the area of the drawn shapes.
const float kIcePerArea = 0.00016f;
const float kMostIcePerArea = 0.00055266113f;
const float kIceBlockScale = 0.05f;

const char* const kIceBlockTempl = "/templs/vfx/iceBlock";
const char* const kDisconnectTempl = "/templs/vfx/disconnectedPiece";
const char* const kLightDustTempl = "/templs/vfx/lightDriveDust";
const char* const kHeavyDustTempl = "/templs/vfx/heavyDriveDust";

// The drawn shapes of the piece: live descendants with a shape source, then
// the piece itself. Only those with a "swfRender" carry area.
struct IceCarrier {
    GameObject* object;
    float area;
};

// Also returns in total the sum of the areas, which sets both the number of ice blocks and the
// range of the weighted pick among carriers.
std::vector<IceCarrier> iceCarriers(GameObject* owner, float& total) {
    std::vector<GameObject*> found;
    owner->collectDescendantsWithComponent(CoShapeSource::typeKey(), found);
    if (owner->hasComponent(CoShapeSource::typeKey())) found.push_back(owner);
    std::vector<IceCarrier> out;
    total = 0.0f;
    for (GameObject* o : found) {
        // Only SWF art carries ice; the area is that of the object's shape.
        if (!o->find<CoSwfRender>()) continue;
        const StrongPtr<Shape>& shape = o->co<CoShapeSource>()->getShape();
        const float area = shape ? shape->area() : 0.0f;
        out.push_back({o, area});
        total += area;
    }
    return out;
}

}  // namespace

// One shared kind, built at the first call, serves both the property's declaration and the check
// of the debris made from it.
const PropertyKind& pieceDebrisKind() {
    static const PropertyKind s = PropertyKind::templMaking<CoPlacement>("debris");
    return s;
}

CoPiece::MyDef::MyDef() {
    m_trackInEnv = true;
    componentRef(&CoPiece::m_placement);
    componentRef(&CoPiece::m_health);
    componentRef(&CoPiece::m_renderLayer);
    componentRef(&CoPiece::m_body);
    componentRef(&CoPiece::m_shapeSource);
    property("crushEffectTempl", &CoPiece::setCrushEffectTempl, effectKind());
    property("deathEffectTempl", &CoPiece::setDeathEffectTempl, effectKind());
    property("debrisTempl", &CoPiece::setDebrisTempl, pieceDebrisKind());
    property("fixedLayer", &CoPiece::m_fixedLayer);
    property("materialEnabled", &CoPiece::m_materialEnabled);
    property("costMaterial", &CoPiece::m_costMaterial);
    property("costGun", &CoPiece::m_costGun);
    property("cloneable", &CoPiece::m_cloneable);
    property("crushDps", &CoPiece::m_crushDps);
    property("thawRate", &CoPiece::m_thawRate);
    property("freezeLevel", &CoPiece::m_freezeLevel);
    property("ringMenuLabel", &CoPiece::m_ringMenuLabel);
    property("ringMenuIcon", &CoPiece::setRingMenuIcon);
}

// Created with the piece, so listeners can subscribe before start and disconnect can fire it
// without a null test.
CoPiece::CoPiece() : m_onDisconnected(new GoEventT<void()>) {}

CoPiece::~CoPiece() = default;

void CoPiece::start(int /*phase*/) {
    GameObject* owner = getOwner();
    if (CoShip* ship = owner->findAncestor<CoShip>()) ship->addPiece(owner);

    if (m_health) m_health->m_deathEvent->subscribe(owner, this, &CoPiece::onDeath);
    m_saveable = findShipSaveable(owner);
    // Removal, unlike death, only takes the piece out of its welds: no debris, no effect and no
    // connectivity check from here.
    if (m_saveable) m_saveable->m_onRemoved->subscribe(owner, this, &CoPiece::leaveWelds);

    // 0 stands for no fixed layer and leaves the render layer as it is.
    if (m_fixedLayer != 0 && m_renderLayer) m_renderLayer->setLayer(m_fixedLayer);

    if (m_body) {
        new CollisionCallback(owner, CollisionBits::bitOf("*"), CollisionBits::bitOf("groundPhysical"),
                              StrongPtr<GameObject>(owner),
                              [this](GameObject* other, const CollisionContact* c) { onGroundContact(other, c); });
    }
    addThinker(kThinkPriority);
}

void CoPiece::update(float dt) {
    // Level 1 at rate 0.5 over 0.1 s becomes 0.95. A negative rate makes the ice grow instead.
    m_freezeLevel = std::max(0.0f, m_freezeLevel - m_thawRate * dt);

    if (!m_connected) {
        updateCrush(dt);
        // Crush damage may have killed the piece; going on would tint and ice a dead object.
        if (getOwner()->isDead()) return;
    }

    if (m_flashTime > 0) {
        m_flashTime = std::max(0.0f, m_flashTime - dt);
        // Fades in a straight line: with 0.05 s of the 0.15 s left, a third of the colour is
        // added. The step that reaches 0 must still run this, because it clears the added colour.
        setColorAddRecursive(getOwner(), m_flashColor * (m_flashTime / kFlashSeconds));
    }

    // Comes after the thaw, so the blocks follow this step's level and the last ones go in the
    // step that reaches 0.
    updateIce();
    // Most pieces of a battle have nothing to do in most steps: until a
    // flash, ice or a disconnect wakes them they cost the thinker nothing.
    if (hasNothingToDo()) setThinkIdle(true);
}

// A loose piece never counts as done, because what presses on it has to be looked at in each
// think.
bool CoPiece::hasNothingToDo() const {
    // The thaw keeps no ice at 0 unless the rate is negative (NaN keeps it at 0 too).
    return m_connected && m_freezeLevel == 0.0f && !(m_thawRate < 0.0f) && m_flashTime <= 0.0f && m_iceBlocks.empty();
}

// Wakes the thinker, since an idle piece would otherwise neither show the new ice nor thaw it.
void CoPiece::setFreezeLevel(float level) {
    m_freezeLevel = level;
    setThinkIdle(false);
}

// A negative rate gives even an ice-free idle piece something to do, so it has to think again.
void CoPiece::setThawRate(float rate) {
    m_thawRate = rate;
    setThinkIdle(false);
}

// The strongest presser counts, not the sum: touching pieces with crushDps 10 and 4 over 0.1 s
// cost 5 * 10 * 0.1 = 5 hit points. What touches may be a child object, so its piece is looked for
// among its ancestors.
void CoPiece::updateCrush(float dt) {
    float most = 0.0f;
    bool any = false;
    if (m_body) {
        for (GameObject* other : m_body->touchingObjects()) {
            const CoPiece* piece = other->findAncestor<CoPiece>();
            if (!piece) continue;
            // The first value is taken as it stands instead of being compared with the starting 0,
            // so a lone negative crushDps is kept.
            most = any ? std::max(most, piece->m_crushDps) : piece->m_crushDps;
            any = true;
        }
    }
    // The type "discoCrush" is not spread by CoHealth, so a loose damage spreader takes this
    // damage itself.
    if (m_health) m_health->damage(kCrushFactor * most * dt, "discoCrush");
}

void CoPiece::updateIce() {
    GameObject* owner = getOwner();
    size_t wanted = 0;
    if (m_freezeLevel > 0) {
        float total = 0.0f;
        std::vector<IceCarrier> carriers = iceCarriers(owner, total);
        // For freeze level 4 and total area 20000, byIce is 2 * 20000 * 0.00016 = 6.4, cut to 6,
        // and byArea is 11, so 6 blocks are wanted. At level 25 byIce would be 16 and the area
        // caps it at 11. Any ice at all shows at least one block.
        const int byIce = int(std::sqrt(m_freezeLevel) * total * kIcePerArea);
        const int byArea = int(total * kMostIcePerArea);
        wanted = size_t(std::max(1, std::min(byIce, byArea)));
        // Looked up once per piece, found or not; otherwise a missing template would be logged in
        // each think of a frozen piece.
        if (!m_iceTemplLooked) {
            m_iceTemplLooked = true;
            m_iceBlockTempl = effectTempl(kIceBlockTempl);
        }
        while (m_iceBlockTempl && m_iceBlocks.size() < wanted) {
            // Picks a carrier in proportion to its area: with areas 100 and 300, a start of 250
            // drops to 150 after the first and below 0 at the second, which is taken. The owner
            // stays the choice when there are no carriers or rounding leaves a rest.
            float r = float(gameRand()) * total / 32767.0f;
            GameObject* carrier = owner;
            for (const IceCarrier& c : carriers) {
                r -= c.area;
                if (r <= 0) {
                    carrier = c.object;
                    break;
                }
            }
            StrongPtr<GameObject> block = m_iceBlockTempl->create(carrier, false);
            // Without this exit the loop would never end, as the count does not grow; the next
            // think tries again.
            if (!block) break;
            // A draw of 0 gives -3.14 and one of 32767 about 3.14 radians, a full turn.
            const float angle = float(gameRand()) * 0.00019165625f - 3.14f;
            const CoShapeSource* source = carrier->find<CoShapeSource>();
            const Vec2 at = source && source->getShape() ? source->getShape()->randomPoint() : Vec2(0, 0);
            if (auto* placement = block->find<CoPlacement>()) {
                Mat3 local = Mat3::rotation(angle);
                local = Mat3::translation(at) * local;
                placement->m_childOffset = local;
            }
            if (auto* art = block->find<CoSwfRender>()) art->setScale(kIceBlockScale);
            block->start();
            m_iceBlocks.push_back(block);
        }
    }
    // Removes the newest blocks first; with no ice wanted is 0 and all of them go.
    while (m_iceBlocks.size() > wanted) {
        m_iceBlocks.back()->kill();
        m_iceBlocks.pop_back();
    }
}

// Only records colour and time; update does the tinting. A weak flash does not replace a strong
// one still fading, while a strong one restarts whatever is running.
void CoPiece::flash(bool strong) {
    if (!m_connected) return;
    if (m_flashTime > 0 && !strong && m_flashStrong) return;
    m_flashStrong = strong;
    const float v = strong ? 1.0f : 0.3f;
    m_flashColor = Vec4(v, v, v, 0);
    m_flashTime = kFlashSeconds;
    setThinkIdle(false);
}

void CoPiece::onGroundContact(GameObject* /*other*/, const CollisionContact* contact) {
    if (!contact) return;
    Vec2 point(0, 0);
    float impact = 0.0f;
    for (int i = 0; i < contact->pointCount; ++i) {
        point = point + contact->points[i];
        // The impulses of all points add up: two points of 60 give 120 * 40 = 4800, too little for
        // dust, and two of 70 give 5600, light dust.
        impact += contact->normalImpulses[i] * kPixelsPerMetre;
    }
    if (contact->pointCount > 0) point = point * (1.0f / float(contact->pointCount));

    // At most one dust object per piece: the old one goes at each new contact, even one too weak
    // to raise more.
    if (m_dust) {
        m_dust->kill();
        m_dust = nullptr;
    }
    if (impact < kLightDustImpact) return;
    const bool heavy = impact >= kHeavyDustImpact;
    GoTempl* templ = effectTempl(heavy ? kHeavyDustTempl : kLightDustTempl);
    // Played before the template test, so a missing dust template costs the picture but not the
    // sound.
    playSoundEvent(heavy ? "groundBumpHeavy" : "groundBumpLight", false);
    if (!templ) return;
    GameObject* owner = getOwner();
    m_dust = templ->create(owner, false);
    if (!m_dust) return;
    if (auto* placement = m_dust->find<CoPlacement>()) placement->setTransform(Mat3::translation(point));
    auto* layer = m_dust->find<CoRenderLayer>();
    if (layer && m_renderLayer) {
        layer->setLayerParent(m_renderLayer->getLayerParent());
        // One layer above the piece under the same parent, so the dust is not on the piece's own
        // layer.
        layer->setLayer(m_renderLayer->getLayer() + 1);
    }
    m_dust->start();
}

// Each failed lookup logs a line, so callers that run often should keep the result, as updateIce
// does.
GoTempl* CoPiece::effectTempl(const char* path) {
    Env* env = getOwner()->getEnv();
    GoTempl* templ = nullptr;
    if (env && env->m_rootDir)
        templ = findTemplUnreported([&] { return env->m_rootDir->findTempl(path, nullptr, nullptr); });
    if (!templ) logLine("error", formatString("piece: template %s not found, skipped", path).c_str());
    return templ;
}

// Runs inside the health's death event, before the object is killed, so the ship, placement and
// body can still be reached.
void CoPiece::onDeath() {
    GameObject* owner = getOwner();
    ObjectKeepAlive keep(owner);
    playSoundEvent("pieceBreak", false);
    if (m_debrisTempl) throwDebris();
    if (m_deathEffectTempl) playDeathEffect();
    if (CameraShaker* camera = findCameraShaker(owner->getEnv())) camera->shake();
    // The welds are left before the check is requested, so that it does not find the dead piece
    // still joining its neighbours.
    leaveWelds();
    if (CoShip* ship = owner->findAncestor<CoShip>()) ship->requestConnectivityCheck();
}

void CoPiece::throwDebris() {
    GameObject* owner = getOwner();
    // The level logic, which hears of lost victory pieces, keeps the level's debris.
    GameObject* logic = findVictoryPieceListenerObject(owner->getEnv());
    if (!logic) logLine("coPiece.onDeath", "not found");
    // Without a manager the debris is thrown all the same, just not handed over.
    auto* manager = logic ? logic->find<CoDebrisManager>() : nullptr;

    const Mat3 transform = m_placement ? m_placement->getTransform() : Mat3::identity();
    const Vec2 centre = transform.getPosition();
    StrongPtr<GameObject> debris = m_debrisTempl->instantiate(owner->m_envDir.get(), nullptr, false, nullptr, true);
    // The template is the piece's property, which a player's saved ship may set to anything.
    if (!debris || !madeObjectIsOfKind(*debris, pieceDebrisKind(), *this, "debris", "none is thrown")) return;
    debris->co<CoPlacement>()->setTransform(transform);
    debris->start();
    for (const StrongPtr<GameObject>& child : debris->children()) {
        auto* body = child->find<CoBody>();
        if (!body || child->isDead()) continue;
        const Vec2 at = positionOf(child.get());
        // Each part keeps the piece's motion at its own position and is pushed away from the
        // centre: for a piece at rest, a part at offset (30, 10) gets (60, 20), and after the next
        // line (60, -180).
        Vec2 velocity = (m_body ? m_body->getVelocityAtPoint(at) : Vec2(0, 0)) + (at - centre) * 2.0f;
        velocity.y() -= 200.0f;
        body->setLinearVelocity(velocity);
        // Draws from 0 to 32767 map to about -5 to 5, added to the piece's own spin.
        const float spin = float(gameRand()) * 0.00030518509f - 5.0f;
        body->setAngularVelocity((m_body ? m_body->getAngularVelocity() : 0.0f) + spin);
        if (manager) manager->addDebris(child.get());
    }
}

void CoPiece::playDeathEffect() {
    GameObject* owner = getOwner();
    GameObject* spot = owner->findChild("aimSpot");
    // Without a live "aimSpot" child the effect appears at the piece itself.
    if (!spot || spot->isDead()) spot = owner;
    StrongPtr<GameObject> effect =
        m_deathEffectTempl->instantiate(owner->m_envDir.get(), nullptr, false, nullptr, true);
    // The template is the piece's property, which a player's saved ship may set to anything.
    if (!effect || !madeObjectIsOfKind(*effect, effectKind(), *this, "death effect", "it is not shown")) return;
    auto* spotPlacement = spot->find<CoPlacement>();
    effect->co<CoPlacement>()->setTransform(spotPlacement ? spotPlacement->getTransform() : Mat3::identity());
    auto* source = effect->find<CoShapeSource>();
    // The effect gets its own copy of the shape, so it shares none with the dying piece.
    if (source && m_shapeSource && m_shapeSource->getShape()) source->setShape(m_shapeSource->getShape()->clone());
    auto* layer = effect->find<CoRenderLayer>();
    if (layer && m_renderLayer) {
        layer->setLayerParent(m_renderLayer->getLayerParent());
        layer->setLayer(m_renderLayer->getLayer());
    }
    // Started last, when place, shape and layer are set.
    effect->start();
}

void CoPiece::leaveWelds() {
    // Loops over a copy, so m_welds may change while the welds let go of the piece.
    const std::vector<StrongPtr<GameObject>> welds = m_welds;
    for (const StrongPtr<GameObject>& weld : welds) {
        if (!isLiveObject(weld.get())) continue;
        if (auto* coWeld = weld->find<CoWeld>()) coWeld->removePiece(getOwner());
    }
}

// A repeated call is logged but still renews the disconnect time and fires the event; only the
// effect is kept to the first call.
void CoPiece::disconnect() {
    GameObject* owner = getOwner();
    const bool again = !m_connected;
    if (again) {
        GoTempl* templ = owner->getTempl();
        logLine("piece", formatString("DISCONNECTING DISCONNECTED PIECE %s", templ ? templ->m_name : "").c_str());
    }
    m_connected = false;
    // Crush damage is dealt while thinking, so an idle piece has to wake when it comes loose.
    setThinkIdle(false);
    Env* env = owner->getEnv();
    m_disconnectTime = env ? env->m_time : 0.0f;
    if (!again) {
        if (GoTempl* templ = effectTempl(kDisconnectTempl)) m_disconnectEffect = templ->create(owner, true);
    }
    m_onDisconnected->fire();
}

void CoPiece::addWeld(GameObject* weld) { m_welds.push_back(weld); }

// Takes out the first match only; a weld that is not listed is ignored.
void CoPiece::removeWeld(GameObject* weld) {
    auto it = std::find(m_welds.begin(), m_welds.end(), weld);
    if (it != m_welds.end()) m_welds.erase(it);
}

// Drops dead and null welds before returning the piece's own list by reference. A further call can
// shift its entries, so code that may come back here while looping should copy it, as visitWelded
// does.
std::vector<StrongPtr<GameObject>>& CoPiece::getWelds() {
    m_welds.erase(std::remove_if(m_welds.begin(), m_welds.end(),
                                 [](const StrongPtr<GameObject>& w) { return !isLiveObject(w.get()); }),
                  m_welds.end());
    return m_welds;
}

// The visited marks are cleared only after the whole walk; clearing them on the way would let a
// ring of welds be walked forever. Each listed object was added by its own CoPiece, so the find is
// not tested for null.
void CoPiece::collectWeldedGroup(std::vector<StrongPtr<GameObject>>& out) {
    out.clear();
    visitWelded(out);
    for (const StrongPtr<GameObject>& o : out) o->find<CoPiece>()->m_visited = false;
}

// Goes depth first: in a chain A-B-C started at B, with A's weld listed first, the order is B, A,
// C. The mark stops a piece reached again, including this one, which its own welds list too.
void CoPiece::visitWelded(std::vector<StrongPtr<GameObject>>& out) {
    if (m_visited) return;
    m_visited = true;
    out.push_back(getOwner());
    const std::vector<StrongPtr<GameObject>> welds = getWelds();
    for (const StrongPtr<GameObject>& weld : welds) {
        auto* coWeld = weld->find<CoWeld>();
        if (!coWeld) continue;
        for (const StrongPtr<GameObject>& piece : coWeld->m_pieces) {
            if (CoPiece* p = piece ? piece->find<CoPiece>() : nullptr) p->visitWelded(out);
        }
    }
}

bool isLiveConnected(GameObject* object) {
    if (!isLiveObject(object)) return false;
    const CoPiece* piece = object->find<CoPiece>();
    // An object without a CoPiece cannot be disconnected, so being alive is enough for it.
    return !piece || piece->m_connected;
}
