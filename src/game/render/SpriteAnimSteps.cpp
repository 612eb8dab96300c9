#include "render/SpriteAnimSteps.h"

#include "object/Component.h"
#include "object/Env.h"
#include "object/GameObject.h"
#include "object/WoThinker.h"
#include "render/AnimPlayParams.h"
#include "render/CoSpriteSource.h"
#include "render/SpriteAnim.h"
#include "render/WoGraphical.h"

#include <cmath>
#include <utility>

namespace {

constexpr size_t kPrefetchAhead = 24;  // members between the one stepping and the one whose data is asked for

// The thinker that steps a space's members, on an object of its own that is
// always live and active, so that no member's object decides for the rest.
class SpriteAnimStepper : public Component {
public:
    explicit SpriteAnimStepper(SpriteAnimSteps* steps) : m_steps(steps) {}
    void update(float dt) override {
        if (m_steps) m_steps->stepAll(dt);
    }
    SpriteAnimSteps* m_steps;  // null once the steps are gone
};

// Asks for the lines a step reads of a member's object (null: none) and
// request. The object's state and kept activity lie at its end and its parent
// (for an activity no longer kept) just past its public fields, far from its
// start: hints only, a wrong guess costs nothing.
void prefetchStepReads(const GameObject* owner, const AnimPlayParams* request) {
    if (owner) {
        prefetchLifeOf(owner);
        __builtin_prefetch(reinterpret_cast<const char*>(&owner->m_killedEvent + 1));
    }
    __builtin_prefetch(&request->m_speed);
    __builtin_prefetch(&request->m_reverse);
}

}  // namespace

SpriteAnimSteps::SpriteAnimSteps(Env* env, WoGraphical* space) : m_env(env), m_space(space) {}

SpriteAnimSteps::~SpriteAnimSteps() {
    if (m_stepper) static_cast<SpriteAnimStepper&>(*m_stepper).m_steps = nullptr;
    // The thinker drops the stepper once its object is gone.
    m_stepperObject = nullptr;
    while (!m_steps.empty()) {
        const Member m = leave(int(m_steps.size()) - 1);
        m.source->resumeFrom(m);
    }
}

int SpriteAnimSteps::join(const Member& member) {
    if (!m_stepper && m_env && m_env->getThinker()) {
        m_stepperObject = new GameObject();
        m_stepper = new SpriteAnimStepper(this);
        m_stepper->setOwner(m_stepperObject.get());
        // Just ahead of the sources: where the first of them would have stepped.
        m_env->getThinker()->add(m_stepper.get(), std::nextafter(CoSpriteSource::kThinkPriority, -INFINITY), false);
    }
    // Without a thinker of its own nothing would step the member: it goes on stepping itself.
    if (!m_stepper) return -1;
    member.source->setThinkIdle(true);
    m_steps.push_back(Step{member.request, member.anim, member.shown, member.time, member.frameIndex});
    m_held.push_back(
        Held{member.source, member.owner, member.quadRenderable, m_space->spriteQuadSlotOf(member.quadRenderable)});
    m_active.push_back(member.active);
    m_askedAt = 0;  // nothing is known of its object yet
    return int(m_steps.size()) - 1;
}

void SpriteAnimSteps::moveSlot(size_t from, size_t to) {
    m_steps[to] = m_steps[from];
    m_held[to] = std::move(m_held[from]);
    m_active[to] = m_active[from];
    m_held[to].source->movedToAnimStep(int(to));
}

SpriteAnimSteps::Member SpriteAnimSteps::leave(int slot) {
    const size_t at = size_t(slot);
    const Step& step = m_steps[at];
    Member out;
    out.source = m_held[at].source;
    out.owner = m_held[at].owner;
    out.request = step.request;
    out.anim = step.anim;
    out.shown = step.shown;
    out.quadRenderable = m_held[at].quadRenderable;
    out.time = step.time;
    out.frameIndex = step.frameIndex;
    out.active = m_active[at] != 0;
    if (at + 1 != m_steps.size()) moveSlot(m_steps.size() - 1, at);
    m_steps.pop_back();
    m_held.pop_back();
    m_active.pop_back();
    out.source->setThinkIdle(false);
    return out;
}

void SpriteAnimSteps::stepAll(float dt) {
    const uint64_t changes = GameObject::liveActiveChangeCount();
    // A member that leaves hands its slot to the last one, which has not stepped yet.
    for (size_t i = 0; i < m_steps.size();) {
        // Looked at for each member: a join in the loop, or a change made by
        // what a leaving member runs, sends the rest back to their objects.
        const bool known = m_askedAt == GameObject::liveActiveChangeCount();
        // The requests (and, while they are asked, the objects) lie all over
        // the heap: ask for those of a member a few ahead while this one steps.
        if (i + kPrefetchAhead < m_steps.size()) {
            const GameObject* owner = known ? nullptr : m_held[i + kPrefetchAhead].owner.get();
            prefetchStepReads(owner, m_steps[i + kPrefetchAhead].request);
        }
        if (!known) {
            GameObject* owner = m_held[i].owner.get();
            if (!isLiveObject(owner)) {
                // As the thinker drops the source of a dead object: no step.
                m_held[i].source->leaveAnimSteps();
                continue;
            }
            m_active[i] = owner->isActive();
        }
        if (!m_active[i]) {
            ++i;
            continue;
        }
        Step& m = m_steps[i];
        const AnimPlayParams& request = *m.request;
        const SpriteAnim& anim = *m.anim;
        if (!CoSpriteSource::loopsForGood(request, anim)) {
            // The request was changed while it played: its source steps it as
            // a request of that kind at its own turn, which is still to come.
            m_held[i].source->leaveAnimSteps();
            continue;
        }
        const auto& frames = request.m_reverse ? anim.m_framesReversed : anim.m_frames;
        const auto& times = request.m_reverse ? anim.m_frameTimesReversed : anim.m_frameTimes;
        m.time += request.m_speed * dt;
        const float length = times.back();
        if (m.time > length) {
            m.time = std::fmod(m.time, length);
            m.frameIndex = 0;
        }
        m.frameIndex = CoSpriteSource::frameIndexAt(times, frames.size(), m.frameIndex, m.time);
        Sprite* frame = frames[size_t(m.frameIndex)].get();
        if (frame != m.shown) {
            m.shown = frame;
            m_shown.push_back(Shown{i, frame});
        }
        ++i;
    }
    // Every member's answer was learnt at this count unless something changed in the loop.
    m_askedAt = GameObject::liveActiveChangeCount() == changes ? changes : 0;
    // Each change is a chain of two cold reads, the member's quad slot and the
    // quad: asked for a stage at a time over every change, their misses overlap.
    for (const Shown& s : m_shown) __builtin_prefetch(&m_held[s.slot]);
    for (const Shown& s : m_shown) m_space->prefetchSpriteQuadSlot(m_held[s.slot].quadSlot);
    for (const Shown& s : m_shown) {
        Held& held = m_held[s.slot];
        m_space->showInSpriteQuad(held.quadRenderable, held.quadSlot, s.frame);
    }
    m_shown.clear();
}
