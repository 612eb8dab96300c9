#pragma once
// Collects the texts logged on channel "engError" while it exists, through a
// log sink of its own (errors are answered as Retry in tests).

#include "engine/Log.h"

#include <cstring>
#include <string>
#include <vector>

class EngErrorCapture {
public:
    EngErrorCapture() : m_sink(new Sink) { setLogImpl(StrongPtr<LogImpl>(m_sink.get())); }
    ~EngErrorCapture() { setLogImpl(StrongPtr<LogImpl>()); }

    const std::vector<std::string>& errors() const { return m_sink->lines; }
    bool saw(const std::string& text) const
    {
        for (const std::string& line : errors())
            if (line.find(text) != std::string::npos) return true;
        return false;
    }

private:
    struct Sink : LogImpl {
        std::vector<std::string> lines;
        void write(const char* channel, const char* text) override
        {
            if (std::strcmp(channel, "engError") == 0) lines.push_back(text);
        }
    };
    StrongPtr<Sink> m_sink;
};
