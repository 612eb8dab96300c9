#pragma once
// Per-language files on a scratch "/assets", settings on a scratch "/config",
// and a German locale, for the tests of the language files and string tables.

#include "LogCapture.h"
#include "engine/Config.h"
#include "fs/FsTestSupport.h"
#include "fs/MountImplFopen.h"

#include <gtest/gtest.h>

#include <cstdlib>

class LanguageFixture : public FsTest {
protected:
    void SetUp() override {
        FsTest::SetUp();
        fs::mount("/assets", new fs::MountImplFopen(m_data.at("assets")));
        fs::mount("/config", new fs::MountImplFopen(m_data.at("config")));
        g_config = StrongPtr<Config>(new Config("/config/config.xml"));
        setenv("LANGUAGE", "de_DE", 1);
    }
    void TearDown() override {
        unsetenv("LANGUAGE");
        g_config.reset();
        FsTest::TearDown();
    }
    LogCapture m_log;
    ScratchFolder m_data;
};
