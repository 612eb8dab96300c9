#pragma once
/// The byte ring between log writers and the console sender thread. A record
/// is u32 channel length, channel bytes, u32 text length, text bytes
/// (little-endian, no terminators), and may wrap around the end.
///
/// Positions are u32 counters that only grow; a position is used modulo the
/// capacity (a power of two). Writers must be serialised by the caller (the
/// console mutex); there is exactly one reader. The writer publishes its
/// position with release only after the whole record is in place, and the
/// reader frees space with release only after it has copied the record out,
/// so neither side ever sees half a record or overwrites unread bytes.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class ConsoleRing {
public:
    static constexpr uint32_t kDefaultCapacity = 1u << 20;  // 1 MiB

    /// capacity must be a power of two.
    explicit ConsoleRing(uint32_t capacity = kDefaultCapacity);

    uint32_t capacity() const { return m_capacity; }

    /// Bytes one record of these lengths takes in the ring.
    static uint64_t recordSize(size_t channelLength, size_t textLength) {
        return 8 + uint64_t(channelLength) + uint64_t(textLength);
    }

    /// Writer side (serialised by the caller). Writes one record and publishes
    /// it, or returns false and changes nothing when it does not fit in the
    /// free space: unread data is never overwritten.
    bool tryWrite(const char* channel, size_t channelLength, const char* text, size_t textLength);
    /// Free bytes as the writer sees them.
    uint32_t writeAvail() const;

    /// Reader side (one thread). True when a published record is waiting.
    bool hasData() const;
    /// Copies out the next record and frees its space; false when none.
    bool tryRead(std::string& channel, std::string& text);

    /// Forgets everything. Neither side may be running.
    void reset();

private:
    void put(uint32_t pos, const void* data, size_t size);
    void get(uint32_t pos, void* data, size_t size) const;

    const uint32_t m_capacity;
    const uint32_t m_mask;
    std::unique_ptr<unsigned char[]> m_bytes;
    uint32_t m_writePos = 0;                       // writer only
    std::atomic<uint32_t> m_publishedWritePos{0};  // writer -> reader
    std::atomic<uint32_t> m_readPos{0};            // reader -> writer
};
