#pragma once
// Collects the lines logged on channel "engError" while it exists: the error
// reports of the code under test (each error is answered as Retry in tests).

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

class ErrorCapture {
public:
    ErrorCapture() { testing::internal::CaptureStdout(); }
    ~ErrorCapture() { finish(); }

    // The texts of the "engError" lines so far (stops capturing).
    const std::vector<std::string>& errors() {
        finish();
        return m_errors;
    }
    // Whether one error line contains the text.
    bool saw(const std::string& text) {
        for (const auto& e : errors())
            if (e.find(text) != std::string::npos) return true;
        return false;
    }

private:
    void finish() {
        if (m_done) return;
        m_done = true;
        std::istringstream in(testing::internal::GetCapturedStdout());
        const std::string prefix = "[engError] ";
        for (std::string line; std::getline(in, line);)
            if (line.compare(0, prefix.size(), prefix) == 0) m_errors.push_back(line.substr(prefix.size()));
    }

    bool m_done = false;
    std::vector<std::string> m_errors;
};
