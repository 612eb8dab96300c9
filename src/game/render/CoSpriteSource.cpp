#include "render/CoSpriteSource.h"

#include "object/CoPlacement.h"
#include "render/CoAnimator.h"
#include "render/SpriteQuad.h"
#include "render/WoGraphical.h"

#include <algorithm>
#include <cassert>
#include <cmath>

StrongPtr<Sprite> PropertyKept<StrongPtr<Sprite>>::resolve(const std::string& path) {
    // An empty element still sets the property: to no sprite.
    if (path.empty()) return nullptr;
    return Sprite::find(path);
}

CoSpriteSource::MyDef::MyDef() {
    property("sprite", &CoSpriteSource::setSprite);
    property("wrapX", &CoSpriteSource::m_wrapX);
    property("wrapY", &CoSpriteSource::m_wrapY);
    componentRef(&CoSpriteSource::m_placement);
    installHook<CoAnimator>();
}

CoSpriteSource::CoSpriteSource() = default;

CoSpriteSource::~CoSpriteSource() { leaveAnimSteps(); }

namespace {

Sprite* baseSpriteOf(const Sprite* sprite) {
    return sprite && sprite->m_anims ? sprite->m_anims->m_baseSprite : nullptr;
}

bool isLooping(const AnimPlayParams& request, const SpriteAnim& anim) {
    return request.m_loopSet ? request.m_loop : anim.m_loop;
}

SpriteAnimSteps* animStepsOf(WoGraphical* space) { return space ? &space->animSteps() : nullptr; }

// An animation that cannot be stepped: no frames, times that do not match its
// frames, or a loop of no length (which would wrap with fmod(t, 0)).
bool isPlayable(const AnimPlayParams& request, const SpriteAnim& anim) {
    const auto& frames = request.m_reverse ? anim.m_framesReversed : anim.m_frames;
    const auto& times = request.m_reverse ? anim.m_frameTimesReversed : anim.m_frameTimes;
    if (frames.empty() || times.empty() || times.size() > frames.size()) return false;
    return !isLooping(request, anim) || times.back() > 0;
}

}  // namespace

bool CoSpriteSource::loopsForGood(const AnimPlayParams& request, const SpriteAnim& anim) {
    return isLooping(request, anim) && anim.m_loopDuration == 0;
}

int CoSpriteSource::frameIndexAt(const std::vector<float>& times, size_t frameCount, int from, float time) {
    int i = from;
    while (i < int(times.size()) && time > times[size_t(i)]) ++i;
    return std::min(i, int(frameCount) - 1);
}

Sprite* CoSpriteSource::getSprite() const {
    // A member's steps outlive its membership: they hand every member back before they go.
    return m_animStep >= 0 ? m_quadSpace.get()->animSteps().shown(m_animStep) : m_sprite.get();
}

float CoSpriteSource::time() const {
    return m_animStep >= 0 ? m_quadSpace.get()->animSteps().time(m_animStep) : m_time;
}

int CoSpriteSource::currentFrameIndex() const {
    return m_animStep >= 0 ? m_quadSpace.get()->animSteps().frameIndex(m_animStep) : m_frameIndex;
}

void CoSpriteSource::joinAnimSteps() {
    SpriteAnimSteps* steps = animStepsOf(m_quadSpace.get());
    if (m_animStep >= 0 || !steps || m_queue.empty() || !m_animation || !getOwner()) return;
    AnimPlayParams* head = m_queue.front().get();
    if (!loopsForGood(*head, *m_animation)) return;
    SpriteAnimSteps::Member member;
    member.source = this;
    member.owner = getOwner();
    member.request = head;
    member.anim = m_animation.get();
    member.shown = m_sprite.get();
    member.quadRenderable = m_quadRenderable;
    member.time = m_time;
    member.frameIndex = m_frameIndex;
    m_animStep = steps->join(member);
}

void CoSpriteSource::leaveAnimSteps() {
    // Every update of a source that steps itself asks: the cheap answer first.
    if (m_animStep < 0) return;
    SpriteAnimSteps* steps = animStepsOf(m_quadSpace.get());
    if (!steps) {
        // The space went, and its steps handed every member back first.
        m_animStep = -1;
        return;
    }
    resumeFrom(steps->leave(m_animStep));
}

void CoSpriteSource::resumeFrom(const SpriteAnimSteps::Member& member) {
    m_animStep = -1;
    m_sprite = member.shown;
    m_time = member.time;
    m_frameIndex = member.frameIndex;
}

void CoSpriteSource::onKill() { leaveAnimSteps(); }

void CoSpriteSource::setSprite(const StrongPtr<Sprite>& sprite) {
    // The steps show the animation's frames over whatever was set: the source decides again.
    leaveAnimSteps();
    show(sprite.get());
}

void CoSpriteSource::feedSpriteQuad(WoGraphical* space, const Renderable* renderable) {
    leaveAnimSteps();
    m_quadSpace = space;
    m_quadRenderable = renderable;
}

void CoSpriteSource::show(Sprite* sprite) {
    if (m_sprite.get() == sprite) return;
    m_sprite = sprite;
    WoGraphical* space = m_quadSpace.get();
    if (SpriteQuad* q = space ? space->spriteQuadOf(m_quadRenderable) : nullptr) q->shown = sprite;
}

void CoSpriteSource::playAnim(AnimPlayParams* params) {
    if (!params) return;
    leaveAnimSteps();
    if (params->m_clearQueue) {
        m_queue.clear();
        if (Sprite* base = baseSpriteOf(m_sprite.get())) show(base);
    }
    m_queue.push_back(params);
    if (m_queue.size() == 1) startNextAnim();
    thinkOnlyWhilePlaying();
}

AnimPlayParams* CoSpriteSource::currentAnim() const { return m_queue.empty() ? nullptr : m_queue.front().get(); }

bool CoSpriteSource::hasAnim(const std::string& name) const {
    const Sprite* sprite = getSprite();
    if (!sprite || !sprite->m_anims) return false;
    return sprite->m_anims->m_anims.count(name) != 0;
}

void CoSpriteSource::start(int /*phase*/) {
    addThinker(kThinkPriority);
    thinkOnlyWhilePlaying();
}

void CoSpriteSource::thinkOnlyWhilePlaying() {
    // Asked only where the source steps itself: the steps keep a source they
    // step idle, and wake it when they hand it back.
    assert(m_animStep < 0);
    // With no request playing an update does nothing: the thinker passes the
    // source by until a request comes.
    setThinkIdle(m_queue.empty() || !m_animation);
}

void CoSpriteSource::startNextAnim() {
    while (m_sprite) {
        if (m_queue.empty()) {
            if (m_animation && !m_animation->m_maintainLast) {
                if (Sprite* base = baseSpriteOf(m_sprite.get())) show(base);
            }
            m_animation = nullptr;
            return;
        }
        AnimPlayParams& head = *m_queue.front();
        SpriteAnim* found = nullptr;
        if (m_sprite->m_anims) {
            auto it = m_sprite->m_anims->m_anims.find(head.m_name);
            if (it != m_sprite->m_anims->m_anims.end()) found = it->second.get();
        }
        if (!found) {
            m_queue.erase(m_queue.begin());  // not done: the name is unknown
            continue;
        }
        if (!isPlayable(head, *found)) {
            // Nothing to show and nothing to time: the request is over as soon as it starts.
            head.m_done = true;
            m_queue.erase(m_queue.begin());
            if (Sprite* base = baseSpriteOf(m_sprite.get())) show(base);
            m_animation = nullptr;
            continue;
        }
        m_animation = found;
        m_loopLeft = found->m_loopDuration;
        m_frameIndex = 0;
        m_time = 0;
        show(head.m_reverse ? found->m_framesReversed.front().get() : found->m_frames.front().get());
        return;
    }
    // No sprite: nothing can play.
    m_queue.clear();
}

void CoSpriteSource::finishHead() {
    m_queue.front()->m_done = true;
    m_queue.erase(m_queue.begin());
    startNextAnim();
}

void CoSpriteSource::update(float dt) {
    // Called while stepped by the steps: its object was killed or it changed objects.
    leaveAnimSteps();
    while (!m_queue.empty() && m_animation) {
        const AnimPlayParams& request = *m_queue.front();
        const SpriteAnim& anim = *m_animation;
        const auto& frames = request.m_reverse ? anim.m_framesReversed : anim.m_frames;
        const auto& times = request.m_reverse ? anim.m_frameTimesReversed : anim.m_frameTimes;
        const bool looping = isLooping(request, anim);

        m_time += request.m_speed * dt;
        if (looping && anim.m_loopDuration != 0) {
            m_loopLeft -= request.m_speed * dt;
            if (m_loopLeft <= 0) {
                dt = -m_loopLeft;
                finishHead();
                continue;
            }
        }
        const float length = times.back();
        if (m_time > length) {
            if (looping) {
                m_time = std::fmod(m_time, length);
                m_frameIndex = 0;
            } else {
                show(frames.back().get());
                dt = m_time - length;
                finishHead();
                continue;
            }
        }
        // Only a time past the length could run off the end, and that was handled above.
        m_frameIndex = frameIndexAt(times, frames.size(), m_frameIndex, m_time);
        // Most steps stay on the same frame: nothing to move or tell then.
        show(frames[size_t(m_frameIndex)].get());
        joinAnimSteps();
        return;
    }
    thinkOnlyWhilePlaying();
}
