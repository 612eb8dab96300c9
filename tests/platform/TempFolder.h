#pragma once
// A fresh empty folder for one platform test.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>

inline std::string makeTempFolder() {
    char pattern[] = "/tmp/tarnwing-platform-XXXXXX";
    const char* made = mkdtemp(pattern);
    EXPECT_NE(made, nullptr);
    return made ? made : "/tmp";
}
