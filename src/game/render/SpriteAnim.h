#pragma once
/// The animation table of a sprite file: `SpriteAnimMap` holds the file's
/// `SpriteAnim`s by name and points back at the file's base sprite. Every
/// sprite of one file (the base and each animation frame) points at the same
/// table. Tables are kept alive by `g_spriteAnimMaps` for the whole run.

#include "core/RefCounted.h"

#include <map>
#include <string>
#include <vector>

class Sprite;

/// A named moment of an animation: `m_time` is the frame number the settings
/// gave; the animation's `m_eventTimes` holds the same moment in seconds.
class SpriteAnimEvent : public RefCounted {
public:
    float m_time = 0;
    std::string m_name;
};

class SpriteAnim : public RefCounted {
public:
    std::string m_name;
    bool m_loop = true;                       ///< repeats unless a request says otherwise
    std::vector<StrongPtr<Sprite>> m_frames;  ///< in playing order (a sprite may repeat)
    std::vector<StrongPtr<Sprite>> m_framesReversed;
    std::vector<float> m_frameTimes;          ///< cumulative end time of each frame, seconds; last is the length
    std::vector<float> m_frameTimesReversed;  ///< the same for playing backwards
    float m_loopDuration = 0;                 ///< seconds after which a looping request ends; 0 never
    bool m_maintainLast = false;              ///< keep the last frame once the queue runs empty
    std::vector<StrongPtr<SpriteAnimEvent>> m_events;
    std::vector<float> m_eventTimes;  ///< seconds, one per event

    /// Fills the reversed lists from the forward ones: with n times t and
    /// length L, L - t[n-2], ..., L - t[0], then L.
    void buildReversed();
};

class SpriteAnimMap : public RefCounted {
public:
    std::map<std::string, StrongPtr<SpriteAnim>> m_anims;
    Sprite* m_baseSprite = nullptr;  ///< the file's base sprite (held by the sprite cache)
};

/// Every animation table ever loaded, in load order.
extern std::vector<StrongPtr<SpriteAnimMap>> g_spriteAnimMaps;
