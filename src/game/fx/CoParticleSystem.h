#pragma once
/// `CoParticleSystem` (tag "particleSystem"): owns, moves, ages and draws the
/// particles of one effect. It sits on the child named "system" of the
/// effect's object, whose `CoParticleEmitter` hands out slots; the modifiers
/// beside it adjust the particles after each update.
///
/// Slots live in one array that only grows; a slot whose life ends goes on a
/// free stack and the next particle takes the slot freed last. Particles are
/// in world pixels: moving the system's object does not move them. Each
/// update advances a particle by that update's dt (plus, in its first update,
/// the time since its spawn moment), so several updates before one draw move
/// it exactly as far as the same updates with draws between them.
///
/// The draw writes one quad per live particle of the sprite source's current
/// sprite into the render manager's batch: all of one system in one command
/// (normal premultiplied blending, or additive with "blendMode" 1), shared
/// with the systems before it on the same texture and blending. Colours are
/// clamped to 0..1 before they become bytes.
///
/// At most `kMaxLive` particles live at once: an emitter whose rate and
/// lifetime promise more finds no room (`hasRoom`), and its further spawns are
/// dropped until particles end; the system reports that once on "error".
///
/// Once the emitter's object is dead and the last particle has ended, the
/// system kills its own object. Killing it drops the particles and the
/// reference to the emitter's object (held weakly, so the two never keep each
/// other alive). Without a placement, sprite source or render layer beside
/// it, it still moves and ends its particles but draws nothing (reported once).
/// Main thread only.

#include "fx/Particle.h"
#include "object/ComponentFamily.h"
#include "render/Renderable.h"

#include <array>
#include <utility>
#include <vector>

class CoPlacement;
class CoSpriteSource;

class CoParticleSystem : public ComponentT<CoParticleSystem> {
public:
    static constexpr const char* className = "CoParticleSystem";
    struct MyDef : ComponentDefT<CoParticleSystem> {
        MyDef();
    };

    /// Most slots the start reserves, whatever the emitter's rates promise.
    static constexpr int kMaxReserve = 1 << 16;
    /// Most particles alive at once in one system.
    static constexpr int kMaxLive = 1 << 16;

    CoParticleSystem();
    ~CoParticleSystem() override;

    void start(int phase) override;
    void update(float dt) override;
    void onKill() override;
    /// Appends a quad per live particle to the render manager's batch.
    void draw();

    /// Whether another particle may be born: false while `kMaxLive` are
    /// alive (the first time reported on "error").
    bool hasRoom();
    /// A slot for a new particle: the free slot pushed last, else a new one
    /// at the end. It counts as live from now on and is marked fresh; the
    /// caller sets every field and gives it a life above 0 (or frees it).
    /// Only while `hasRoom`.
    Particle& allocParticle();
    /// Ends the particle in the slot: life 0, onto the free stack (during an
    /// update, at its end, in the order separate passes would have pushed it).
    void freeParticle(int slot);

    /// Slots an update takes at a time: its own step and then each modifier's
    /// rule run over one block while it is in the cache.
    static constexpr int kBlockSlots = 256;
    /// Registers a modifier beside it (see `ParticleModT`): every update calls
    /// its `update` once per block of slots, after the system's own step on
    /// that block, modifiers in the order they registered.
    void addModifier(Component* modifier);
    /// visit(slot) for the slots of the block the modifiers work on, in slot
    /// order: every slot, or when many are free, those live before the
    /// system's own step. Either way some may be free: test the life.
    template <class Visit>
    void forEachBlockSlot(Visit visit) const {
        if (m_blockGathered) {
            for (int k = 0; k < m_blockLiveCount; ++k) visit(m_blockLive[size_t(k)]);
        } else {
            for (int i = m_blockBegin; i < m_blockEnd; ++i) visit(i);
        }
    }
    /// The index of a slot of this system.
    int slotIndex(const Particle& p) const { return int(&p - m_particles.data()); }

    /// The emitter's object, set by the emitter when it starts.
    void setEmitterObject(GameObject* emitter) { m_emitterObject = emitter; }
    GameObject* emitterObject() const { return m_emitterObject.get(); }

    std::vector<Particle>& particles() { return m_particles; }
    const std::vector<int>& freeSlots() const { return m_freeSlots; }
    int liveCount() const { return m_liveCount; }

    CoPlacement* m_placement = nullptr;        ///< sibling "placement": the space and its parallax
    CoSpriteSource* m_spriteSource = nullptr;  ///< sibling "spriteSource": the image of every particle
    int m_blendMode = 0;                       ///< "blendMode": 1 draws additively, else normal blending
    Renderable m_renderable;

private:
    /// Moves and ages every live particle and runs the modifiers over them,
    /// block by block; the particles its own step ended.
    int stepParticles(float dt);
    /// Makes [begin, end) the block `forEachBlockSlot` visits, listing its
    /// live slots first when many slots are free.
    void gatherBlock(int begin, int end);
    /// Live slots are listed when more than one slot in this many is free.
    static constexpr size_t kGatherBelowLive = 8;
    /// Asks for the modifiers' cache lines ahead of their updates.
    void prefetchModifiers() const;

    WeakPtr<GameObject> m_emitterObject;
    std::vector<Particle> m_particles;     // every slot, live or free
    std::vector<int> m_freeSlots;          // a stack: the slot freed last is handed out first
    int m_liveCount = 0;                   // slots whose life is above 0
    bool m_reportedFull = false;           // the live cap is reported once
    std::vector<Component*> m_modifiers;   // beside it on its object; cleared when it is killed
    int m_blockBegin = 0, m_blockEnd = 0;  // see forEachBlockSlot
    bool m_blockGathered = false;
    int m_blockLiveCount = 0;
    int m_stage = -1;                                 // in an update: 0 its own step, k the k-th modifier
    std::vector<std::pair<int, int>> m_pendingFrees;  // (stage, slot) freed during an update
    std::array<int, kBlockSlots> m_blockLive;  // see forEachBlockSlot; last, away from the fields read each update
};
using CoTemplCoParticleSystem = CoTemplT<CoParticleSystem>;
