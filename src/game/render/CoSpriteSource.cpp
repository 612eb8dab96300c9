#include "render/CoSpriteSource.h"

#include "object/CoPlacement.h"
#include "render/CoAnimator.h"
#include "render/SpriteQuad.h"
#include "render/WoGraphical.h"

#include <algorithm>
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

namespace {

Sprite* baseSpriteOf(const Sprite* sprite) {
    return sprite && sprite->m_anims ? sprite->m_anims->m_baseSprite : nullptr;
}

bool isLooping(const AnimPlayParams& request, const SpriteAnim& anim) {
    return request.m_loopSet ? request.m_loop : anim.m_loop;
}

// An animation that cannot be stepped: no frames, times that do not match its
// frames, or a loop of no length (which would wrap with fmod(t, 0)).
bool isPlayable(const AnimPlayParams& request, const SpriteAnim& anim) {
    const auto& frames = request.m_reverse ? anim.m_framesReversed : anim.m_frames;
    const auto& times = request.m_reverse ? anim.m_frameTimesReversed : anim.m_frameTimes;
    if (frames.empty() || times.empty() || times.size() > frames.size()) return false;
    return !isLooping(request, anim) || times.back() > 0;
}

}  // namespace

void CoSpriteSource::feedSpriteQuad(WoGraphical* space, const Renderable* renderable) {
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
    if (params->m_clearQueue) {
        m_queue.clear();
        if (Sprite* base = baseSpriteOf(m_sprite.get())) show(base);
    }
    m_queue.push_back(params);
    if (m_queue.size() == 1) startNextAnim();
}

AnimPlayParams* CoSpriteSource::currentAnim() const { return m_queue.empty() ? nullptr : m_queue.front().get(); }

bool CoSpriteSource::hasAnim(const std::string& name) const {
    if (!m_sprite || !m_sprite->m_anims) return false;
    return m_sprite->m_anims->m_anims.count(name) != 0;
}

void CoSpriteSource::start(int /*phase*/) { addThinker(1.0f); }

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
        while (m_frameIndex < int(times.size()) && m_time > times[size_t(m_frameIndex)]) ++m_frameIndex;
        // Only a time past the length could run off the end, and that was handled above.
        m_frameIndex = std::min(m_frameIndex, int(frames.size()) - 1);
        // Most steps stay on the same frame: nothing to move or tell then.
        show(frames[size_t(m_frameIndex)].get());
        return;
    }
}
