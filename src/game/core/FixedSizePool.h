#pragma once
/// `FixedSizePool`: memory for many small objects of one size, carved from
/// chunks the pool keeps. Objects made one after another lie side by side in
/// a few pages instead of wherever the heap's other traffic left a hole, so a
/// loop that reads one field of each of a thousand of them streams a few
/// dozen kilobytes instead of missing the caches and the address translation
/// once per object.
///
/// A freed slot is reused by the next allocation (last freed, first reused);
/// chunks are never handed back, so the pool's size is its peak. Every slot
/// is aligned for any type (`alignof(std::max_align_t)`). Safe to use from
/// any thread: one lock guards the free list and the chunks. Under
/// AddressSanitizer a free slot is poisoned, so a read through a stale
/// pointer is still reported.

#include <cstddef>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

// Whether free slots are poisoned: only in an AddressSanitizer build.
#if defined(__SANITIZE_ADDRESS__)
#define TARNWING_POOL_POISONS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TARNWING_POOL_POISONS 1
#endif
#endif
#ifndef TARNWING_POOL_POISONS
#define TARNWING_POOL_POISONS 0
#endif

class FixedSizePool {
public:
    /// Slots of at least `slotSize` bytes, `slotsPerChunk` to a chunk.
    explicit FixedSizePool(size_t slotSize, size_t slotsPerChunk = 1024);
    ~FixedSizePool();
    FixedSizePool(const FixedSizePool&) = delete;
    FixedSizePool& operator=(const FixedSizePool&) = delete;

    /// A slot of `slotSize()` bytes; throws std::bad_alloc when no chunk can be had.
    void* allocate();
    /// Gives back a slot this pool allocated.
    void deallocate(void* slot);

    size_t slotSize() const { return m_slotSize; }
    /// Chunks allocated so far (test seam).
    size_t chunkCount() const;

private:
    struct FreeSlot {
        FreeSlot* next;
    };

    const size_t m_slotSize;
    const size_t m_slotsPerChunk;
    mutable std::mutex m_mutex;
    std::vector<std::unique_ptr<char[]>> m_chunks;
    FreeSlot* m_free = nullptr;  // slots given back, the last first
    size_t m_carved = 0;         // slots of the newest chunk handed out at least once
};

/// The pool of class T's objects, for T's own `operator new` and `operator
/// delete` (defined in T's source file, so that this header stays out of
/// T's). Never destroyed: an object may still be released while statics go.
template <class T>
FixedSizePool& poolOf() {
    static FixedSizePool* pool = new FixedSizePool(sizeof(T));
    return *pool;
}

/// A slot of T's pool for an object of T's size; a class derived from T of
/// another size takes the heap's memory.
template <class T>
void* allocateInPoolOf(std::size_t size) {
    return size == sizeof(T) ? poolOf<T>().allocate() : ::operator new(size);
}

/// Gives back what `allocateInPoolOf<T>(size)` gave.
template <class T>
void freeInPoolOf(void* p, std::size_t size) {
    if (size == sizeof(T)) {
        poolOf<T>().deallocate(p);
    } else {
        ::operator delete(p);
    }
}
