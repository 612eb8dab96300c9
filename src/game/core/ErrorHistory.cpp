/*
 * Keeps a bounded text in two buffers, one published and one spare. A change builds the complete
 * new text in the spare and then switches the atomic pointer, so publishedText needs no lock. The
 * mutex serialises append, clear and text among themselves.
 */
#include "core/ErrorHistory.h"

#include <cstring>

ErrorHistory::ErrorHistory() : m_buffers{}, m_published(&m_buffers[0]) {}

// The caller must hold m_mutex and keep length within kCapacity; neither is checked here.
void ErrorHistory::publish(const char* text, size_t length) {
    Buffer* spare = (m_published.load(std::memory_order_relaxed) == &m_buffers[0]) ? &m_buffers[1] : &m_buffers[0];
    std::memcpy(spare->bytes, text, length);
    spare->length = length;
    m_published.store(spare, std::memory_order_release);
}

void ErrorHistory::append(const char* line) {
    std::lock_guard<std::mutex> lock(m_mutex);
    const Buffer* current = m_published.load(std::memory_order_relaxed);
    size_t lineLength = std::strlen(line);
    if (lineLength > kCapacity - 1) {
        // Moves the start forward so that the end of the line is kept, leaving one byte for the
        // newline.
        line += lineLength - (kCapacity - 1);
        lineLength = kCapacity - 1;
    }
    const size_t needed = lineLength + 1;

    // Drop whole lines from the front until the new one fits.
    size_t keepFrom = 0;
    // With 65530 bytes held and 10 needed, the total passes 65536, so a first line of 20 bytes
    // goes and 65510 stay. If no newline is found everything goes, which ends the loop because
    // needed is at most kCapacity.
    while (current->length - keepFrom + needed > kCapacity) {
        const void* newline = std::memchr(current->bytes + keepFrom, '\n', current->length - keepFrom);
        keepFrom =
            newline ? static_cast<size_t>(static_cast<const char*>(newline) - current->bytes) + 1 : current->length;
    }
    const size_t kept = current->length - keepFrom;

    Buffer* spare = (current == &m_buffers[0]) ? &m_buffers[1] : &m_buffers[0];
    std::memcpy(spare->bytes, current->bytes + keepFrom, kept);
    std::memcpy(spare->bytes + kept, line, lineLength);
    spare->bytes[kept + lineLength] = '\n';
    spare->length = kept + needed;
    // Release comes after the bytes and the length are written, so a reader that loads this
    // pointer with acquire sees both.
    m_published.store(spare, std::memory_order_release);
}

std::string ErrorHistory::text() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    const Buffer* current = m_published.load(std::memory_order_acquire);
    return std::string(current->bytes, current->length);
}

void ErrorHistory::clear() {
    std::lock_guard<std::mutex> lock(m_mutex);
    publish("", 0);
}

const char* ErrorHistory::publishedText(size_t* length) const {
    const Buffer* current = m_published.load(std::memory_order_acquire);
    *length = current->length;
    return current->bytes;
}

ErrorHistory& errorHistory() {
    // Never destroyed: a crash during exit must still find it.
    static ErrorHistory* history = new ErrorHistory;
    return *history;
}
