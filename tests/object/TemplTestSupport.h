#pragma once
// Shared by the template and environment tests: a virtual tree whose
// "/objects" folder is tests/data/templates (or a scratch copy of it when a
// test writes), the test component classes registered, and the log captured.

#include "LogCapture.h"
#include "fs/FsTestSupport.h"
#include "fs/MountImplFopen.h"
#include "object/Env.h"
#include "object/EnvDir.h"
#include "object/GameObject.h"
#include "object/GoTempl.h"
#include "object/TemplDir.h"
#include "object/TestComponents.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

class TemplTest : public ::testing::Test {
protected:
    void SetUp() override {
        CoProbe::MyDef::instance();
        fs::resetForTests();
        mountObjects(TARNWING_TEST_DATA "/templates");
    }
    void TearDown() override { fs::resetForTests(); }

    // Makes "/objects" the folder.
    static void mountObjects(const std::string& folder) {
        fs::resetForTests();
        fs::mount("/objects", new fs::MountImplFopen(folder));
    }
    // Copies the fixture tree into the scratch folder and mounts that instead.
    void useScratchCopy() {
        std::filesystem::copy(TARNWING_TEST_DATA "/templates", m_scratch.path(),
                              std::filesystem::copy_options::recursive);
        mountObjects(m_scratch.path());
    }
    static StrongPtr<TemplDir> openTree() {
        StrongPtr<TemplDir> dir(new TemplDir);
        dir->open("/objects/");
        return dir;
    }
    static CoProbe* probe(GameObject* o) { return o ? static_cast<CoProbe*>(o->findComponent("probe")) : nullptr; }

    ScratchFolder m_scratch;
};
