/*
 * Gives animation requests their storage from the AnimPlayParams pool, and builds each
 * AnimPlayRequest around a freshly allocated one that its strong pointer holds from the first
 * moment.
 */
#include "render/AnimPlayParams.h"

#include "core/FixedSizePool.h"

void* AnimPlayParams::operator new(std::size_t size) { return allocateInPoolOf<AnimPlayParams>(size); }

void AnimPlayParams::operator delete(void* p, std::size_t size) { freeInPoolOf<AnimPlayParams>(p, size); }

AnimPlayRequest::AnimPlayRequest(const std::string& name) : m_params(new AnimPlayParams()) { m_params->m_name = name; }

void AnimPlayRequest::setLoop(bool loop) {
    m_params->m_loop = loop;
    m_params->m_loopSet = true;
}

void AnimPlayRequest::setClearQueue(bool clearQueue) { m_params->m_clearQueue = clearQueue; }
