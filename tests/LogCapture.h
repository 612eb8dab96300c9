#pragma once
// Records the log lines written while it exists, through a sink of its own,
// then puts the previous sink back. Errors are answered as Retry in tests, so
// reports show up here as lines on "engError". A capture that passes lines on
// hands each to the previous sink too, so a capture a test made before it
// (around a fixture that holds one) still sees them.

#include "core/Log.h"

#include <string>
#include <utility>
#include <vector>

class LogCapture {
public:
    /// Records every channel.
    LogCapture() : LogCapture("") {}
    /// Records only the channel; `lines()` and `saw` answer for it.
    explicit LogCapture(const char* channel, bool passOn = false) : m_previous(logImpl()), m_sink(new Sink) {
        m_sink->m_channel = channel;
        if (passOn) m_sink->m_next = m_previous;
        setLogImpl(StrongPtr<LogImpl>(m_sink.get()));
    }
    ~LogCapture() { setLogImpl(m_previous); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    /// The texts logged on the recorded channel, in order.
    const std::vector<std::string>& lines() const { return m_sink->m_texts; }
    /// The texts logged on one channel, in order.
    std::vector<std::string> lines(const std::string& channel) const {
        std::vector<std::string> out;
        for (const auto& line : m_sink->m_all)
            if (line.first == channel) out.push_back(line.second);
        return out;
    }
    /// Whether a text logged on the channel contains the text.
    bool saw(const std::string& channel, const std::string& text) const {
        for (const std::string& line : lines(channel))
            if (line.find(text) != std::string::npos) return true;
        return false;
    }
    /// Whether a text of the recorded channel contains the text.
    bool saw(const std::string& text) const {
        for (const std::string& line : lines())
            if (line.find(text) != std::string::npos) return true;
        return false;
    }

private:
    struct Sink : LogImpl {
        void write(const char* channel, const char* text) override {
            m_all.emplace_back(channel, text);
            if (m_channel.empty() || m_channel == channel) m_texts.push_back(text);
            if (m_next) m_next->write(channel, text);
        }
        std::string m_channel;
        StrongPtr<LogImpl> m_next;
        std::vector<std::pair<std::string, std::string>> m_all;
        std::vector<std::string> m_texts;
    };
    StrongPtr<LogImpl> m_previous;
    StrongPtr<Sink> m_sink;
};
