#pragma once
/// The recent lines of log channel "error", each ending in "\n", kept for the
/// comment of a crash report. Bounded: when a new line would pass kCapacity
/// bytes, the oldest whole lines go, so the newest lines always win.
/// Any thread may append; the published text can be read from a signal
/// handler without locks or allocation.

#include <atomic>
#include <cstddef>
#include <mutex>
#include <string>

class ErrorHistory {
public:
    static constexpr size_t kCapacity = 64 * 1024;

    ErrorHistory();

    /// Appends line + "\n", dropping the oldest lines as needed. A line longer
    /// than kCapacity - 1 keeps only its end.
    void append(const char* line);
    /// Everything kept, oldest first.
    std::string text() const;
    void clear();

    /// Async-signal-safe: the last published text and its length, never null.
    /// A crash on another thread in the middle of an append sees either the
    /// text before it or the text after it.
    const char* publishedText(size_t* length) const;

private:
    struct Buffer {
        size_t length;
        char bytes[kCapacity];
    };
    void publish(const char* text, size_t length);

    mutable std::mutex m_mutex;
    // Two buffers: an append fills the one not published, then switches.
    Buffer m_buffers[2];
    std::atomic<const Buffer*> m_published;
};

/// The program's one history, fed by logLine.
ErrorHistory& errorHistory();
