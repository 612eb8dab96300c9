// Turning pieces with the grab tool: "buildRotate" held over an own piece
// (or the handle's turn buttons) turns it, or its welded group, about a pivot
// so that it follows the pointer's angle around it.

#include "builder/CoBuilderSelectable.h"
#include "builder/ShipWelds.h"
#include "builder/tools/GrabToolTestSupport.h"
#include "engine/Mouse.h"
#include "fx/CoTileLineBetween.h"

#include <cmath>
#include <map>

using namespace grabtest;

namespace {

const float kPi = 3.14159265f;

struct PieceSeen {
    Vec2 offset;
    float angle;
    bool mirrored = false;
    float scale = 1.0f;
};

void expectPiece(ToolLevel& level, const std::string& name, const PieceSeen& seen) {
    SCOPED_TRACE(name);
    const Mat3 m = level.transformOf(name);
    expectAt(m.getPosition() - kShip, seen.offset, 0.05f);
    EXPECT_NEAR(std::remainder(m.getAngle() - seen.angle, 2 * kPi), 0.0f, 1e-3f);
    EXPECT_EQ(m.isMirrored(), seen.mirrored);
    EXPECT_NEAR(m.getScale().x(), seen.scale, 1e-3f);
    EXPECT_NEAR(m.getScale().y(), seen.scale, 1e-3f);
}

const std::string kRow = pieceAt("A", "/ship/woodPlate", 0, 0) + pieceAt("B", "/ship/woodPlate", 40, 0) +
                         pieceAt("C", "/ship/woodPlate", 80, 0);

}  // namespace

TEST(GrabRotation, TurnsAboutTheRightPivotAndEndsWithTheDrop) {
    struct Case {
        const char* what;
        std::string pieces;
        bool welded;                               // the pieces start welded where they meet
        bool multi;                                // "buildModMultiGrab" held
        Vec2 press;                                // where "buildRotate" goes down, from the ship
        std::vector<Vec2> path;                    // where the pointer goes then, from the ship
        std::map<std::string, PieceSeen> turning;  // the pieces at the end of the path
        const char* dropSound;
        std::map<std::string, PieceSeen> after;  // the pieces after the release
    };
    const Case cases[] = {
        {"released within 20 units of the pivot: nothing turns",
         pieceAt("A", "/ship/woodPlate", 0, 0) + pieceAt("B", "/ship/woodPlate", 40, 0),
         true,
         false,
         Vec2(30, 0),
         {Vec2(35, 5), Vec2(25, -10)},
         {{"B", {Vec2(40, 0), 0}}},
         "grabEndGood",
         {{"B", {Vec2(40, 0), 0}}, {"A", {Vec2(0, 0), 0}}}},
        {"two welds: about the one farther from the pointer; onto A it fails and turns back",
         kRow,
         true,
         false,
         Vec2(55, 0),
         {Vec2(50, 20), Vec2(20, 35), Vec2(-15, 0)},
         {{"B", {Vec2(0, 0), kPi}}, {"C", {Vec2(80, 0), 0}}, {"A", {Vec2(0, 0), 0}}},
         "grabEndBad",
         {{"B", {Vec2(40, 0), 0}}}},
        {"a multi-grab turns the welded group about the selected origin",
         kRow,
         true,
         true,
         Vec2(45, 0),
         {Vec2(70, 0), Vec2(60, 20), Vec2(40, 30)},
         {{"A", {Vec2(40, -40), kPi / 2}}, {"B", {Vec2(40, 0), kPi / 2}}, {"C", {Vec2(40, 40), kPi / 2}}},
         "grabEndLoose",
         {{"A", {Vec2(40, -40), kPi / 2}}, {"B", {Vec2(40, 0), kPi / 2}}, {"C", {Vec2(40, 40), kPi / 2}}}},
        {"no welds: about its own origin",
         pieceAt("W", "/ship/woodPlate", 160, 0),
         false,
         false,
         Vec2(165, 0),
         {Vec2(190, 0), Vec2(180, 20), Vec2(160, 30)},
         {{"W", {Vec2(160, 0), kPi / 2}}},
         "grabEndLoose",
         {{"W", {Vec2(160, 0), kPi / 2}}}},
        {"a mirrored piece turns mirrored",
         pieceAt("M", "/ship/woodPlate", 160, 0, "<xmirror/>"),
         false,
         false,
         Vec2(165, 0),
         {Vec2(190, 0), Vec2(160, 30)},
         {{"M", {Vec2(160, 0), kPi / 2, true}}},
         "grabEndLoose",
         {{"M", {Vec2(160, 0), kPi / 2, true}}}},
        {"a scale of 2 is lost",
         pieceAt("S", "/ship/woodPlate", 160, 0, "<scale>2, 2</scale>"),
         false,
         false,
         Vec2(165, 0),
         {Vec2(190, 0), Vec2(160, -30)},
         {{"S", {Vec2(160, 0), -kPi / 2}}},
         "grabEndLoose",
         {{"S", {Vec2(160, 0), -kPi / 2}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ToolLevel level(c.pieces);
        if (c.welded) {
            rebuildShipWelds(level.ship());
            level.frames(1);
        }
        const std::vector<WeldSeen> weldsBefore = weldsOf(level);
        if (c.multi) level.keyPress(kLeftAlt, kShip + c.press);
        level.keyPress(kEndKey, kShip + c.press);
        CoBuilderToolGrab* tool = level.grabTool();
        ASSERT_EQ(tool->m_state, CoBuilderToolGrab::kRotating);
        EXPECT_EQ(level.sounds.count("grabStart"), 1);
        for (const Vec2& p : c.path) level.frame(kShip + p);
        for (const auto& piece : c.turning) expectPiece(level, piece.first, piece.second);
        // The markers: on the pivot and at the pointer, turned like the piece, the line between them.
        ASSERT_TRUE(tool->m_rotateDingus && tool->m_rotateDingusEnd && tool->m_rotateLine);
        expectAt(positionOf(tool->m_rotateDingusEnd.get()), level.pointer());
        expectAt(positionOf(tool->m_rotateDingus.get()), tool->m_pivot);
        EXPECT_NEAR(tool->m_rotateDingus->co<CoPlacement>()->getStoredTransform().getAngle(),
                    level.transformOf(tool->m_grabbed.front()->getTempl()->m_name).getAngle(), 1e-4f);
        expectAt(tool->m_rotateLine->co<CoTileLineBetween>()->m_p1, level.pointer());
        level.keyRelease(kEndKey);
        EXPECT_EQ(tool->m_state, CoBuilderToolGrab::kIdle);
        EXPECT_EQ(level.sounds.count(c.dropSound), 1) << ::testing::PrintToString(level.sounds.effects());
        EXPECT_FALSE(tool->m_rotateDingus);
        for (const auto& piece : c.after) expectPiece(level, piece.first, piece.second);
        if (c.welded && std::string(c.dropSound) != "grabEndBad") {
            // The drop welded the ship anew even where nothing moved.
            const std::vector<WeldSeen> welds = weldsOf(level);
            EXPECT_EQ(welds.size(), weldsBefore.size());
        }
        // Last: a released tool key brings a fresh grab tool.
        if (c.multi) level.keyRelease(kLeftAlt);
    }
}

// Each way a rotation can end gives the system cursor back exactly once.
TEST(GrabRotation, EveryEndOfARotationShowsTheCursorAgain) {
    enum End { kRelease, kToolDeath, kLevelSwitch };
    const std::pair<const char*, End> ends[] = {
        {"release", kRelease}, {"the tool's death", kToolDeath}, {"a level switch", kLevelSwitch}};
    for (const auto& e : ends) {
        SCOPED_TRACE(e.first);
        const int before = cursorDisplayCount();
        {
            ToolLevel level(pieceAt("A", "/ship/woodPlate", 0, 0) + pieceAt("B", "/ship/woodPlate", 40, 0));
            level.keyPress(kEndKey, kShip + Vec2(45, 0));
            level.frame(kShip + Vec2(45, 40));
            EXPECT_EQ(cursorDisplayCount(), before - 1) << "hidden while turning";
            switch (e.second) {
            case kRelease: level.keyRelease(kEndKey); break;
            case kToolDeath: level.builder->setTool("grab"); break;
            case kLevelSwitch: level.end(); break;
            }
            EXPECT_EQ(cursorDisplayCount(), before);
            keyUp(kEndKey);
        }
        EXPECT_EQ(cursorDisplayCount(), before);
    }
}

// A rotation that starts while a grab still runs first drops that grab,
// judging it where it is: its pieces lose the grabbed look, or go back.
TEST(GrabRotation, StartingWhileAGrabRunsDropsThatGrabFirst) {
    struct Case {
        const char* what;
        Vec2 to;  // where B is carried before "buildRotate" goes down
        const char* sound;
        Vec2 rests;  // where B is when the rotation starts
    };
    const Case cases[] = {
        {"carried into empty space", Vec2(160, 0), "grabEndLoose", Vec2(160, 0)},
        {"carried onto A's core", Vec2(10, 5), "grabEndBad", Vec2(40, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ToolLevel level(pieceAt("A", "/ship/woodPlate", 0, 0) + pieceAt("B", "/ship/woodPlate", 40, 0));
        level.down(kShip + Vec2(40, 0));
        level.frames(31);
        level.frame(kShip + c.to);
        level.frame(kShip + c.to);
        ASSERT_EQ(level.grabTool()->m_state, CoBuilderToolGrab::kMoving);
        level.keyPress(kEndKey, kShip + c.to);
        EXPECT_EQ(level.sounds.count(c.sound), 1) << ::testing::PrintToString(level.sounds.effects());
        expectAt(level.offsetOf("B"), c.rests);
        CoBuilderToolGrab* tool = level.grabTool();
        EXPECT_EQ(tool->m_state, CoBuilderToolGrab::kRotating);
        EXPECT_EQ(level.sounds.count("grabStart"), 2);
        level.keyRelease(kEndKey);
        level.up();
        EXPECT_FALSE(level.piece("B")->co<CoBuilderSelectable>()->m_isGrabbed);
        EXPECT_FALSE(level.piece("A")->co<CoBuilderSelectable>()->m_isGrabbed);
    }
}
