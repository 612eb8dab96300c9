// Target flags placed with the grab tool: the game's builder on the player's
// ship saved in the save folder, an enemy sample ship to its right, the
// pointer and the left button scripted.

#include "LogCapture.h"
#include "SampleData.h"
#include "SoundRecorder.h"
#include "builder/CoShipBuilder.h"
#include "builder/CoTargetFlag.h"
#include "builder/tools/CoBuilderToolGrab.h"
#include "builder/tools/GrabToolTestSupport.h"
#include "engine/Input.h"
#include "engine/PointerTestSupport.h"
#include "flow/campaign/GameFrame.h"
#include "object/CoPlacement.h"
#include "object/Env.h"
#include "object/GoTempl.h"
#include "physics/WoPhysical.h"
#include "render/CoTextRender.h"
#include "weapons/CoLobTargetable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// "ui" and world points coincide: the level has no camera.
const Vec2 kFlagShip(700, 540);
// The level text in the constructor spells out these two ships' positions again as 700, 540 and
// 1300, 540, so a change here has to be made there as well.
const Vec2 kFlagEnemy(1300, 540);
// The pointer's resting place. It lies below the build zone, whose lower edge is at y = 540 + 200
// = 740, and away from both ships.
const Vec2 kFlagEmpty(960, 900);
// Where a flag's pennant is, from its foot: clear of the pieces above it.
const Vec2 kPennant(25, -97);

// A level for flag tests, driven frame by frame through the base class. The `SampleData` belongs
// to the test and not to the level, so the save folder can outlive one level and be loaded by the
// next.
class FlagLevel : public grabtest::ScriptedFrames {
public:
    // `fresh`: the player's ship is written anew into the save folder (else
    // the one saved before is loaded).
    explicit FlagLevel(SampleData& data, bool fresh = true) : ScriptedFrames(kFlagEmpty) {
        // The scripted buttons act on input state shared by the whole process, so it is cleared
        // here and again in the destructor.
        resetInput();
        if (fresh)
            data.scratch().write("save/objects/playerShips/flagtest/objects.xml",
                                 "<gos><go name=\"ship\" instance=\"false\"><placement/><ship/>"
                                 "<teamOwned><teamId>0</teamId></teamOwned>"
                                 "<go name=\"core\" templs=\"/ship/core\"><placement/></go></go></gos>");
        // The build zone reaches 200 units each way from the player's ship, x 500 to 900, so the
        // enemy at x = 1300 stands outside it.
        m_scratch.write(
            "level/objects.xml",
            "<gos><go name=\"zone\"><placement><transform><translate>700, 540</translate></transform></placement>"
            "<shapeSource><shape><convexPoly><vertices><entry>-200, -200</entry><entry>200, -200</entry>"
            "<entry>200, 200</entry><entry>-200, 200</entry></vertices></convexPoly></shape></shapeSource>"
            "<buildZone/></go>"
            "<go name=\"ship\" templs=\"/playerShip/ship\"><placement><transform><translate>700, 540</translate>"
            "</transform></placement></go>"
            "<go name=\"enemy\" templs=\"/templs/ships/sampleShip\"><placement><transform><translate>1300, 540"
            "</translate></transform></placement><teamOwned><teamId>1</teamId></teamOwned></go>"
            "<go name=\"shipBuilder\" templs=\"/templs/builder/shipBuilder\"/></gos>");
        // The mount has to come before `createLevelEnv`, which loads the level through this path.
        fs::mount("/objects/flagtest", new fs::MountImplFopen(m_scratch.path()));
        CoGame::LevelArgs args;
        // The level's ship names "/playerShip/ship" as its template; this argument points that at
        // the ship file in the save folder, which must therefore exist by now.
        args["/playerShip"] = "/save/playerShips/flagtest";
        env = createLevelEnv("/flagtest/level", args, {});
        // With the physics off the ships stay where the level text puts them, and the fixed click
        // positions rely on that.
        WoPhysical::of(*env)->m_enabled = false;
        builder = CoShipBuilder::find(env);
        frame(kFlagEmpty);
    }
    ~FlagLevel() {
        // Runs before the members are destroyed, so the level ends while its scratch folder,
        // recorder and log capture still exist.
        endCurrentLevel();
        resetInput();
    }

    GameObject* ship() { return env->findGo("/activeLevel/ship"); }
    GameObject* enemyPiece(const std::string& name) { return env->findGo("/activeLevel/enemy")->findChild(name); }
    // Null while the builder holds no tool.
    CoBuilderToolGrab* tool() { return builder->m_tool ? builder->m_tool->find<CoBuilderToolGrab>() : nullptr; }
    float priorityOf(GameObject* piece) { return piece->co<CoLobTargetable>()->m_priority; }
    // The live flags in the environment's order.
    std::vector<CoTargetFlag*> flags() {
        std::vector<CoTargetFlag*> out;
        for (const auto& o : env->objectsWithComponent(CoTargetFlag::typeName())) out.push_back(o->co<CoTargetFlag>());
        return out;
    }
    std::string labelOf(CoTargetFlag* flag) {
        return flag->getOwner()->findChild("textName")->co<CoTextRender>()->getText();
    }

    // A click (hovered first, as a player's pointer comes to rest), then the
    // pointer leaves.
    void click(const Vec2& point) {
        down(point);
        up();
        // Without this frame the pointer would still hover over the piece or flag when the test
        // looks at the result.
        frame(kFlagEmpty);
    }
    // Off the piece's centre, clear of the pole of a flag standing on it.
    void clickPiece(const std::string& name) { click(positionOf(enemyPiece(name)) + Vec2(-12, 12)); }
    // The foot of a flag stands on its piece's origin, so a press there could mean either; the
    // pennant belongs to the flag alone.
    void clickFlag(CoTargetFlag* flag) { click(positionOf(flag->getOwner()) + kPennant); }

    SoundRecorder sounds;
    LogCapture log;
    CoShipBuilder* builder = nullptr;

private:
    ScratchFolder m_scratch;
};

}  // namespace

TEST(TargetFlagTool, APressOnAnEnemyPiecePlantsANumberedFlagThatLowersItsPriority) {
    SampleData data;
    FlagLevel level(data);
    GameObject* piece = level.enemyPiece("mid4");
    ASSERT_EQ(level.priorityOf(piece), 100.0f);
    level.clickPiece("mid4");
    std::vector<CoTargetFlag*> flags = level.flags();
    ASSERT_EQ(flags.size(), 1u);
    CoTargetFlag* flag = flags[0];
    // Although it stands on an enemy piece, the flag is a child of the player's ship, which is how
    // it gets into that ship's file.
    EXPECT_EQ(flag->getOwner()->getParent(), level.ship());
    EXPECT_EQ(flag->m_id, 0);
    EXPECT_EQ(flag->m_targetShipName, "enemy");
    EXPECT_EQ(flag->m_targetName, "mid4");
    EXPECT_EQ(flag->m_flagged.get(), piece);
    EXPECT_EQ(level.labelOf(flag), "1");
    // A flagged piece has priority -200 plus the flag's id: -200 for id 0, -198 for id 2 below.
    EXPECT_EQ(level.priorityOf(piece), -200.0f);
    EXPECT_NEAR((positionOf(flag->getOwner()) - positionOf(piece)).length(), 0.0f, 0.01f);
    EXPECT_EQ(level.builder->m_selected.get(), nullptr);  // an enemy piece is never selected
    // Renumbered to 2 it shows 3, and the piece's priority follows.
    flag->setId(2);
    // The label counts from 1 while ids count from 0.
    EXPECT_EQ(level.labelOf(flag), "3");
    EXPECT_EQ(level.priorityOf(piece), -198.0f);
    // A second press on the piece takes the flag away; the piece's priority comes back.
    level.clickPiece("mid4");
    EXPECT_TRUE(level.flags().empty());
    EXPECT_EQ(level.priorityOf(piece), 100.0f);
}

TEST(TargetFlagTool, RemovingAFlagRenumbersTheOthersInOrder) {
    struct Case {
        const char* name;
        bool onTheFlag;  // the press is on the flag itself, else on its piece
    };
    for (const Case& c : {Case{"a press on the flagged piece", false}, Case{"a press on the flag", true}}) {
        SCOPED_TRACE(c.name);
        SampleData data;
        FlagLevel level(data);
        // Planted in this order, the flags get the ids 0, 1 and 2.
        for (const char* name : {"low0", "low2", "low4"}) level.clickPiece(name);
        std::vector<CoTargetFlag*> flags = level.flags();
        ASSERT_EQ(flags.size(), 3u);
        EXPECT_EQ(level.tool()->nextTargetFlagId(), 3);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(flags[size_t(i)]->m_id, i);
        if (c.onTheFlag)
            level.clickFlag(flags[0]);
        else
            level.clickPiece("low0");
        // Fetched anew, since the old list still points at the removed flag.
        flags = level.flags();
        ASSERT_EQ(flags.size(), 2u);
        EXPECT_EQ(flags[0]->m_targetName, "low2");
        // With id 0 gone the later flags each move down by one: low2 from 1 to 0, low4 from 2 to
        // 1. Labels and priorities follow, so low4 ends at -200 + 1 = -199.
        EXPECT_EQ(flags[0]->m_id, 0);
        EXPECT_EQ(level.labelOf(flags[0]), "1");
        EXPECT_EQ(flags[1]->m_targetName, "low4");
        EXPECT_EQ(flags[1]->m_id, 1);
        EXPECT_EQ(level.labelOf(flags[1]), "2");
        EXPECT_EQ(level.priorityOf(level.enemyPiece("low0")), 100.0f);
        EXPECT_EQ(level.priorityOf(level.enemyPiece("low2")), -200.0f);
        EXPECT_EQ(level.priorityOf(level.enemyPiece("low4")), -199.0f);
        // The next id equals the number of flags left, so the ids stay without gaps.
        EXPECT_EQ(level.tool()->nextTargetFlagId(), 2);
    }
}

// A flag records its target by name, and both plates carry their template's name, "woodPlate". The
// press on the second plate therefore finds the first one's flag and removes it.
TEST(TargetFlagTool, PiecesWhoseTemplatesShareANameShareAFlag) {
    SampleData data;
    FlagLevel level(data);
    GameObject* enemy = level.env->findGo("/activeLevel/enemy");
    GoTempl* plate = level.env->findTempl("/ship/woodPlate");
    ASSERT_TRUE(plate);
    std::vector<StrongPtr<GameObject>> extra;
    for (float x : {-160.0f, 160.0f}) {
        StrongPtr<GameObject> p = plate->create(enemy, false);
        // Placed before `start()`, at x = 1140 and x = 1460, on either side of the enemy ship.
        p->co<CoPlacement>()->setTransform(Mat3::translation(kFlagEnemy + Vec2(x, 0)));
        p->start();
        extra.push_back(p);
    }
    level.frames(1);
    level.click(positionOf(extra[0].get()) + Vec2(-12, 12));
    ASSERT_EQ(level.flags().size(), 1u);
    EXPECT_EQ(level.flags()[0]->m_targetName, "woodPlate");
    level.click(positionOf(extra[1].get()) + Vec2(-12, 12));
    EXPECT_TRUE(level.flags().empty());
}

TEST(TargetFlagTool, AFlagRoundTripsThroughTheShipFile) {
    SampleData data;
    {
        FlagLevel level(data);
        level.clickPiece("low0");
        level.clickPiece("mid4");
        level.clickPiece("low0");  // removed: mid4's flag becomes id 0
        // Each frame ends by draining pending writes, so the file read next holds what these
        // frames saved.
        level.frames(2);
        const std::string saved = data.scratch().read("save/objects/playerShips/flagtest/objects.xml");
        EXPECT_NE(saved.find("templs=\"/templs/ship/targetFlags/flag\""), std::string::npos) << saved;
        EXPECT_NE(saved.find("<id>0</id>"), std::string::npos) << saved;
        EXPECT_NE(saved.find("<targetShipName>enemy</targetShipName>"), std::string::npos) << saved;
        EXPECT_NE(saved.find("<targetName>mid4</targetName>"), std::string::npos) << saved;
        EXPECT_EQ(saved.find("low0"), std::string::npos) << saved;
    }
    // The first level has ended with its block; `false` keeps the file it saved instead of writing
    // a ship without flags.
    FlagLevel again(data, false);
    again.frames(1);
    std::vector<CoTargetFlag*> flags = again.flags();
    ASSERT_EQ(flags.size(), 1u);
    EXPECT_EQ(flags[0]->m_id, 0);
    // The file holds just the names of ship and piece, so the loaded flag has to find its piece
    // again in the new level and lower its priority anew.
    EXPECT_EQ(flags[0]->m_flagged.get(), again.enemyPiece("mid4"));
    EXPECT_EQ(again.labelOf(flags[0]), "1");
    EXPECT_EQ(again.priorityOf(again.enemyPiece("mid4")), -200.0f);
}
