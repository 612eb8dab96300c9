#pragma once
// Collects the error reports ("engError" lines) of the code under test while
// it exists (each error is answered as Retry in tests).

#include "LogCapture.h"

class ErrorCapture : public LogCapture {
public:
    ErrorCapture() : LogCapture("engError") {}
    const std::vector<std::string>& errors() const { return lines(); }
};
