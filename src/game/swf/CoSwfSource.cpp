#include "swf/CoSwfSource.h"

#include "core/Log.h"
#include "core/Strings.h"
#include "object/PropertyCodec.h"
#include "render/CoAnimator.h"
#include "swf/Swf.h"

#include <algorithm>
#include <cmath>

SwfSprite* PropertyKept<SwfSprite*>::resolve(const std::string& path) {
    if (path.empty()) return nullptr;
    return findSwfSprite(path);
}

CoSwfSource::MyDef::MyDef() {
    property("sprite", &CoSwfSource::setSprite);
    componentRef(&CoSwfSource::m_animator);
    installHook<CoAnimator>();
}

StrongPtr<CoTempl> CoSwfSource::MyDef::createTemplate(const TiXmlElement* element) {
    return StrongPtr<CoTempl>(new CoTemplCoSwfSource(element));
}

CoTemplCoSwfSource::CoTemplCoSwfSource(const TiXmlElement* element) : CoTemplT<CoSwfSource>(element) {
    const TiXmlElement* sprite = element ? element->FirstChildElement("sprite") : nullptr;
    if (sprite) m_spriteLocation = elementLocation(*sprite);
}

StrongPtr<Component> CoTemplCoSwfSource::instantiate(Component* existing) {
    StrongPtr<Component> made = CoTemplT<CoSwfSource>::instantiate(existing);
    // A sprite the component holds now was found, by this build from this
    // template's path or before it from a parent's: only a missing one needs
    // the look below, which every bullet would otherwise pay for.
    if (m_missingReported) return made;
    if (made && made->getDef() == getDef() && static_cast<CoSwfSource*>(made.get())->sprite()) return made;
    const std::string* path = get<std::string>("sprite");
    // A name that could never be an export is refused, and reported, where objects are built.
    if (!m_missingReported && path && !path->empty() && isSafeSwfExportName(*path) && !findSwfSprite(*path)) {
        // Once per template: a level full of such objects would flood the log.
        m_missingReported = true;
        logLine("error", formatMessage("%s: the SWF sprite %s is not exported by any movie; the object shows nothing",
                                       m_spriteLocation.c_str(), path->c_str())
                             .c_str());
    }
    return made;
}

CoSwfSource::CoSwfSource() = default;

void CoSwfSource::start(int /*phase*/) { addThinker(0.0f); }

void CoSwfSource::startNextAnim() {
    if (!m_sprite) return;
    while (!m_queue.empty()) {
        AnimPlayParams& head = *m_queue.front();
        auto found = m_sprite->anims.find(head.m_name);
        if (found == m_sprite->anims.end() || !found->second) {
            head.m_done = true;
            m_queue.erase(m_queue.begin());
            continue;
        }
        m_animSprite = found->second;
        m_frameTime = 0;
        m_reverse = head.m_reverse;
        return;
    }
}

void CoSwfSource::playAnim(AnimPlayParams* params) {
    if (!params) return;
    setThinkIdle(false);
    if (params->m_clearQueue) {
        m_queue.clear();
        m_animSprite = nullptr;
    }
    m_queue.push_back(params);
    if (m_queue.size() == 1) startNextAnim();
}

AnimPlayParams* CoSwfSource::currentAnim() const { return m_queue.empty() ? nullptr : m_queue.front().get(); }

bool CoSwfSource::hasAnim(const std::string& name) const { return m_sprite && m_sprite->anims.count(name) != 0; }

void CoSwfSource::update(float dt) {
    // Still art (most of a ship's) has nothing to advance until an animation is played.
    if (!m_animSprite || m_queue.empty()) {
        setThinkIdle(true);
        return;
    }
    const float animatorSpeed = m_animator ? m_animator->m_speed : 1.0f;
    while (!m_queue.empty()) {
        AnimPlayParams& r = *m_queue.front();
        const bool looping = r.m_loopSet ? r.m_loop : true;
        m_frameTime += animatorSpeed * r.m_speed * dt * kFramesPerSecond;
        // A time that stopped being a number (an infinite speed) restarts the animation.
        if (!std::isfinite(m_frameTime)) m_frameTime = 0;
        const float n = m_animSprite ? float(m_animSprite->frames.size()) : 0.0f;
        if (looping) {
            // An animation without frames has no length to wrap at.
            m_frameTime = n > 0 ? std::fmod(m_frameTime, n) : 0.0f;
            // One frame (a gun's resting barrel, a button's still face) shows
            // at any time, and a loop never ends to start what waits behind
            // it: until the next play there is nothing to advance.
            if (n <= 1.0f) setThinkIdle(true);
            return;
        }
        if (m_frameTime < n) return;
        r.m_done = true;
        if (m_animator) m_animator->m_lastFinished = r.m_name;
        m_queue.erase(m_queue.begin());
        startNextAnim();
        dt = 0;
    }
}

int CoSwfSource::currentFrameIndex() const {
    if (!m_animSprite) return 0;
    const int n = int(m_animSprite->frames.size());
    const float t = m_reverse ? float(n) - m_frameTime : m_frameTime;
    // Within int range before converting; the clamp below takes it to the frames.
    const int i = t >= float(n) ? n : (t <= 0 ? 0 : int(t));
    return std::max(std::min(i, n - 1), 0);
}
