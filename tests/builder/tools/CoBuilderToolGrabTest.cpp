// Scripted builds: the game's builder and grab tool on the sample pieces (with
// their rivetable and non-overlap areas), the player's ship saved in the save
// folder, a build zone around it, a pointer and the left button scripted.

#include "LogCapture.h"
#include "SampleData.h"
#include "SoundRecorder.h"
#include "app/Startup.h"
#include "builder/CoBuilderSelectable.h"
#include "builder/CoShipBuilder.h"
#include "builder/ShipWelds.h"
#include "builder/tools/CoBuilderToolGrab.h"
#include "builder/tools/GrabToolTestSupport.h"
#include "engine/Input.h"
#include "engine/PointerTestSupport.h"
#include "flow/camera/CoCamera.h"
#include "flow/campaign/GameFrame.h"
#include "object/CoPlacement.h"
#include "object/Env.h"
#include "object/GoTempl.h"
#include "physics/WoPhysical.h"
#include "ship/CoMotor.h"
#include "ship/CoPiece.h"
#include "ship/CoShip.h"
#include "ship/CoWeld.h"
#include "swf/CoSwfRender.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using grabtest::expectAt;
using grabtest::kEmpty;
using grabtest::kLeftAlt;
using grabtest::kShip;
using grabtest::pieceAt;

class GrabLevel : public grabtest::ToolLevel {
public:
    explicit GrabLevel(const std::string& pieces, bool camera = false) : ToolLevel(pieces, "", camera) {}

    CoBuilderToolGrab* tool() { return grabTool(); }
    // Holds the press on the piece until it is grabbed, carries it so that its
    // centre comes to the ship-relative point, and lets go there.
    void drag(const std::string& name, const Vec2& to) {
        down(positionOf(piece(name)));
        frames(31);
        frame(kShip + to);
        frame(kShip + to);
        up();
    }
};

int grabSoundCount(const SoundRecorder& sounds) {
    int n = 0;
    for (const std::string& s : sounds.effects()) n += s.rfind("grab", 0) == 0 ? 1 : 0;
    return n;
}

struct GrabWeldSeen {
    Vec2 at;  // relative to the ship
    std::vector<std::string> pieces;
    bool motor;
};

std::vector<GrabWeldSeen> weldsOf(GrabLevel& level) {
    std::vector<GameObject*> welds;
    level.ship()->collectDescendantsWithComponent(CoWeld::typeName(), welds);
    std::vector<GrabWeldSeen> out;
    for (GameObject* w : welds) {
        GrabWeldSeen seen{positionOf(w) - kShip, {}, w->find<CoMotor>() != nullptr};
        for (const auto& p : w->co<CoWeld>()->m_pieces) seen.pieces.push_back(p->getTempl()->m_name);
        std::sort(seen.pieces.begin(), seen.pieces.end());
        out.push_back(seen);
    }
    return out;
}

}  // namespace

TEST(CoBuilderToolGrab, AClickSelectsWithoutMovingOrSound) {
    GrabLevel level(pieceAt("A", "/ship/woodPlate", 0, 0) + pieceAt("B", "/ship/woodPlate", 40, 0));
    ASSERT_TRUE(level.tool());
    level.down(kShip + Vec2(40, 0));
    level.frames(10);
    level.frame(kShip + Vec2(42, 1));  // within 3 units
    level.up();
    EXPECT_EQ(level.builder->m_selected.get(), level.piece("B"));
    expectAt(level.offsetOf("B"), Vec2(40, 0));
    EXPECT_EQ(level.tool()->m_state, CoBuilderToolGrab::kIdle);
    EXPECT_EQ(grabSoundCount(level.sounds), 0);
}

TEST(CoBuilderToolGrab, HoldingHalfASecondGrabsWithoutMoving) {
    GrabLevel level(pieceAt("A", "/ship/woodPlate", 0, 0) + pieceAt("B", "/ship/woodPlate", 40, 0));
    level.down(kShip + Vec2(40, 0));
    level.frames(28);
    EXPECT_EQ(level.tool()->m_state, CoBuilderToolGrab::kPending);
    EXPECT_EQ(level.sounds.count("grabStart"), 0);
    level.frames(3);
    EXPECT_EQ(level.tool()->m_state, CoBuilderToolGrab::kMoving);
    EXPECT_EQ(level.sounds.count("grabStart"), 1);
    EXPECT_TRUE(level.piece("B")->co<CoBuilderSelectable>()->m_isGrabbed);
    level.up();
    EXPECT_EQ(level.tool()->m_state, CoBuilderToolGrab::kIdle);
    expectAt(level.offsetOf("B"), Vec2(40, 0));
}

// Only a running move or turn carries its pieces, so that what looks at the
// ship can tell them from placed ones: not a pending press, and not the last
// grab's pieces once dropped (the tool still lists them then).
TEST(CoBuilderToolGrab, OnlyARunningMoveOrTurnCarriesItsPieces) {
    GrabLevel level(pieceAt("A", "/ship/woodPlate", 0, 0) + pieceAt("B", "/ship/woodPlate", 40, 0));
    CoBuilderToolGrab* tool = level.tool();
    ASSERT_TRUE(tool);
    GameObject* a = level.piece("A");
    GameObject* b = level.piece("B");
    level.down(kShip + Vec2(40, 0));
    ASSERT_EQ(tool->m_state, CoBuilderToolGrab::kPending);
    EXPECT_FALSE(tool->isCarrying(b)) << "a press still pending";
    level.frames(31);
    ASSERT_EQ(tool->m_state, CoBuilderToolGrab::kMoving);
    EXPECT_TRUE(tool->isCarrying(b));
    EXPECT_FALSE(tool->isCarrying(a)) << "a piece left where it is";
    EXPECT_FALSE(tool->isCarrying(nullptr));
    level.up();
    ASSERT_FALSE(tool->m_grabbed.empty());
    EXPECT_FALSE(tool->isCarrying(b)) << "after the drop";
    level.down(kShip + Vec2(40, 0));
    EXPECT_FALSE(tool->isCarrying(b)) << "pending again, the last grab still listed";
    level.up();
    level.keyPress(grabtest::kEndKey, kShip + Vec2(40, 0));
    ASSERT_EQ(tool->m_state, CoBuilderToolGrab::kRotating);
    EXPECT_TRUE(tool->isCarrying(b)) << "a turn";
    level.keyRelease(grabtest::kEndKey);
    EXPECT_FALSE(tool->isCarrying(b)) << "after the turn's drop";
}

// A drag seen only once the pointer is far from the press (a quick flick, a
// slow frame) still carries the piece by the point pressed: the piece lands
// where the pointer took that point, not short of it by the unseen stretch.
TEST(CoBuilderToolGrab, AQuickDragCarriesThePieceByThePointPressed) {
    GrabLevel level(pieceAt("A", "/ship/woodPlate", 0, 0) + pieceAt("B", "/ship/woodPlate", 40, 0));
    level.down(kShip + Vec2(45, 5));
    level.frame(kShip + Vec2(105, 5));  // 60 units in the first frame that moves
    EXPECT_EQ(level.tool()->m_state, CoBuilderToolGrab::kMoving);
    level.frame(kShip + Vec2(125, 5));
    expectAt(level.offsetOf("B"), Vec2(120, 0));
    level.up();
    expectAt(level.offsetOf("B"), Vec2(120, 0));
}

TEST(CoBuilderToolGrab, DropsEndGoodLooseOrBad) {
    struct Case {
        const char* name;
        Vec2 to;            // where B is carried, relative to the ship
        const char* sound;  // the drop's sound
        Vec2 rests;         // where B is afterwards
        int bWelds;         // welds holding B afterwards
    };
    const Case cases[] = {
        {"below A: welded", Vec2(0, 40), "grabEndGood", Vec2(0, 40), 1},
        {"into empty space", Vec2(160, 0), "grabEndLoose", Vec2(160, 0), 0},
        {"onto A's core", Vec2(10, 5), "grabEndBad", Vec2(40, 0), 1},
        {"out of the build zone", Vec2(290, 0), "grabEndBad", Vec2(40, 0), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GrabLevel level(pieceAt("A", "/ship/woodPlate", 0, 0) + pieceAt("B", "/ship/woodPlate", 40, 0));
        rebuildShipWelds(level.ship());
        level.frames(1);
        level.drag("B", c.to);
        EXPECT_EQ(level.sounds.count(c.sound), 1) << ::testing::PrintToString(level.sounds.effects());
        EXPECT_EQ(grabSoundCount(level.sounds), 2);
        expectAt(level.offsetOf("B"), c.rests);
        expectAt(level.offsetOf("A"), Vec2(0, 0));
        EXPECT_EQ(level.piece("B")->co<CoPiece>()->getWelds().size(), size_t(c.bWelds));
        EXPECT_FALSE(level.piece("B")->co<CoBuilderSelectable>()->m_isGrabbed);
        EXPECT_FALSE(level.tool()->m_invalidMarker);
        EXPECT_TRUE(level.tool()->m_previews.empty());
        if (c.bWelds == 1) {
            const std::vector<GrabWeldSeen> welds = weldsOf(level);
            ASSERT_EQ(welds.size(), 1u);
            EXPECT_EQ(welds[0].pieces, (std::vector<std::string>{"A", "B"}));
            expectAt(welds[0].at, (c.rests + Vec2(0, 0)) * 0.5f);
        }
    }
}

TEST(CoBuilderToolGrab, WhileMovingTheCheckShowsTheMarkerOrPulsingPreviews) {
    GrabLevel level(pieceAt("A", "/ship/woodPlate", 0, 0) + pieceAt("B", "/ship/woodPlate", 120, 0) +
                    pieceAt("W", "/ship/wheel", 0, 120));
    level.down(kShip + Vec2(120, 0));
    level.frames(31);
    // Beside A: one weld preview at the site, pulsing about 1.3 times its size.
    level.frame(kShip + Vec2(40, 0));
    CoBuilderToolGrab* tool = level.tool();
    ASSERT_EQ(tool->m_previews.size(), 1u);
    expectAt(positionOf(tool->m_previews[0].get()) - kShip, Vec2(20, 0));
    EXPECT_EQ(tool->m_previews[0]->getTempl()->getPath(), "/templs/builder/grab/futureWeld");
    const float scale = tool->m_previews[0]->co<CoSwfRender>()->m_scale.x();
    EXPECT_GE(scale, 0.05f * 1.175f - 1e-4f);
    EXPECT_LE(scale, 0.05f * 1.425f + 1e-4f);
    EXPECT_FALSE(tool->m_invalidMarker);
    EXPECT_TRUE(level.piece("B")->co<CoBuilderSelectable>()->m_isAttached);
    // Above the wheel, whose centre lies on B's lower edge: a motor preview.
    level.frame(kShip + Vec2(0, 100));
    ASSERT_EQ(tool->m_previews.size(), 1u);
    EXPECT_EQ(tool->m_previews[0]->getTempl()->getPath(), "/templs/builder/grab/futureMotor");
    // Onto A: the marker, and no previews.
    level.frame(kShip + Vec2(5, 0));
    EXPECT_TRUE(tool->m_invalid);
    ASSERT_TRUE(tool->m_invalidMarker);
    EXPECT_TRUE(tool->m_previews.empty());
    EXPECT_FALSE(level.piece("B")->co<CoBuilderSelectable>()->m_isPlaceValid);
    // Away again: the marker goes in the same frame.
    level.frame(kShip + Vec2(200, 0));
    EXPECT_FALSE(tool->m_invalidMarker);
    EXPECT_FALSE(tool->m_invalid);
    EXPECT_FALSE(level.piece("B")->co<CoBuilderSelectable>()->m_isAttached);
    level.up();
}

TEST(CoBuilderToolGrab, AWheelSiteMakesAMotor) {
    GrabLevel level(pieceAt("A", "/ship/woodPlate", 0, 0) + pieceAt("W", "/ship/wheel", 120, 0));
    // Its centre on A's lower edge: the motor is the wheel's axle.
    level.drag("W", Vec2(0, 20));
    EXPECT_EQ(level.sounds.count("grabEndGood"), 1);
    const std::vector<GrabWeldSeen> welds = weldsOf(level);
    ASSERT_EQ(welds.size(), 1u);
    EXPECT_TRUE(welds[0].motor);
    expectAt(welds[0].at, Vec2(0, 20));
}

TEST(CoBuilderToolGrab, AMultiGrabMovesTheWeldedGroupAndRewelds) {
    GrabLevel level(pieceAt("A", "/ship/woodPlate", 0, 0) + pieceAt("B", "/ship/woodPlate", 40, 0) +
                    pieceAt("C", "/ship/woodPlate", 120, 0));
    rebuildShipWelds(level.ship());
    level.frames(1);
    keyDown(kLeftAlt);
    level.drag("A", Vec2(40, 0));
    keyUp(kLeftAlt);
    level.frames(1);
    expectAt(level.offsetOf("A"), Vec2(40, 0));
    expectAt(level.offsetOf("B"), Vec2(80, 0));
    expectAt(level.offsetOf("C"), Vec2(120, 0));
    std::vector<GrabWeldSeen> welds = weldsOf(level);
    ASSERT_EQ(welds.size(), 2u);
    std::sort(welds.begin(), welds.end(),
              [](const GrabWeldSeen& a, const GrabWeldSeen& b) { return a.at.x() < b.at.x(); });
    EXPECT_EQ(welds[0].pieces, (std::vector<std::string>{"A", "B"}));
    expectAt(welds[0].at, Vec2(60, 0));
    EXPECT_EQ(welds[1].pieces, (std::vector<std::string>{"B", "C"}));
    expectAt(welds[1].at, Vec2(100, 0));
}

TEST(CoBuilderToolGrab, TheShipIsNotSavedWhilePiecesHangAtThePointer) {
    GrabLevel level(pieceAt("A", "/ship/woodPlate", 0, 0) + pieceAt("B", "/ship/woodPlate", 40, 0));
    rebuildShipWelds(level.ship());
    level.frames(2);
    const std::string before = level.savedShip();
    ASSERT_NE(before.find("parent.B"), std::string::npos) << before;
    level.down(kShip + Vec2(40, 0));
    level.frames(31);  // grabbed: B left its weld, which asked for a save
    level.frame(kShip + Vec2(200, 100));
    level.frames(5);
    EXPECT_EQ(level.savedShip(), before);
    level.up();
    level.frames(1);
    const std::string after = level.savedShip();
    EXPECT_NE(after.find("200, 100<"), std::string::npos) << after;
    EXPECT_EQ(after.find("parent.B"), std::string::npos) << after;
}

TEST(CoBuilderToolGrab, ASwitchOfToolsMidGrabPutsThePiecesBack) {
    GrabLevel level(pieceAt("A", "/ship/woodPlate", 0, 0) + pieceAt("B", "/ship/woodPlate", 40, 0));
    level.down(kShip + Vec2(40, 0));
    level.frames(31);
    level.frame(kShip + Vec2(200, 100));
    level.builder->setTool("grab");
    EXPECT_EQ(level.sounds.count("grabEndBad"), 1);
    expectAt(level.offsetOf("B"), Vec2(40, 0));
    mouseButtonUp(1);
}

TEST(CoBuilderToolGrab, APressOnEmptySpaceDeselects) {
    GrabLevel level(pieceAt("A", "/ship/woodPlate", 0, 0));
    level.down(kShip);
    level.up();
    ASSERT_EQ(level.builder->m_selected.get(), level.piece("A"));
    level.down(kEmpty);
    level.up();
    EXPECT_EQ(level.builder->m_selected.get(), nullptr);
    EXPECT_TRUE(level.log.saw("btg", "target none"));
    EXPECT_TRUE(level.log.saw("btg", "target /save/playerShips/tooltest/ship.A"));
}

// The pointer comes onto a piece and the button goes down in the same frame
// (a quick flick, a tap): the press takes the piece now under the pointer,
// not what was hovered before, so it neither deselects nor pans the view.
TEST(CoBuilderToolGrab, APressInTheFrameThePointerArrivesTakesThePieceUnderIt) {
    GrabLevel level(pieceAt("A", "/ship/woodPlate", 0, 0));
    level.frame(kEmpty);
    mouseButtonDown(1);
    level.frame(kShip);
    EXPECT_EQ(level.log.lines("btg"), std::vector<std::string>{"target /save/playerShips/tooltest/ship.A"});
    EXPECT_EQ(level.builder->m_selected.get(), level.piece("A"));
    level.up();
}

// A press on empty space pans the view for as long as it is held.
TEST(CoBuilderToolGrab, APressOnEmptySpaceHoldsTheCameraPanUntilReleased) {
    GrabLevel level(pieceAt("A", "/ship/woodPlate", 0, 0), true);
    CoCamera* camera = level.env->findGo("/activeLevel/camera")->find<CoCamera>();
    ASSERT_TRUE(camera);
    level.down(kEmpty);
    ASSERT_TRUE(level.tool());
    EXPECT_EQ(camera->m_panHolder.get(), level.tool()->getOwner());
    level.up();
    EXPECT_EQ(camera->m_panHolder.get(), nullptr);
}
