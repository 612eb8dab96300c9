/*
 * Hands out equal slots under one lock, taking from the free list first and carving the newest
 * chunk only when that list is empty. The list's links live inside the free slots themselves, so
 * it needs no memory of its own. m_carved starts at a full chunk's count, which makes the first
 * allocate create a chunk.
 */
#include "core/FixedSizePool.h"

#if TARNWING_POOL_POISONS
#include <sanitizer/asan_interface.h>
#define TARNWING_POOL_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define TARNWING_POOL_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define TARNWING_POOL_POISON(p, n) ((void)(p), (void)(n))
#define TARNWING_POOL_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace {

// Rounds up to a multiple of the strictest alignment, so slots laid end to end stay aligned: with
// an alignment of 16, size 20 becomes 32.
size_t roundedSlotSize(size_t size) {
    constexpr size_t align = alignof(std::max_align_t);
    // A free slot holds the free list's link.
    if (size < sizeof(void*)) size = sizeof(void*);
    return (size + align - 1) / align * align;
}

}  // namespace

FixedSizePool::FixedSizePool(size_t slotSize, size_t slotsPerChunk)
    : m_slotSize(roundedSlotSize(slotSize)),
      m_slotsPerChunk(slotsPerChunk ? slotsPerChunk : 1),
      m_carved(m_slotsPerChunk) {}

FixedSizePool::~FixedSizePool() {
    // The chunks go back to the heap whole: no slot of them may be poisoned then.
    for (const auto& chunk : m_chunks) TARNWING_POOL_UNPOISON(chunk.get(), m_slotSize * m_slotsPerChunk);
}

void* FixedSizePool::allocate() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (FreeSlot* slot = m_free) {
        // Must come before the read of slot->next, which lies in the poisoned slot.
        TARNWING_POOL_UNPOISON(slot, m_slotSize);
        m_free = slot->next;
        return slot;
    }
    if (m_carved == m_slotsPerChunk) {
        // operator new[] of char gives memory aligned for any type.
        m_chunks.emplace_back(new char[m_slotSize * m_slotsPerChunk]);
        TARNWING_POOL_POISON(m_chunks.back().get(), m_slotSize * m_slotsPerChunk);
        m_carved = 0;
    }
    char* slot = m_chunks.back().get() + m_slotSize * m_carved++;
    TARNWING_POOL_UNPOISON(slot, m_slotSize);
    return slot;
}

void FixedSizePool::deallocate(void* slot) {
    if (!slot) return;
    std::lock_guard<std::mutex> lock(m_mutex);
    FreeSlot* freed = static_cast<FreeSlot*>(slot);
    freed->next = m_free;
    m_free = freed;
    // Poisoned last, since the link has to be written into the slot first.
    TARNWING_POOL_POISON(slot, m_slotSize);
}

size_t FixedSizePool::chunkCount() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_chunks.size();
}
