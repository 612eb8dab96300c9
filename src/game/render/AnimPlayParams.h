#pragma once
/// `AnimPlayParams`: one request to play a named animation on an object,
/// handed to its animator (`CoAnimator::playAnim`). The source that plays it
/// keeps it in a queue and sets `m_done` when it ends; the caller may keep a
/// reference to watch that. `AnimPlayRequest` is the small value game code
/// builds one with.
///
/// Note the defaults: a fresh request clears the queue, and leaves looping to
/// the source unless `setLoop` is called.

#include "core/RefCounted.h"

#include <cstddef>
#include <string>

class AnimPlayParams : public RefCounted {
public:
    bool m_done = false;        ///< set by the source when the request ends; never cleared
    std::string m_name;         ///< animation name in the source's art
    float m_speed = 1.0f;       ///< factor on the request's playback rate; 0 holds it
    bool m_clearQueue = true;   ///< drop every queued request before this one is queued
    bool m_loop = false;        ///< loops; counts only when m_loopSet
    bool m_loopSet = false;     ///< m_loop decides; else the source's default
    bool m_reverse = false;     ///< play the frames from last to first
    bool m_spareFlagA = false;  ///< read by no source
    bool m_spareFlagB = true;   ///< read by no source

    /// Requests come from one pool, side by side: a crowd of looping sprites
    /// has each one's request read every think.
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size);
};

class AnimPlayRequest {
public:
    explicit AnimPlayRequest(const std::string& name);
    /// Sets `m_loop` and marks it as deciding.
    void setLoop(bool loop);
    void setClearQueue(bool clearQueue);
    AnimPlayParams* params() const { return m_params.get(); }
    AnimPlayParams* operator->() const { return m_params.get(); }

private:
    StrongPtr<AnimPlayParams> m_params;
};
