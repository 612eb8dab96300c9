#pragma once
// Records every log line for the life of a test, so tests can check what was
// reported and no line is left held for a later test's sink.

#include "engine/Log.h"

#include <string>
#include <vector>

class LogCapture {
public:
    LogCapture() : m_sink(new Sink) { setLogImpl(m_sink); }
    ~LogCapture() { setLogImpl(StrongPtr<LogImpl>()); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    /// The texts logged on one channel, in order.
    std::vector<std::string> lines(const std::string& channel) const {
        std::vector<std::string> out;
        for (const auto& line : m_sink->m_lines) {
            if (line.first == channel) out.push_back(line.second);
        }
        return out;
    }

private:
    struct Sink : LogImpl {
        void write(const char* channel, const char* text) override { m_lines.emplace_back(channel, text); }
        std::vector<std::pair<std::string, std::string>> m_lines;
    };
    StrongPtr<Sink> m_sink;
};
