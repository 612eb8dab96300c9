/*
 * Exercises a byte ring that carries (channel, text) records from writers to one reader.
 * tryWrite() returns false for a record that does not fit and tryRead() returns false when nothing
 * is waiting, so callers that must get through retry themselves. Two tests count bytes in a
 * 64-byte ring on one thread; the last runs both sides at once.
 */
#include "core/ConsoleRing.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

TEST(ConsoleRing, RecordsWrapAroundTheEnd) {
    ConsoleRing ring(64);
    std::string channel, text;
    // Records of 8 + 2 + 20 bytes walk the write position across the end.
    for (int i = 0; i < 10; ++i) {
        // Ten records of 30 bytes make 300, so the 64-byte ring has to be reused several times
        // over.
        const std::string t = "text-" + std::to_string(i) + std::string(14, char('a' + i));
        ASSERT_TRUE(ring.tryWrite("ch", 2, t.data(), t.size()));
        ASSERT_TRUE(ring.tryRead(channel, text));
        EXPECT_EQ(channel, "ch");
        EXPECT_EQ(text, t);
    }
    EXPECT_FALSE(ring.tryRead(channel, text));
}

TEST(ConsoleRing, FullRingRefusesWithoutTouchingUnreadData) {
    ConsoleRing ring(64);
    const std::string t(24, 'x');  // 8 + 0 + 24 = 32 bytes a record
    ASSERT_TRUE(ring.tryWrite("", 0, t.data(), t.size()));
    ASSERT_TRUE(ring.tryWrite("", 0, t.data(), t.size()));
    EXPECT_EQ(ring.writeAvail(), 0u);
    EXPECT_FALSE(ring.tryWrite("", 0, "y", 1));
    // Needs 108 bytes, more than the whole ring, so no amount of reading could ever make room for
    // it.
    EXPECT_FALSE(ring.tryWrite("", 0, std::string(100, 'z').data(), 100));
    std::string channel, text;
    ASSERT_TRUE(ring.tryRead(channel, text));
    EXPECT_EQ(text, t);
    // The read freed 32 bytes and this record takes 9. It must still come out after the older
    // unread one.
    EXPECT_TRUE(ring.tryWrite("", 0, "y", 1));
    ASSERT_TRUE(ring.tryRead(channel, text));
    EXPECT_EQ(text, t);
    ASSERT_TRUE(ring.tryRead(channel, text));
    EXPECT_EQ(text, "y");
}

// Several writers serialised by one mutex, one reader draining concurrently:
// every record arrives whole and each writer's records keep their order.
// Run under ASan/TSan, this also checks the position handover.
TEST(ConsoleRing, ConcurrentWritersAndOneReader) {
    ConsoleRing ring(4096);
    std::mutex writerMutex;
    const int kWriters = 4, kRecords = 5000;
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w) {
        writers.emplace_back([&, w] {
            const std::string channel = "w" + std::to_string(w);
            for (int i = 0; i < kRecords; ++i) {
                const std::string text = std::to_string(i) + std::string(i % 97, char('a' + w));
                for (;;) {
                    // Locked for one attempt at a time: a refused writer lets go of the mutex
                    // before it retries the same record, which keeps its own order.
                    std::lock_guard<std::mutex> lock(writerMutex);
                    if (ring.tryWrite(channel.data(), channel.size(), text.data(), text.size())) break;
                }
            }
        });
    }
    std::vector<int> next(kWriters, 0);
    int received = 0;
    bool intact = true;
    std::string channel, text;
    while (received < kWriters * kRecords) {
        if (!ring.tryRead(channel, text)) {
            std::this_thread::yield();
            continue;
        }
        const int w = channel[1] - '0';
        // next[w] is the index expected from writer w, so a lost, repeated or swapped record
        // breaks the comparison. For w = 1 and i = 100 the text is "100bbb", since 100 % 97 is 3.
        const int i = next[w]++;
        intact = intact && text == std::to_string(i) + std::string(i % 97, char('a' + w));
        ++received;
    }
    for (std::thread& t : writers) t.join();
    EXPECT_TRUE(intact);
    for (int w = 0; w < kWriters; ++w) EXPECT_EQ(next[w], kRecords);
    EXPECT_FALSE(ring.tryRead(channel, text));
}
