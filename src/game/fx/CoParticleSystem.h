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
#include "fx/ParticleRule.h"
#include "object/ComponentFamily.h"
#include "render/Renderable.h"

#include <array>
#include <cstddef>
#include <utility>
#include <vector>

class CoPlacement;
class CoSpriteSource;
class ParticleModifier;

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
    /// Ends the particle in the slot: life 0, onto the free stack. (What an
    /// update ends goes on the stack at its end, in the order separate passes
    /// of the system and of each modifier would have pushed it.)
    void freeParticle(int slot);

    /// Registers a modifier beside it (see `ParticleModT`): every update
    /// applies its rule to each particle right after its own step on that
    /// particle, modifiers in the order they registered.
    void addModifier(ParticleModifier* modifier);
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
    /// Rules an update keeps on the stack; more modifiers than this use `m_manyRules`.
    static constexpr int kFewRules = 4;
    /// Moves and ages every live particle and applies the modifiers' rules to
    /// it, in one pass over the slots; the particles its own step ended.
    int stepParticles(float dt);
    /// The pass over the slots: the system's own step on each live particle,
    /// then applyRules(particle, t), which gives the stage of the rule that
    /// ended it, or 0; the particles its own step ended.
    template <class ApplyRules>
    int stepSlots(float dt, ApplyRules applyRules);
    /// An update's rules by kind, when each kind comes at most once.
    struct RulesByKind {
        const ParticleRule* rule[ParticleRule::kKinds];  // null: no rule of the kind
        int stage[ParticleRule::kKinds];                 // the rule's place among them, from 1
    };
    /// The pass of `stepParticles` for rules in kind order, compiled for the
    /// set of kinds Kinds (bit k: kind k); the particles its own step ended.
    template <unsigned Kinds>
    int stepSlotsOfKinds(float dt, const RulesByKind& rules);
    using StepSlots = int (CoParticleSystem::*)(float dt, const RulesByKind& rules);
    /// The passes for the sets of kinds given, in their order.
    template <size_t... Kinds>
    static std::array<StepSlots, sizeof...(Kinds)> stepSlotsTable(std::index_sequence<Kinds...> kinds);
    /// The pass for the set of kinds (bit k: kind k).
    static StepSlots stepSlotsFor(unsigned kinds);
    /// The same pass for rules in any order: it looks at each rule's kind.
    int stepSlotsInRuleOrder(float dt, const ParticleRule* rules, int ruleCount);
    /// Moves and ages one live particle; true when that ends it.
    static bool stepParticle(Particle& p, float dt);
    /// Ends a particle during an update: onto the free stack at the update's
    /// end, after those of earlier stages (0: the system's own step, k: the
    /// k-th rule).
    void endInUpdate(int slot, int stage);
    /// Asks for the modifiers' cache lines ahead of reading their rules.
    void prefetchModifiers() const;

    WeakPtr<GameObject> m_emitterObject;
    std::vector<Particle> m_particles;                // every slot, live or free
    std::vector<int> m_freeSlots;                     // a stack: the slot freed last is handed out first
    int m_liveCount = 0;                              // slots whose life is above 0
    bool m_reportedFull = false;                      // the live cap is reported once
    std::vector<ParticleModifier*> m_modifiers;       // beside it on its object; cleared when it is killed
    std::vector<ParticleRule> m_manyRules;            // an update's rules, when there are more than kFewRules
    std::vector<std::pair<int, int>> m_pendingFrees;  // (stage, slot) ended during an update
};
using CoTemplCoParticleSystem = CoTemplT<CoParticleSystem>;
