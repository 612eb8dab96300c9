/*
 * Exercises a pool that cuts chunks into equal slots and hands them out one at a time. The tests
 * fix the slot size and alignment, the order in which freed slots come back, and the moment a
 * second chunk is added. Where the build poisons freed memory, a death test also reads a slot
 * after its release.
 */
#include "core/FixedSizePool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

namespace {

uintptr_t addressOf(const void* p) { return reinterpret_cast<uintptr_t>(p); }

}  // namespace

TEST(FixedSizePool, SlotsMadeOneAfterAnotherLieSideBySideAndAligned) {
    struct SizeCase {
        size_t asked;
        size_t slot;
    };
    // A slot is the asked size rounded up to a multiple of 16: 17 becomes 32, 80 stays 80 and 81
    // becomes 96.
    const SizeCase cases[] = {{1, 16}, {8, 16}, {16, 16}, {17, 32}, {80, 80}, {81, 96}};
    for (const SizeCase& c : cases) {
        // Eight slots to a chunk, so the eight allocations below fill exactly one and the count
        // must still be 1.
        FixedSizePool pool(c.asked, 8);
        EXPECT_EQ(pool.slotSize(), c.slot) << c.asked;
        void* first = pool.allocate();
        EXPECT_EQ(addressOf(first) % alignof(std::max_align_t), 0u) << c.asked;
        void* previous = first;
        for (int i = 1; i < 8; ++i) {
            void* next = pool.allocate();
            EXPECT_EQ(addressOf(next), addressOf(previous) + c.slot) << c.asked << " slot " << i;
            previous = next;
        }
        EXPECT_EQ(pool.chunkCount(), 1u) << c.asked;
    }
}

TEST(FixedSizePool, ReusesTheLastFreedSlotAndAddsAChunkOnlyWhenFull) {
    FixedSizePool pool(24, 4);
    std::vector<void*> slots;
    for (int i = 0; i < 4; ++i) slots.push_back(pool.allocate());
    EXPECT_EQ(pool.chunkCount(), 1u);

    pool.deallocate(slots[1]);
    pool.deallocate(slots[3]);
    // Slot 1 was freed before slot 3, so 3 comes back first.
    EXPECT_EQ(pool.allocate(), slots[3]);
    EXPECT_EQ(pool.allocate(), slots[1]);
    EXPECT_EQ(pool.chunkCount(), 1u);

    // Full now: the next slot is a new chunk's.
    void* fifth = pool.allocate();
    EXPECT_EQ(pool.chunkCount(), 2u);
    slots.push_back(fifth);
    const std::set<void*> distinct(slots.begin(), slots.end());
    EXPECT_EQ(distinct.size(), slots.size());

    // Every slot holds its own bytes: writing one leaves its neighbours as they were.
    for (size_t i = 0; i < slots.size(); ++i) std::memset(slots[i], int(i + 1), pool.slotSize());
    // Checked only after all slots are filled, so a write spilling either way shows up.
    for (size_t i = 0; i < slots.size(); ++i) {
        const auto* bytes = static_cast<const unsigned char*>(slots[i]);
        for (size_t b = 0; b < pool.slotSize(); ++b) ASSERT_EQ(bytes[b], i + 1) << "slot " << i << " byte " << b;
    }
    pool.deallocate(nullptr);  // as delete of a null pointer: nothing
    EXPECT_NE(pool.allocate(), nullptr);
}

#if TARNWING_POOL_POISONS
TEST(FixedSizePoolDeathTest, AReadOfAFreedSlotIsReported) {
    FixedSizePool pool(32, 4);
    // Volatile keeps the compiler from dropping the discarded read below.
    auto* slot = static_cast<volatile int*>(pool.allocate());
    slot[2] = 7;
    pool.deallocate(const_cast<int*>(slot));
    EXPECT_DEATH((void)slot[2], "use-after-poison");
}
#endif
