#pragma once
// A fresh global settings store on "/config/config.xml" in a scratch save
// folder, as start-up makes it, for tests of code that reads or writes settings.

#include "engine/Config.h"
#include "fs/FsTestSupport.h"
#include "fs/MountImplFopen.h"

class SettingsTest : public FsTest {
protected:
    void SetUp() override {
        FsTest::SetUp();
        fs::mount("/save", new fs::MountImplFopen(m_save.path()));
        fs::alias("/config", "/save/config");
        g_config = new Config("/config/config.xml");
    }
    void TearDown() override {
        g_config = nullptr;
        FsTest::TearDown();
    }
    /// The settings file as it is on disk.
    std::string settingsFile() const { return m_save.read("config/config.xml"); }

    ScratchFolder m_save;
};
