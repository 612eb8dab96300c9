/*
 * Passes channel and text pairs from serialised writers to one reader through a fixed array of
 * bytes. tryWrite checks the free space, lays the record down from its private write position and
 * then publishes it. tryRead decodes the fields in the same order and then moves the read
 * position, from which writeAvail works out the free space.
 */
#include "core/ConsoleRing.h"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace {

void encodeU32(unsigned char* out, uint32_t v) {
    out[0] = static_cast<unsigned char>(v);
    out[1] = static_cast<unsigned char>(v >> 8);
    out[2] = static_cast<unsigned char>(v >> 16);
    out[3] = static_cast<unsigned char>(v >> 24);
}

uint32_t decodeU32(const unsigned char* in) {
    return uint32_t(in[0]) | uint32_t(in[1]) << 8 | uint32_t(in[2]) << 16 | uint32_t(in[3]) << 24;
}

}  // namespace

ConsoleRing::ConsoleRing(uint32_t capacity)
    : m_capacity(capacity), m_mask(capacity - 1), m_bytes(new unsigned char[capacity]) {
    // A power of two lets the mask stand in for a modulo, and because it divides 2^32 the index
    // stays right when a position wraps.
    assert(capacity >= 16 && (capacity & (capacity - 1)) == 0);
}

// Copies in two parts when the range crosses the end: with capacity 16, pos 30 and size 4, at is
// 14, so 2 bytes go at the end and 2 at the start. Otherwise the second copy has size 0.
void ConsoleRing::put(uint32_t pos, const void* data, size_t size) {
    const uint32_t at = pos & m_mask;
    const size_t first = std::min<size_t>(size, m_capacity - at);
    std::memcpy(&m_bytes[at], data, first);
    std::memcpy(&m_bytes[0], static_cast<const unsigned char*>(data) + first, size - first);
}

void ConsoleRing::get(uint32_t pos, void* data, size_t size) const {
    const uint32_t at = pos & m_mask;
    const size_t first = std::min<size_t>(size, m_capacity - at);
    std::memcpy(data, &m_bytes[at], first);
    std::memcpy(static_cast<unsigned char*>(data) + first, &m_bytes[0], size - first);
}

uint32_t ConsoleRing::writeAvail() const {
    // Unsigned wrap-around keeps this right after the counters pass 2^32.
    return m_readPos.load(std::memory_order_acquire) + m_capacity - m_writePos;
}

bool ConsoleRing::tryWrite(const char* channel, size_t channelLength, const char* text, size_t textLength) {
    // The sum is 64-bit, so huge lengths cannot wrap to a small one; once it fits, the casts to
    // uint32_t below lose nothing.
    if (recordSize(channelLength, textLength) > writeAvail()) return false;
    unsigned char length[4];
    uint32_t pos = m_writePos;
    encodeU32(length, static_cast<uint32_t>(channelLength));
    put(pos, length, 4);
    put(pos + 4, channel, channelLength);
    pos += 4 + static_cast<uint32_t>(channelLength);
    encodeU32(length, static_cast<uint32_t>(textLength));
    put(pos, length, 4);
    put(pos + 4, text, textLength);
    m_writePos = pos + 4 + static_cast<uint32_t>(textLength);
    m_publishedWritePos.store(m_writePos, std::memory_order_release);
    return true;
}

bool ConsoleRing::hasData() const {
    // Only the reader advances m_readPos, so relaxed is enough for it; the acquire makes the
    // record's bytes visible before tryRead copies them.
    return m_readPos.load(std::memory_order_relaxed) != m_publishedWritePos.load(std::memory_order_acquire);
}

bool ConsoleRing::tryRead(std::string& channel, std::string& text) {
    if (!hasData()) return false;
    uint32_t pos = m_readPos.load(std::memory_order_relaxed);
    unsigned char length[4];
    get(pos, length, 4);
    channel.resize(decodeU32(length));
    get(pos + 4, &channel[0], channel.size());
    pos += 4 + static_cast<uint32_t>(channel.size());
    get(pos, length, 4);
    text.resize(decodeU32(length));
    get(pos + 4, &text[0], text.size());
    pos += 4 + static_cast<uint32_t>(text.size());
    m_readPos.store(pos, std::memory_order_release);
    return true;
}

void ConsoleRing::reset() {
    m_writePos = 0;
    m_publishedWritePos.store(0);
    m_readPos.store(0);
}
