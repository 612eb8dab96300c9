#pragma once
// Counts, while it lives, the fatal errors no collector takes: each would show
// the error box, which an unattended game answers by ending.

#include "core/EngError.h"

#include <string>
#include <vector>

class UnansweredFatalErrors {
public:
    UnansweredFatalErrors() {
        setFatalErrorObserverForTests([this](const std::string& message) { m_messages.push_back(message); });
    }
    ~UnansweredFatalErrors() { setFatalErrorObserverForTests(nullptr); }
    UnansweredFatalErrors(const UnansweredFatalErrors&) = delete;
    UnansweredFatalErrors& operator=(const UnansweredFatalErrors&) = delete;

    std::vector<std::string> m_messages;
};
