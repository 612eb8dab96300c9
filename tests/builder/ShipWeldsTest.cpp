#include "builder/ShipWelds.h"

#include "BuilderTestLevel.h"
#include "builder/CoBuilderSaveable.h"
#include "object/CoPlacement.h"
#include "object/EnvDir.h"
#include "object/GoTempl.h"
#include "render/CoRenderLayer.h"
#include "ship/CoMotor.h"

#include <gtest/gtest.h>

using namespace buildertest;
using namespace shiptest;

namespace {

struct ShipWeldSeen {
    std::string name;
    Vec2 at;  // relative to the ship
    std::vector<std::string> pieces;
    bool motor;
};

std::vector<ShipWeldSeen> weldsOf(ShipLevel& level) {
    GameObject* ship = level.go("/ship");
    const Vec2 origin = positionOf(ship);
    std::vector<GameObject*> welds;
    ship->collectDescendantsWithComponent(CoWeld::typeName(), welds);
    std::vector<ShipWeldSeen> out;
    for (GameObject* w : welds) {
        ShipWeldSeen seen{w->getTempl()->m_name, positionOf(w) - origin, {}, w->find<CoMotor>() != nullptr};
        for (const auto& p : w->co<CoWeld>()->m_pieces) seen.pieces.push_back(p->getTempl()->m_name);
        std::sort(seen.pieces.begin(), seen.pieces.end());
        out.push_back(seen);
    }
    return out;
}

// A and B side by side, W (a wheel) below A; an old weld holds A and B.
std::string threePlates() {
    return areaShip(piece("A", "/rplate", 0, 0) + piece("B", "/rplate", 40, 0) + piece("W", "/rwheel", 0, 40) +
                    "<go name=\"old\" templs=\"/templs/ship/weld\"><placement><childOffset><translate>20, 0</translate>"
                    "</childOffset></placement><weld><pieces><entry>parent.A</entry><entry>parent.B</entry></pieces>"
                    "</weld></go>");
}

// Everything a weld and its joints are made of, names aside: its components,
// where it is and what it rides on, and each joint's components and place;
// in the order the ship holds the welds.
std::vector<std::string> weldMakeupOf(ShipLevel& level) {
    GameObject* ship = level.go("/ship");
    const Vec2 origin = positionOf(ship);
    auto tagsOf = [](GameObject* object) {
        std::string tags;
        for (const auto& entry : object->components()) tags += entry.first.text() + " ";
        return tags;
    };
    auto placeOf = [&origin](GameObject* object) {
        const Vec2 at = positionOf(object) - origin;
        return std::to_string(int(std::lround(at.x()))) + "," + std::to_string(int(std::lround(at.y())));
    };
    std::vector<GameObject*> welds;
    ship->collectDescendantsWithComponent(CoWeld::typeName(), welds);
    std::vector<std::string> out;
    for (GameObject* w : welds) {
        auto* weld = w->co<CoWeld>();
        std::string seen = tagsOf(w) + "at " + placeOf(w) + " anchor " + weld->anchor()->getTempl()->m_name +
                           " layer " + std::to_string(w->co<CoRenderLayer>()->getLayer()) + " saved " +
                           std::to_string(w->getTempl()->m_outer == ship->getTempl()) + " pieces";
        for (const auto& p : weld->m_pieces) seen += " " + p->getTempl()->m_name;
        for (const StrongPtr<GameObject>& joint : weld->joints())
            seen += " | joint " + tagsOf(joint.get()) + "at " + placeOf(joint.get()) + " live " +
                    std::to_string(isLiveObject(joint.get()));
        out.push_back(seen);
    }
    return out;
}

void expectSites(const std::vector<ShipWeldSeen>& welds) {
    ASSERT_EQ(welds.size(), 2u);
    // The sites in the order the search finds them: A with B, then A with W.
    EXPECT_EQ(welds[0].pieces, (std::vector<std::string>{"A", "B"}));
    EXPECT_NEAR(welds[0].at.x(), 20, 0.01f);
    EXPECT_NEAR(welds[0].at.y(), 0, 0.01f);
    EXPECT_FALSE(welds[0].motor);
    EXPECT_EQ(welds[1].pieces, (std::vector<std::string>{"A", "W"}));
    EXPECT_NEAR(welds[1].at.x(), 0, 0.01f);
    EXPECT_NEAR(welds[1].at.y(), 20, 0.01f);
    EXPECT_TRUE(welds[1].motor);
}

}  // namespace

TEST(ShipWelds, EveryWeldIsReplacedAndAWheelGetsAMotor) {
    ShipLevel level(threePlates());
    StrongPtr<GameObject> old(level.go("/ship.old"));
    ASSERT_EQ(weldsOf(level).size(), 1u);

    rebuildShipWelds(level.go("/ship"));
    EXPECT_TRUE(old->isDead());
    std::vector<ShipWeldSeen> welds = weldsOf(level);
    expectSites(welds);
    ASSERT_EQ(welds.size(), 2u);
    EXPECT_NE(welds[0].name, welds[1].name);
    for (const ShipWeldSeen& w : welds) EXPECT_EQ(w.name.rfind("weld", 0), 0u) << w.name;
    EXPECT_EQ(level.pieceOf("/ship.A")->getWelds().size(), 2u);
    EXPECT_EQ(level.pieceOf("/ship.W")->getWelds().size(), 1u);
}

TEST(ShipWelds, TheNewWeldsAreSavedAndTheOldOneIsNot) {
    std::string saved;
    {
        ShipLevel level(threePlates());
        rebuildShipWelds(level.go("/ship"));
        level.frames(1);  // the rebuild asked for a save
        saved = level.scratch.read("level.xml");
    }
    EXPECT_EQ(saved.find("name=\"old\""), std::string::npos) << saved;
    const size_t open = saved.find("<gos>"), close = saved.rfind("</gos>");
    ASSERT_NE(close, std::string::npos);
    ShipLevel reloaded(saved.substr(open + 5, close - open - 5));
    expectSites(weldsOf(reloaded));
}

TEST(ShipWelds, UnweldedPiecesLeaveEveryWeldAndLoneWeldsGo) {
    ShipLevel level(threePlates());
    GameObject* ship = level.go("/ship");
    rebuildShipWelds(ship);
    unweldPieces({StrongPtr<GameObject>(level.go("/ship.A"))});
    EXPECT_TRUE(level.pieceOf("/ship.A")->getWelds().empty());
    EXPECT_TRUE(level.pieceOf("/ship.B")->getWelds().empty());
    EXPECT_TRUE(level.pieceOf("/ship.W")->getWelds().empty());
    std::vector<GameObject*> welds;
    ship->collectDescendantsWithComponent(CoWeld::typeName(), welds);
    EXPECT_TRUE(welds.empty());
}

TEST(ShipWelds, AMissingWeldTemplateIsReportedAndLeavesThePiecesUnwelded) {
    ShipLevel level(areaShip(piece("A", "/rplate", 0, 0) + piece("W", "/rwheel", 0, 40)));
    // Only the motor is missing: a template left out of the data.
    level.env->findTempl(kMotorTempl)->detachFromDir();
    LogCapture errors("error");
    rebuildShipWelds(level.go("/ship"));
    EXPECT_TRUE(errors.saw("no weld template /templs/ship/motor"));
    EXPECT_TRUE(level.pieceOf("/ship.A")->getWelds().empty());
}

TEST(ShipWelds, AnObjectThatIsNoShipIsReportedAndLeftAsItIs) {
    ShipLevel level(areaPlates() + "<go name=\"raft\"><placement/>" + piece("A", "/rplate", 0, 0) +
                    piece("B", "/rplate", 40, 0) + "</go>");
    LogCapture errors("error");
    rebuildShipWelds(level.go("/raft"));
    EXPECT_TRUE(errors.saw("is no ship: its pieces are not welded"));
    EXPECT_TRUE(level.pieceOf("/raft.A")->getWelds().empty());
}

TEST(ShipWelds, RemovedWeldsAndTheirJointsLeaveTheirDirectoryAndTheEnvironmentsLists) {
    ShipLevel level(threePlates());
    GameObject* ship = level.go("/ship");
    EnvDir* dir = ship->m_envDir.get();
    ASSERT_TRUE(dir);
    auto deadNames = [dir] {
        std::vector<std::string> dead;
        for (const auto& entry : dir->m_objects)
            if (entry.second->isDead()) dead.push_back(entry.first);
        return dead;
    };
    // The templates a weld derives from keep the name of the first object
    // made from them, dead once a rebuild has replaced it: one each, for good.
    rebuildShipWelds(ship);
    rebuildShipWelds(ship);
    const std::vector<std::string> deadBefore = deadNames();
    const size_t named = dir->m_objects.size();
    for (int drop = 0; drop < 3; ++drop) rebuildShipWelds(ship);
    EXPECT_EQ(deadNames(), deadBefore);
    // The new welds' names replace the old ones': the directory does not grow with every drop.
    EXPECT_EQ(dir->m_objects.size(), named);
    // Nor do the environment's lists: the old welds leave them as the rebuild makes the new ones.
    for (const StrongPtr<GameObject>& object : level.env->m_objects) EXPECT_FALSE(object->isDead());
    for (const StrongPtr<GameObject>& weld : level.env->m_objectsByDef.at(CoWeld::MyDef::instance())->m_objects)
        EXPECT_FALSE(weld->isDead());
}

TEST(ShipWelds, WeldsAfterADropAreThoseMadeFromScratch) {
    std::vector<std::string> first, dropped;
    std::string saved;
    {
        ShipLevel level(threePlates());
        GameObject* ship = level.go("/ship");
        rebuildShipWelds(ship);
        first = weldMakeupOf(level);
        ASSERT_EQ(first.size(), 2u);
        // B taken away and dropped back, a rebuild after each drop.
        auto* b = level.go("/ship.B")->co<CoPlacement>();
        const Mat3 home = b->getStoredTransform();
        b->setTransform(Mat3::translation(Vec2(200, 0)) * home);
        rebuildShipWelds(ship);
        EXPECT_EQ(weldMakeupOf(level).size(), 1u);
        b->setTransform(home);
        rebuildShipWelds(ship);
        dropped = weldMakeupOf(level);
        level.frames(1);
        saved = level.scratch.read("level.xml");
    }
    EXPECT_EQ(dropped, first);
    // And they are what the saved ship is made of when it is read again.
    const size_t open = saved.find("<gos>"), close = saved.rfind("</gos>");
    ASSERT_NE(close, std::string::npos);
    ShipLevel reloaded(saved.substr(open + 5, close - open - 5));
    EXPECT_EQ(weldMakeupOf(reloaded), first);
}
