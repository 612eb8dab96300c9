#pragma once
// Shared by the sprite animation tests: a base sprite with animations made in
// memory, its frames named "<anim><index in stored order>" so that a test can
// read which one shows, and a play request built in one call.

#include "core/RefCounted.h"
#include "render/AnimPlayParams.h"
#include "render/Sprite.h"
#include "render/SpriteAnim.h"

#include <string>
#include <vector>

class SpriteAnimArt {
public:
    SpriteAnimArt() : m_base(new Sprite()), m_map(new SpriteAnimMap()) {
        m_base->m_name = "base";
        m_base->m_anims = m_map.get();
        m_map->m_baseSprite = m_base.get();
    }
    SpriteAnim& add(const std::string& name, std::vector<float> times, bool loop = false) {
        StrongPtr<SpriteAnim> anim(new SpriteAnim());
        anim->m_name = name;
        anim->m_loop = loop;
        for (size_t i = 0; i < times.size(); ++i) {
            StrongPtr<Sprite> frame(new Sprite());
            frame->m_name = name + std::to_string(i);
            frame->m_anims = m_map.get();
            anim->m_frames.push_back(frame);
        }
        anim->m_frameTimes = std::move(times);
        anim->buildReversed();
        m_map->m_anims[name] = anim;
        return *anim;
    }
    StrongPtr<Sprite> m_base;
    StrongPtr<SpriteAnimMap> m_map;
};

/// A request to play `name`; `loop` -1 keeps the animation's own looping,
/// 0 or 1 sets it.
inline StrongPtr<AnimPlayParams> animRequest(const std::string& name, float speed = 1, bool reverse = false,
                                             int loop = -1, bool clearQueue = true) {
    AnimPlayRequest r(name);
    r->m_speed = speed;
    r->m_reverse = reverse;
    if (loop >= 0) r.setLoop(loop == 1);
    r.setClearQueue(clearQueue);
    return r.params();
}
