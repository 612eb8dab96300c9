// Target flags in battle, on the ship tests' level: the player's ship "blue"
// carries the flags (made here as its saved ship would recreate them) and the
// player ship AI; "red" is the enemy whose pieces they mark.

#include "builder/CoBuilderSaveable.h"
#include "builder/CoTargetFlag.h"
#include "object/CoTempl.h"
#include "object/GoTempl.h"
#include "physics/WoPhysical.h"
#include "weapons/CoGunManager.h"
#include "weapons/CoLobTargetable.h"
#include "weapons/CoPlayerShipAi.h"
#include "weapons/WeaponsTestLevel.h"

#include <gtest/gtest.h>

#include <string>

using namespace shiptest;
using namespace weapontest;

namespace {

// A flag of that id on the piece of the ship, both named by template.
std::string flag(const std::string& name, int id, const std::string& targetShip, const std::string& target) {
    return "<go name=\"" + name + "\"><placement/><transformAttach/><builderSaveable/><targetFlag><id>" +
           std::to_string(id) + "</id><targetShipName>" + targetShip + "</targetShipName><targetName>" + target +
           "</targetName></targetFlag></go>";
}

// Blue (team 0) at 0 with the flags; red (team 1) at 800: its core V and the
// plates A and B, each welded to V, and a turret that keeps the ship armed.
std::string battle(const std::string& flags) {
    return kDirector + kLogic +
           ship("blue", 0, 0,
                "<gunManager/><powerManager/><playerShipAi/><teamOwned><teamId>0</teamId></teamOwned>" +
                    piece("V", "/core", 0, 0) + piece("G", "/turret", 40, 0, "<gun/>") + weld("W", 20, 0, {"V", "G"}) +
                    flags) +
           ship("red", 800, 0,
                "<gunManager/><teamOwned><teamId>1</teamId></teamOwned>" +
                    piece("V", "/core", 0, 0, "<lobTargetable/>") + piece("A", "/plate", 40, 0, "<lobTargetable/>") +
                    piece("B", "/plate", -40, 0, "<lobTargetable/>") + piece("G", "/turret", 0, 40, "<gun/>") +
                    weld("WA", 20, 0, {"V", "A"}) + weld("WB", -20, 0, {"V", "B"}) + weld("WG", 0, 20, {"V", "G"}));
}

// The level with the physics off; its flags have made their one attempt to
// link before the battle starts, as they do in the build phase.
struct FlagBattle {
    explicit FlagBattle(const std::string& flags) : level(battle(flags)) {
        WoPhysical::of(*level.env)->m_enabled = false;
        director = level.heldDirector();
        level.frames(1);
    }
    void start() {
        director->m_battleIntroStarted = true;
        director->m_battleStarted = true;
        level.frames(1);
    }
    GameObject* target() { return managerOf(level, "/blue")->m_target.get(); }
    CoTargetFlag* flagOf(const std::string& name) { return level.go("/blue." + name)->co<CoTargetFlag>(); }

    ShipLevel level;
    CoDirector* director = nullptr;
};

}  // namespace

TEST(TargetFlagBattle, ThePlayerShootsTheFlaggedPiecesInTheOrderOfTheirIds) {
    // Listed out of order: the ids decide.
    FlagBattle battle(flag("second", 1, "red", "B") + flag("first", 0, "red", "A"));
    battle.start();
    EXPECT_EQ(battle.target(), battle.level.go("/red.A"));
    EXPECT_TRUE(battle.level.log.saw("flaggen", "/blue.first 0")) << ::testing::PrintToString(battle.level.log.lines());
    battle.level.destroy("/red.A");
    battle.level.frames(1);
    EXPECT_EQ(battle.target(), battle.level.go("/red.B"));
    EXPECT_TRUE(battle.level.go("/blue.first")->isDead());  // the flag went with its piece
    EXPECT_TRUE(battle.level.log.saw("flaggen", "/blue.second 1"));
    battle.level.destroy("/red.B");
    battle.level.frames(1);
    // No flag left: the gun manager's own choice, the enemy's victory piece.
    EXPECT_EQ(battle.target(), battle.level.go("/red.V"));
    EXPECT_TRUE(battle.level.log.saw("flaggen", "none -5"));
}

TEST(TargetFlagBattle, AFlagWithoutALivePieceNeverHidesTheOthers) {
    struct Case {
        const char* name;
        std::string flags;
    };
    const Case cases[] = {
        {"never linked: no such piece", flag("lost", -3, "red", "nothing") + flag("real", 0, "red", "B")},
        {"never linked: no such ship", flag("lost", -3, "gone", "A") + flag("real", 0, "red", "B")},
        {"two with the lowest id: the first listed", flag("real", 0, "red", "B") + flag("lost", 0, "red", "A")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FlagBattle battle(c.flags);
        battle.start();
        EXPECT_EQ(battle.target(), battle.level.go("/red.B"));
    }
}

TEST(TargetFlagBattle, AFlagDiesWithItsPiecesConnectionAndGivesBackItsPriority) {
    FlagBattle battle(flag("f", 0, "red", "A"));
    GameObject* a = battle.level.go("/red.A");
    ASSERT_EQ(battle.flagOf("f")->m_flagged.get(), a);
    EXPECT_EQ(a->co<CoLobTargetable>()->m_priority, -200.0f);
    EXPECT_NEAR((positionOf(battle.level.go("/blue.f")) - positionOf(a)).length(), 0.0f, 0.01f);
    a->co<CoPiece>()->disconnect();
    EXPECT_TRUE(battle.level.go("/blue.f")->isDead());
    EXPECT_EQ(a->co<CoLobTargetable>()->m_priority, 100.0f);
}

TEST(TargetFlagBattle, AFlagLinksOnceInItsFirstUpdate) {
    // The ship it names is made after the flag's first update: it stays unlinked.
    ShipLevel level(
        kDirector +
        ship("blue", 0, 0,
             "<teamOwned><teamId>0</teamId></teamOwned>" + piece("V", "/core", 0, 0) + flag("f", 0, "late", "A")) +
        "<go name=\"late\" instance=\"false\"><placement/><ship/>" + piece("A", "/plate", 0, 0, "<lobTargetable/>") +
        "</go>");
    level.heldDirector();
    level.frames(1);
    GameObject* late = level.go("/late");
    ASSERT_TRUE(late && late->find<CoShip>());
    level.frames(2);
    CoTargetFlag* f = level.go("/blue.f")->co<CoTargetFlag>();
    EXPECT_TRUE(f->m_linked);
    EXPECT_FALSE(f->m_flagged);
    f->setId(4);  // an unlinked flag changes no priority
    EXPECT_EQ(level.go("/late.A")->co<CoLobTargetable>()->m_priority, 100.0f);
    EXPECT_FALSE(level.go("/blue.f")->isDead());
}

TEST(TargetFlagBattle, SavingWritesTheFlagsValuesIntoItsTemplate) {
    FlagBattle battle(flag("f", 1, "red", "A"));
    CoTargetFlag* f = battle.flagOf("f");
    f->m_forLevel = "laserBoss";
    battle.level.go("/blue.f")->co<CoBuilderSaveable>()->saveToTemplate();
    CoTempl* templ = battle.level.go("/blue.f")->getTempl()->getComponentTempl(CoTargetFlag::typeName());
    ASSERT_TRUE(templ);
    EXPECT_EQ(templ->m_loadedFromXml, 1);
    ASSERT_TRUE(templ->get<int>("id"));
    EXPECT_EQ(*templ->get<int>("id"), 1);
    ASSERT_TRUE(templ->get<std::string>("forLevel"));
    EXPECT_EQ(*templ->get<std::string>("forLevel"), "laserBoss");
    ASSERT_TRUE(templ->get<std::string>("targetShipName"));
    EXPECT_EQ(*templ->get<std::string>("targetShipName"), "red");
    ASSERT_TRUE(templ->get<std::string>("targetName"));
    EXPECT_EQ(*templ->get<std::string>("targetName"), "A");
}
