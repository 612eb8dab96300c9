/*
 * Holds the global table list and derives an animation's backward playing lists from its forward
 * ones.
 */
#include "render/SpriteAnim.h"

#include "render/Sprite.h"

std::vector<StrongPtr<SpriteAnimMap>> g_spriteAnimMaps;

void SpriteAnim::buildReversed() {
    m_framesReversed.assign(m_frames.rbegin(), m_frames.rend());
    m_frameTimesReversed.clear();
    const size_t n = m_frameTimes.size();
    if (n == 0) return;
    const float length = m_frameTimes[n - 1];
    // End times 1, 3, 6 become 3, 5, and then 6 below.
    for (size_t i = n - 1; i-- > 0;) m_frameTimesReversed.push_back(length - m_frameTimes[i]);
    m_frameTimesReversed.push_back(length);
}
