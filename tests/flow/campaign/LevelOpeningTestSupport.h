#pragma once
// A campaign level for the dialogue and unlock states: the game, the level
// list, the player data (which level runs, which were started or beaten),
// a level of a director and the level logic, the level scripts and the
// fonts. The talking box, the heads and the unlock display are small
// templates written here; "buildSelect" is pressed as the player presses
// Return.

#include "LogCapture.h"
#include "app/Startup.h"
#include "engine/Config.h"
#include "engine/Input.h"
#include "engine/LevelScript.h"
#include "flow/campaign/CampaignTestSupport.h"
#include "flow/campaign/CoLevelLogic.h"
#include "flow/director/CoDirector.h"

#include <string>
#include <vector>

class LevelOpeningTest : public CampaignTest {
protected:
    void SetUp() override {
        CampaignTest::SetUp();
        fs::mount("/assets", new fs::MountImplFopen(m_assets.path()));
        fs::mount("/config", new fs::MountImplFopen(m_config.path()));
        mountFonts();
        g_config = new Config("/config/config.xml");
        g_config->setString("language", "en");
        resetInput();
        resetLevelScriptsForTests();
    }
    void TearDown() override {
        endCurrentLevel();
        resetInput();
        resetLevelScriptsForTests();
        g_config = nullptr;
        CampaignTest::TearDown();
    }

    void writeScript(const std::string& text) {
        m_assets.write("text/enScript.txt", text);
        resetLevelScriptsForTests();
    }
    // The player's progress: the level that runs and the level keys started and beaten.
    void writePlayer(int lastLevel, const std::vector<std::string>& started, const std::vector<std::string>& beaten) {
        auto list = [](const std::vector<std::string>& keys) {
            std::string out;
            for (const std::string& k : keys) out += "<entry>" + k + "</entry>";
            return out;
        };
        m_save.write("objects/playerData/objects.xml", "<gos><go name=\"playerData\"><playerData><lastLevel>" +
                                                           std::to_string(lastLevel) + "</lastLevel><startedLevels>" +
                                                           list(started) + "</startedLevels><beatLevels>" +
                                                           list(beaten) + "</beatLevels></playerData></go></gos>");
    }
    // The level "/levels/test": a director, the level logic and `gos`; current.
    Env& level(const std::string& gos = "") {
        m_tree.write(
            "levels/test/objects.xml",
            "<gos><go name=\"director\"><director/></go><go name=\"logic\"><levelLogic/></go>" + gos + "</gos>");
        Env* env = createLevelEnv("/levels/test", {}, {});
        EXPECT_TRUE(env);
        return *env;
    }
    static CoLevelLogic* logic(Env& env) { return env.findGo("/activeLevel/logic")->co<CoLevelLogic>(); }
    static DirectorState* state(Env& env) { return findDirector(&env)->state(); }
    // Names the states the director makes, in order, and makes the real ones.
    static void recordStates(Env& env, std::vector<std::string>& names) {
        findDirector(&env)->m_makeState = [&names](const std::string& name) {
            names.push_back(name);
            return makeDirectorState(name);
        };
    }
    static void press() {
        keyDown(13);  // Return: "buildSelect"
        updateInput();
        keyUp(13);
        updateInput();
    }

    ScratchFolder m_assets;
    ScratchFolder m_config;
};
