// The power manager and its motors in a ship level: the throttle turns into
// hinge torque and speed once the battle has started, a cut-off motor idles,
// and a balloon ship's bodies are nudged towards the target speed.

#include "ShipTestLevel.h"

#include "LogCapture.h"
#include "physics/CoBody.h"
#include "physics/CoRevoluteJoint.h"
#include "ship/CoMotor.h"
#include "ship/CoPowerManager.h"

#include <gtest/gtest.h>

#include <box2d/box2d.h>

namespace {

using namespace shiptest;

// A motor weld at the offset whose anchor is the wheel.
std::string axle(const std::string& name, float x, float y, const std::string& wheel, const std::string& hull) {
    return "<go name=\"" + name + "\" templs=\"/motorWeld\"><placement><childOffset><translate>" + std::to_string(x) +
           ", " + std::to_string(y) + "</translate></childOffset></placement><weld><pieces><entry>parent." + wheel +
           "</entry><entry>parent." + hull + "</entry></pieces></weld></go>";
}

// Two welded hull plates, each on a wheel hinged to it by a motor weld.
std::string wheeledShip(const std::string& name, float x, float y, const std::string& extra = "") {
    return ship(name, x, y,
                piece("hull", "/core", 0, 0) + piece("hull1", "/plate", 40, 0) +
                    weld("join", 20, 0, {"hull", "hull1"}) + piece("wheel", "/wheel", 0, 40) +
                    piece("wheel1", "/wheel", 40, 40) + axle("axle", 0, 40, "wheel", "hull") +
                    axle("axle1", 40, 40, "wheel1", "hull1") + extra);
}

std::string withPower(std::string shipXml, const std::string& power) {
    const std::string at = "<ship>";
    shipXml.insert(shipXml.find(at), "<powerManager>" + power + "</powerManager>");
    return shipXml;
}

CoRevoluteJoint* hingeOf(ShipLevel& level, const std::string& weldPath) {
    CoWeld* weld = level.go(weldPath)->co<CoWeld>();
    if (weld->joints().empty()) return nullptr;
    return weld->joints().front()->co<CoRevoluteJoint>();
}

TEST(CoPowerManager, ThrottleSetsMotorTorqueAndSpeedOnceTheBattleHasStarted) {
    struct Case {
        float throttle, sign;
        float speed;  // the hinge's motor speed, radians per second
    } cases[] = {{1, 1, -9}, {1, -1, 9}, {0.5f, 1, -4.5f}, {0, -1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.throttle << " x " << c.sign);
        ShipLevel level(kDirector + withPower(wheeledShip("s", 0, 0), "<throttle>" + std::to_string(c.throttle) +
                                                                          "</throttle><throttleSign>" +
                                                                          std::to_string(c.sign) + "</throttleSign>"));
        CoDirector* director = level.heldDirector();
        CoPowerManager* power = level.go("/s")->co<CoPowerManager>();
        ASSERT_EQ(power->motors().size(), 2u);
        CoRevoluteJoint* hinge = hingeOf(level, "/s.axle");
        ASSERT_TRUE(hinge);

        // Before the battle nothing is touched, whatever the throttle.
        director->m_battleIntroStarted = true;
        level.frames(3);
        EXPECT_EQ(hinge->getMaxMotorTorque(), 0.0f);
        EXPECT_EQ(hinge->getMotorSpeed(), 0.0f);

        director->m_battleStarted = true;
        level.frames(1);
        EXPECT_EQ(hinge->getMaxMotorTorque(), CoPowerManager::kMotorTorque);
        EXPECT_FLOAT_EQ(hinge->getMotorSpeed(), c.speed);
    }
}

TEST(CoPowerManager, ACutOffMotorIdlesAndADeadOneIsDropped) {
    ShipLevel level(kDirector + withPower(wheeledShip("s", 0, 0), "<throttle>1</throttle>"));
    CoDirector* director = level.heldDirector();
    director->m_battleIntroStarted = director->m_battleStarted = true;
    CoPowerManager* power = level.go("/s")->co<CoPowerManager>();
    ASSERT_EQ(power->motors().size(), 2u);
    CoRevoluteJoint* second = hingeOf(level, "/s.axle1");
    ASSERT_TRUE(second);

    // The first motor's object dies: it leaves the list, and the one after
    // it is still served in the same think.
    level.go("/s.axle")->kill();
    level.env->think(kDt);
    ASSERT_EQ(power->motors().size(), 1u);
    EXPECT_EQ(second->getMaxMotorTorque(), CoPowerManager::kMotorTorque);
    EXPECT_FLOAT_EQ(second->getMotorSpeed(), -9.0f);

    // Its anchor, the wheel, cut off from the ship: no torque, no speed.
    level.pieceOf("/s.wheel1")->disconnect();
    EXPECT_FALSE(level.go("/s.axle1")->co<CoMotor>()->isEngaged());
    level.env->think(kDt);
    EXPECT_EQ(second->getMaxMotorTorque(), 0.0f);
    EXPECT_EQ(second->getMotorSpeed(), 0.0f);
}

TEST(CoPowerManager, TheWheelsDriveTheShipAlongTheGround) {
    ShipLevel level(kDirector +
                        "<go name=\"floor\" templs=\"/ground\"><placement><transform><translate>0, 76"
                        "</translate></transform></placement></go>" +
                        withPower(wheeledShip("s", 0, 0), "<throttle>0.5</throttle>"),
                    true);
    level.skipToBattleIntro();
    const float startX = positionOf(level.go("/s.hull")).x();
    level.frames(180);  // the intro second, then two seconds of battle
    CoBody* wheel = level.go("/s.wheel")->co<CoBody>();
    EXPECT_NEAR(wheel->getAngularVelocity() - level.go("/s.hull")->co<CoBody>()->getAngularVelocity(), 4.5f, 0.2f);
    EXPECT_GT(positionOf(level.go("/s.hull")).x(), startX + 40.0f);
}

// A plate ship that carries a balloon object; gravity is off, so only the
// power manager moves the plate's body.
struct BalloonShip {
    ShipLevel level;
    CoDirector* director;
    CoBody* plate;

    explicit BalloonShip(const std::string& transform, const std::string& power = "<throttle>1</throttle>",
                         bool balloon = true)
        : level(kDirector + "<go name=\"s\"><placement><transform>" + transform +
                "</transform></placement><powerManager>" + power + "</powerManager><ship/>" +
                piece("core", "/core", 0, 0) + piece("tail", "/plate", 200, 0) +
                (balloon ? "<go name=\"b\" templs=\"/balloon\"/>" : "") + "</go>") {
        director = level.heldDirector();
        director->m_battleIntroStarted = director->m_battleStarted = true;
        plate = level.go("/s.core")->co<CoBody>();
    }
    float speedAfterThink(float from) {
        plate->setLinearVelocity(Vec2(from, 7.0f));
        level.env->think(kDt);
        return plate->getLinearVelocity().x();
    }
};

TEST(CoPowerManager, ABalloonShipIsNudgedTowardsItsTargetSpeed) {
    BalloonShip s("<translate>0, 0</translate>");
    // The first second of the level is left alone.
    s.level.env->m_time = 0.5f;
    EXPECT_FLOAT_EQ(s.speedAfterThink(0), 0.0f);
    s.level.env->m_time = 1.5f;
    struct Case {
        float from, to;
    } cases[] = {{0, 0.5f}, {600, 599.5f}, {500.2f, 500}, {499.9f, 500}};
    for (const Case& c : cases) EXPECT_NEAR(s.speedAfterThink(c.from), c.to, 1e-3f) << c.from;
    EXPECT_NEAR(s.plate->getLinearVelocity().y(), 7.0f, 1e-3f);  // the vertical speed is never touched

    BalloonShip mirrored("<scale>-1, 1</scale>");
    mirrored.level.env->m_time = 1.5f;
    EXPECT_NEAR(mirrored.speedAfterThink(0), -0.5f, 1e-3f);

    BalloonShip none("<translate>0, 0</translate>", "<throttle>1</throttle>", false);
    none.level.env->m_time = 1.5f;
    EXPECT_FLOAT_EQ(none.speedAfterThink(0), 0.0f);
}

TEST(CoPowerManager, TheBalloonAnswerIsFixedAtTheFirstBattleThink) {
    BalloonShip s("<translate>0, 0</translate>");
    s.level.env->m_time = 1.5f;
    s.level.env->think(kDt);
    EXPECT_TRUE(s.level.go("/s")->co<CoPowerManager>()->hasBalloons());
    // The balloon goes; the ship is still a balloon ship.
    s.level.go("/s.b")->kill();
    EXPECT_NEAR(s.speedAfterThink(0), 0.5f, 1e-3f);
}

TEST(CoPowerManager, RecordsOfDeadPiecesLeaveTheShipsList) {
    BalloonShip s("<translate>0, 0</translate>");
    s.level.env->m_time = 1.5f;
    CoShip* ship = s.level.go("/s")->co<CoShip>();
    ASSERT_EQ(ship->m_pieces.size(), 2u);
    s.level.go("/s.tail")->kill();
    s.level.env->think(kDt);
    ASSERT_EQ(ship->m_pieces.size(), 1u);
    EXPECT_EQ(ship->m_pieces.front()->m_piece.get(), s.level.go("/s.core"));
}

TEST(CoPowerManager, AMotorWithoutAPowerManagerIsReportedAndIdles) {
    LogCapture log("error");
    ShipLevel level(kDirector + wheeledShip("s", 0, 0));
    EXPECT_TRUE(log.saw("error", "no power manager"));
    EXPECT_TRUE(level.go("/s.axle")->co<CoMotor>()->isEngaged());
    level.frames(2);  // the battle goes on around it
    EXPECT_EQ(hingeOf(level, "/s.axle")->getMaxMotorTorque(), 0.0f);
}

}  // namespace
