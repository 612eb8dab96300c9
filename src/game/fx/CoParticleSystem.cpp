#include "fx/CoParticleSystem.h"

#include "core/Log.h"
#include "core/Strings.h"
#include "fx/CoParticleEmitter.h"
#include "fx/FxDraw.h"
#include "fx/ParticleModifier.h"
#include "fx/ParticleStats.h"
#include "object/CoPlacement.h"
#include "object/Env.h"
#include "object/GoTempl.h"
#include "render/CoRenderLayer.h"
#include "render/CoSpriteSource.h"
#include "render/RenderManager.h"
#include "render/Sprite.h"
#include "render/Texture.h"
#include "render/Vbo.h"
#include "render/WoGraphical.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <utility>

namespace {

const size_t kCacheLine = 64;

}  // namespace

CoParticleSystem::MyDef::MyDef() {
    property("blendMode", &CoParticleSystem::m_blendMode);
    componentRef(&CoParticleSystem::m_placement);
    componentRef(&CoParticleSystem::m_spriteSource);
}

CoParticleSystem::CoParticleSystem() = default;
CoParticleSystem::~CoParticleSystem() = default;

void CoParticleSystem::start(int /*phase*/) {
    GameObject* owner = getOwner();
    Env* env = owner->getEnv();
    if (!env) {
        logLine("error",
                formatMessage("particle system on %s has no environment; it does nothing", templPathOf(owner).c_str())
                    .c_str());
        return;
    }
    // The graphics space orders what it draws by render layer: without one it would refuse the renderable.
    if (m_placement && m_spriteSource && owner->find<CoRenderLayer>()) {
        m_renderable.m_owner = owner;
        m_renderable.m_draw = [this] { draw(); };
        m_renderable.m_translucent = true;
        WoGraphical::of(*env, m_placement->m_spaceName)->addRenderable(&m_renderable);
    } else {
        logLine(
            "error",
            formatMessage("particle system on %s needs a placement, a spriteSource and a renderLayer; it draws nothing",
                          templPathOf(owner).c_str())
                .c_str());
    }
    addThinker(2.0f);

    GameObject* emitterObject = m_emitterObject.get();
    auto* emitter = emitterObject ? emitterObject->find<CoParticleEmitter>() : nullptr;
    if (emitter) {
        // A capacity only: what the emitter can have alive at its highest rate, with room to spare.
        const float want = emitter->m_lifetime.max * emitter->m_spawnRate.max * 2.0f;
        if (want > 0.0f) {
            // The free stack never holds more than there are slots: with room for them all it never grows in an update.
            const size_t reserve = size_t(std::min(want, float(kMaxReserve)));
            m_particles.reserve(reserve);
            m_freeSlots.reserve(reserve);
        }
    } else {
        logLine("error", formatMessage("particle system on %s has no particle emitter on its parent; it ends at once",
                                       templPathOf(owner).c_str())
                             .c_str());
    }
    m_liveCount = 0;
}

bool CoParticleSystem::hasRoom() {
    if (m_liveCount < kMaxLive) return true;
    if (!m_reportedFull) {
        m_reportedFull = true;
        logLine("error", formatMessage("particle system on %s holds %d live particles, the most it keeps; further "
                                       "spawns are dropped until some end",
                                       templPathOf(getOwner()).c_str(), kMaxLive)
                             .c_str());
    }
    return false;
}

Particle& CoParticleSystem::allocParticle() {
    assert(m_liveCount < kMaxLive);
    if (m_freeSlots.empty()) {
        m_freeSlots.push_back(int(m_particles.size()));
        m_particles.emplace_back();
    }
    ++m_liveCount;
    const int slot = m_freeSlots.back();
    m_freeSlots.pop_back();
    Particle& p = m_particles[size_t(slot)];
    p.fresh = true;
    return p;
}

void CoParticleSystem::freeParticle(int slot) {
    --m_liveCount;
    m_particles[size_t(slot)].life = 0.0f;
    m_freeSlots.push_back(slot);
}

// Out of line: rare, and each pass compiled for a set of rule kinds would carry a copy.
__attribute__((noinline, cold)) void CoParticleSystem::endInUpdate(int slot, int stage) {
    --m_liveCount;
    m_particles[size_t(slot)].life = 0.0f;
    m_pendingFrees.emplace_back(stage, slot);
}

void CoParticleSystem::addModifier(ParticleModifier* modifier) { m_modifiers.push_back(modifier); }

void CoParticleSystem::update(float dt) {
    // With nothing alive no slot would move and no modifier would find a
    // particle: the slots are not visited at all.
    const int liveBefore = m_liveCount;
    const int liveLeft = liveBefore > 0 ? liveBefore - stepParticles(dt) : 0;
    // Judged on what its own step left, as before the modifiers ran.
    if (liveLeft <= 0 && !isLiveObject(m_emitterObject.get())) getOwner()->kill();
}

void CoParticleSystem::prefetchModifiers() const {
    // A modifier's rule lies in its own fields, beside its side that the system sees.
    for (const ParticleModifier* modifier : m_modifiers) {
        __builtin_prefetch(modifier);
        __builtin_prefetch(reinterpret_cast<const char*>(modifier) + kCacheLine);
    }
}

bool CoParticleSystem::stepParticle(Particle& p, float dt) {
    // A particle advances by this update's step only; the time since its
    // spawn moment is added to its first update and then spent.
    const float t = p.spawnAge + dt;
    p.spawnAge = 0.0f;
    p.stepTime = t;
    p.position += p.velocity * t;
    p.angle += p.angularVelocity * t;
    p.life -= t;
    return p.life <= 0.0f;
}

namespace {

// Applies the rules of the kinds in Kinds from kind K on to a live particle
// that advanced by t, in kind order; the stage of the rule that ended it, or 0.
template <unsigned Kinds, int K = 0>
__attribute__((always_inline)) inline int applyKinds(Particle& p, float t, const ParticleRule* const* byKind,
                                                     const int* stageOf) {
    if constexpr (K == ParticleRule::kKinds) {
        return 0;
    } else {
        if constexpr (((Kinds >> K) & 1u) != 0) {
            if (byKind[K]->applyAs<ParticleRule::Kind(K)>(p, t)) return stageOf[K];
        }
        return applyKinds<Kinds, K + 1>(p, t, byKind, stageOf);
    }
}

}  // namespace

template <class ApplyRules>
int CoParticleSystem::stepSlots(float dt, ApplyRules applyRules) {
    const int count = int(m_particles.size());
    // Ending a particle never moves the array.
    Particle* const slots = m_particles.data();
    int ownEnds = 0;
    for (int i = 0; i < count; ++i) {
        Particle& p = slots[i];
        if (p.life <= 0.0f) continue;
        if (stepParticle(p, dt)) {
            endInUpdate(i, 0);
            ++ownEnds;
        } else if (const int stage = applyRules(p, p.stepTime)) {
            endInUpdate(i, stage);
        }
    }
    return ownEnds;
}

// Flattened, as the pass below: the compiler would otherwise leave a call per
// particle and per rule.
template <unsigned Kinds>
__attribute__((flatten)) int CoParticleSystem::stepSlotsOfKinds(float dt, const RulesByKind& rules) {
    const ParticleRule* const* byKind = rules.rule;
    const int* stageOf = rules.stage;
    return stepSlots(dt, [byKind, stageOf](Particle& p, float t) { return applyKinds<Kinds>(p, t, byKind, stageOf); });
}

template <size_t... Kinds>
std::array<CoParticleSystem::StepSlots, sizeof...(Kinds)> CoParticleSystem::stepSlotsTable(
    std::index_sequence<Kinds...> /*kinds*/) {
    return {{&CoParticleSystem::stepSlotsOfKinds<unsigned(Kinds)>...}};
}

CoParticleSystem::StepSlots CoParticleSystem::stepSlotsFor(unsigned kinds) {
    static const auto table = stepSlotsTable(std::make_index_sequence<size_t(1) << ParticleRule::kKinds>());
    return table[kinds];
}

__attribute__((flatten)) int CoParticleSystem::stepSlotsInRuleOrder(float dt, const ParticleRule* rules,
                                                                    int ruleCount) {
    return stepSlots(dt, [rules, ruleCount](Particle& p, float t) {
        for (int k = 0; k < ruleCount; ++k) {
            if (rules[k].apply(p, t)) return k + 1;
        }
        return 0;
    });
}

int CoParticleSystem::stepParticles(float dt) {
    g_particleUpdates += int(m_particles.size());
    // The modifiers have mostly left the cache since the last update and lie
    // apart on the heap: asked for together, their misses overlap.
    prefetchModifiers();
    ParticleRule few[kFewRules];
    ParticleRule* rules = few;
    if (m_modifiers.size() > size_t(kFewRules)) {
        m_manyRules.resize(m_modifiers.size());
        rules = m_manyRules.data();
    }
    int ruleCount = 0;
    for (const ParticleModifier* modifier : m_modifiers) {
        if (modifier->particleRule(dt, rules[ruleCount])) ++ruleCount;
    }
    // Each rule touches its own particle only, so applying them all to one
    // particle before the next gives what a pass of the system followed by a
    // pass of each modifier would, reading each particle once. The modifiers
    // of one object register in kind order, each kind once: then a pass
    // compiled for that set of kinds applies them without looking at each
    // rule's kind for each particle.
    bool inKindOrder = true;
    unsigned kinds = 0;
    RulesByKind byKind;  // read only for the kinds in the set
    for (int k = 0; k < ruleCount; ++k) {
        const int kind = int(rules[k].kind);
        assert(kind >= 0 && kind < ParticleRule::kKinds);
        if (k > 0 && kind <= int(rules[k - 1].kind)) inKindOrder = false;
        kinds |= 1u << kind;
        byKind.rule[kind] = &rules[k];
        byKind.stage[kind] = k + 1;
    }
    const int ownEnds =
        inKindOrder ? (this->*stepSlotsFor(kinds))(dt, byKind) : stepSlotsInRuleOrder(dt, rules, ruleCount);
    // Ended slots go on the stack as whole passes would have pushed them: the
    // system's own, then each modifier's, each in slot order.
    // A pass per stage rather than a stable sort, which would take a buffer
    // from the heap in every update that frees; the list is short.
    const int stages = ruleCount + 1;
    for (int stage = 0; stage < stages && !m_pendingFrees.empty(); ++stage) {
        for (const std::pair<int, int>& f : m_pendingFrees)
            if (f.first == stage) m_freeSlots.push_back(f.second);
    }
    m_pendingFrees.clear();
    return ownEnds;
}

void CoParticleSystem::onKill() {
    m_modifiers.clear();
    std::vector<Particle>().swap(m_particles);
    std::vector<int>().swap(m_freeSlots);
    m_liveCount = 0;
    m_emitterObject = nullptr;
}

void CoParticleSystem::draw() {
    const Sprite* s = m_spriteSource ? m_spriteSource->getSprite() : nullptr;
    if (!s || !s->m_texture || m_liveCount <= 0) return;
    const Texture& texture = *s->m_texture;
    RenderManager& rm = *g_renderManager;
    RenderCommand* cmd = rm.getCommand(texture.m_glName, false, m_blendMode == 1);
    // Particles are in world pixels: only the space's parallax shift and the
    // draw depth come between them and the view.
    const Mat4 f = rm.drawTransform(Mat3::translation(m_placement->parallaxOffset()), m_renderable.m_drawDepth);

    const float xs[4] = {s->m_rect[0], s->m_rect[2], s->m_rect[2], s->m_rect[0]};
    const float ys[4] = {s->m_rect[1], s->m_rect[1], s->m_rect[3], s->m_rect[3]};
    float cornerX[4], cornerY[4], us[4], vs[4];
    for (int k = 0; k < 4; ++k) {
        cornerX[k] = xs[k] - s->m_reg.x();
        cornerY[k] = ys[k] - s->m_reg.y();
        us[k] = xs[k] / texture.m_width;
        vs[k] = ys[k] / texture.m_height;
    }

    const size_t slots = m_particles.size();
    size_t slot = 0;
    int left = m_liveCount;
    while (left > 0) {
        // Fill what the batch can still index; a full batch is flushed by addVertices.
        const int room = (RenderManager::kMaxVertices - (rm.vbo() ? rm.vbo()->vertexCount() : 0)) / 4;
        const int n = std::min(left, room > 0 ? room : RenderManager::kMaxVertices / 4);
        const int base = rm.addVertices(cmd, 4 * n);
        if (base < 0) return;
        MainVertex* v = rm.vbo()->vertices() + base;
        int written = 0;
        for (; slot < slots && written < n; ++slot) {
            Particle& p = m_particles[slot];
            if (p.life <= 0.0f) continue;
            p.fresh = false;
            uint8_t color[4];
            colorToBytes(p.color, color);
            const float c = std::cos(p.angle), sn = std::sin(p.angle);
            for (int k = 0; k < 4; ++k) {
                const float ox = cornerX[k] * p.scale, oy = cornerY[k] * p.scale;
                const float x = p.position.x() + ox * c - oy * sn;
                const float y = p.position.y() + ox * sn + oy * c;
                MainVertex& out = v[4 * written + k];
                out.x = f[0] * x + f[4] * y + f[12];
                out.y = f[1] * x + f[5] * y + f[13];
                out.z = f[2] * x + f[6] * y + f[14];
                std::copy(color, color + 4, out.colorScale);
                std::fill(out.colorAdd, out.colorAdd + 4, uint8_t(0));
                out.u = us[k];
                out.v = vs[k];
            }
            ++written;
        }
        if (written < n) rm.vbo()->setVertexCount(base + 4 * written);
        std::vector<uint16_t>& indices = rm.indices()->m_indices;
        for (int q = 0; q < written; ++q) {
            const uint16_t b = uint16_t(base + 4 * q);
            const uint16_t quad[6] = {b, uint16_t(b + 1), uint16_t(b + 2), b, uint16_t(b + 2), uint16_t(b + 3)};
            indices.insert(indices.end(), quad, quad + 6);
        }
        cmd->count += 6 * written;
        if (written < n) break;  // fewer live slots than counted
        left -= n;
    }
}
