#pragma once
// Collects the texts logged on one channel while it exists, through a log sink
// of its own (errors are answered as Retry in tests).

#include "engine/Log.h"

#include <string>
#include <vector>

class LogCapture {
public:
    explicit LogCapture(const char* channel) : m_sink(new Sink) {
        m_sink->channel = channel;
        setLogImpl(StrongPtr<LogImpl>(m_sink.get()));
    }
    ~LogCapture() { setLogImpl(StrongPtr<LogImpl>()); }

    const std::vector<std::string>& lines() const { return m_sink->lines; }
    bool saw(const std::string& text) const {
        for (const std::string& line : lines())
            if (line.find(text) != std::string::npos) return true;
        return false;
    }

private:
    struct Sink : LogImpl {
        std::string channel;
        std::vector<std::string> lines;
        void write(const char* ch, const char* text) override {
            if (channel == ch) lines.push_back(text);
        }
    };
    StrongPtr<Sink> m_sink;
};
