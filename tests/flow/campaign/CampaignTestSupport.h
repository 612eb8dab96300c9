#pragma once
// A campaign over scratch folders: the objects tree ("/objects") and the
// save folder ("/save", reached from the tree as "/objects/save" like the
// game does), with the game, default player data and a level list written by
// each test.

#include "flow/campaign/CoGame.h"
#include "flow/campaign/CoLevelInfo.h"
#include "flow/campaign/CoPlayerData.h"
#include "flow/campaign/GameFrame.h"
#include "fs/FsTestSupport.h"
#include "fs/MountImpl.h"
#include "fs/MountImplFopen.h"
#include "object/Env.h"
#include "object/EnvDir.h"
#include "object/GameObject.h"
#include "object/TemplDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

// One level-info template: a "go" of that name with a "levelInfo" of the
// given property elements.
inline std::string levelInfoGo(const std::string& name, const std::string& properties) {
    return "<go name=\"" + name + "\"><levelInfo>" + properties + "</levelInfo></go>";
}
inline std::string displayName(const std::string& name) { return "<displayName>" + name + "</displayName>"; }

// A save folder whose renames all fail, as a read-only or full one's do:
// the game's atomic writes and its setting aside of broken files all rename.
class RenameRefusingMount : public fs::MountImplFopen {
public:
    using fs::MountImplFopen::MountImplFopen;
    int rename(fs::Node*, const std::string&, fs::Node*, const std::string&, fs::RenameMode) override { return EACCES; }
};

// A full save folder: it reads, but no file can be written into it.
class FullMount : public fs::MountImplFopen {
public:
    using fs::MountImplFopen::MountImplFopen;
    StrongPtr<fs::File> open(fs::Node* node, const std::string& rest, const fs::OpenOpts& opts) override {
        if (opts.read) return fs::MountImplFopen::open(node, rest, opts);
        fs::reportError(rest + " (" + std::strerror(ENOSPC) + ")");
        return nullptr;
    }
};

class CampaignTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_tree.write("templs/game/objects.xml", "<gos><go name=\"game\"><game/></go></gos>");
        m_tree.write("templs/playerData/objects.xml", "<gos><go name=\"playerData\"><playerData/></go></gos>");
        mountFolders();
    }
    void TearDown() override {
        m_envs.clear();
        if (g_currentEnv) g_currentEnv->destroyAllObjects();
        g_currentEnv = nullptr;
        fs::resetForTests();
    }
    void mountFolders() {
        fs::resetForTests();
        fs::mount("/objects", new fs::MountImplFopen(m_tree.path()));
        fs::mount("/save", new fs::MountImplFopen(m_save.path()));
        fs::alias("/objects/save", "/save/objects");
    }
    // From now on nothing in the save folder can be renamed.
    void refuseRenamesInSave() { fs::mount("/save", new RenameRefusingMount(m_save.path())); }
    // From now on no file can be written into the save folder.
    void fillSave() { fs::mount("/save", new FullMount(m_save.path())); }
    // The save folder as it was mounted first.
    void freeSave() { fs::mount("/save", new fs::MountImplFopen(m_save.path())); }
    // The level list templates, as one file.
    void writeLevelInfos(const std::string& gos) {
        m_tree.write("templs/levelInfos/objects.xml", "<gos>" + gos + "</gos>");
    }

    // A new environment on a fresh template tree, as each level gets.
    Env& freshEnv() {
        StrongPtr<TemplDir> tree(new TemplDir);
        tree->open("/objects/");
        m_envs.push_back(StrongPtr<Env>(new Env(tree.get())));
        return *m_envs.back();
    }
    static CoLevelInfo* info(Env& env, int index) { return levelInfoAt(env, index); }
    static std::vector<std::string> keys(Env& env) {
        std::vector<std::string> out;
        for (const auto& o : levelInfoList(env)) out.push_back(o->co<CoLevelInfo>()->m_levelKey);
        return out;
    }
    std::string savedPlayerData() const { return m_save.read("objects/playerData/objects.xml"); }

    ScratchFolder m_tree;
    ScratchFolder m_save;
    std::vector<StrongPtr<Env>> m_envs;
};
