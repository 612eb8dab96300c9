// The grab handle: it stands on the selected piece, fades with the pointer
// and the grab, and its buttons move, turn and delete.

#include "builder/CoBuilderSelectable.h"
#include "builder/ShipWelds.h"
#include "builder/tools/CoGrabDingus.h"
#include "builder/tools/GrabToolTestSupport.h"
#include "ship/CoPiece.h"
#include "swf/CoSwfRender.h"

#include <functional>

using namespace grabtest;

namespace {

const Vec2 kTranslateButton(-44, 0);  // the buttons' places on the handle
const Vec2 kDeleteButton(44, 0);

float fadeOf(GameObject* handle) {
    return handle->findDescendant("buttonTranslate")->co<CoSwfRender>()->m_colorScale.w();
}

}  // namespace

// The handle's template gives "alphaIdle" 0.6, "alphaHover" 1 and "alphaMoving" 0.25.
TEST(GrabHandle, FadesInAtFourPerSecondTowardsItsLookAndDropsToALowerOneAtOnce) {
    ToolLevel level(pieceAt("A", "/ship/woodPlate", 0, 0) + pieceAt("B", "/ship/woodPlate", 40, 0));
    CoBuilderToolGrab* tool = level.grabTool();
    ASSERT_TRUE(tool);
    EXPECT_FALSE(tool->m_handle) << "no selection, no handle";
    const float step = 4.0f * kDt;
    struct Step {
        const char* what;
        std::function<void()> act;
        float alpha;  // the fade afterwards
    };
    const Step steps[] = {
        {"pressed on B: the press is pending, so the target is alphaMoving", [&] { level.down(kShip + Vec2(40, 0)); },
         step},
        {"still pending: up to alphaMoving", [&] { level.frames(5); }, 0.25f},
        {"released: a click; up towards alphaIdle", [&] { level.up(); }, 0.25f + step},
        {"settled at alphaIdle", [&] { level.frames(10); }, 0.6f},
        {"over the translate button: towards alphaHover", [&] { level.frame(kShip + Vec2(40, 0) + kTranslateButton); },
         0.6f + step},
        {"settled at alphaHover", [&] { level.frames(10); }, 1.0f},
        {"a grab from the button: alphaMoving at once", [&] { mouseButtonDown(1), level.frame(level.pointer()); },
         0.25f},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.act();
        ASSERT_TRUE(tool->m_handle);
        EXPECT_NEAR(tool->m_handleAlpha, s.alpha, 1e-4f);
        EXPECT_NEAR(fadeOf(tool->m_handle.get()), s.alpha, 1e-4f) << "the art shows the fade";
    }
    EXPECT_EQ(tool->m_state, CoBuilderToolGrab::kMoving);
    EXPECT_TRUE(level.piece("B")->co<CoBuilderSelectable>()->m_isGrabbed);
    level.up();
}

// A new handle is made on every press on an own piece, transparent at first,
// and stands on the piece in the interface; it follows the piece as it moves.
TEST(GrabHandle, StandsOnTheSelectedPieceAndFollowsItsMove) {
    ToolLevel level(pieceAt("A", "/ship/woodPlate", 0, 0) + pieceAt("B", "/ship/woodPlate", 120, 0));
    CoBuilderToolGrab* tool = level.grabTool();
    level.click(kShip + Vec2(120, 0));
    ASSERT_TRUE(tool->m_handle);
    expectAt(positionOf(tool->m_handle.get()), kShip + Vec2(120, 0));
    EXPECT_EQ(tool->m_handle->getParent(), level.builder->getOwner()->findDescendant("buildSpace"));
    ASSERT_TRUE(tool->m_handle->find<CoGrabDingus>());
    StrongPtr<GameObject> first = tool->m_handle;
    level.click(kShip);
    EXPECT_TRUE(first->isDead());
    expectAt(positionOf(tool->m_handle.get()), kShip);
    // The translate button drags A along.
    level.down(kShip + kTranslateButton);
    level.frame(kShip + kTranslateButton + Vec2(0, 120));
    EXPECT_EQ(tool->m_state, CoBuilderToolGrab::kMoving);
    level.frames(1);  // the handle is placed before the pieces move: it follows a frame later
    expectAt(positionOf(tool->m_handle.get()), positionOf(level.piece("A")));
    expectAt(level.offsetOf("A"), Vec2(0, 120), 0.5f);
    level.up();
    EXPECT_EQ(level.sounds.count("grabEndLoose"), 1);
    // A press on empty space clears the selection and the handle.
    level.click(kEmpty);
    EXPECT_FALSE(tool->m_handle);
}

TEST(GrabHandle, TheRootPiecesDeleteButtonIsInactive) {
    struct Case {
        const char* piece;
        bool deleteActive;
    };
    const Case cases[] = {{"root", false}, {"B", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.piece);
        ToolLevel level(pieceAt("root", "/ship/woodPlate", 0, 0) + pieceAt("B", "/ship/woodPlate", 40, 0));
        level.click(positionOf(level.piece(c.piece)));
        CoBuilderToolGrab* tool = level.grabTool();
        ASSERT_TRUE(tool->m_handle);
        EXPECT_EQ(tool->m_handle->findDescendant("buttonDelete")->isActive(), c.deleteActive);
        // A click where the button would be never deletes the root.
        level.click(positionOf(level.piece(c.piece)) + kDeleteButton);
        EXPECT_EQ(isLiveObject(level.piece(c.piece)), !c.deleteActive);
        EXPECT_EQ(level.sounds.count("pieceDelete"), c.deleteActive ? 1 : 0);
    }
}

// A new piece from a tray hangs over the left bar without a handle; it gets
// one as soon as it enters the world.
TEST(GrabHandle, NoHandleWhileANewPieceIsStillOverTheLeftBar) {
    ToolLevel level(pieceAt("A", "/ship/woodPlate", 0, 0) + pieceAt("N", "/ship/woodPlate", 160, 0));
    CoBuilderToolGrab* tool = level.grabTool();
    level.click(kShip + Vec2(160, 0));
    ASSERT_TRUE(tool->m_handle);
    // The button goes down on the piece, as on a tray entry, and the piece
    // is taken as a new one.
    mouseButtonDown(1);
    level.frame(level.pointer());
    tool->grabNew(false, true);
    level.frame(level.pointer());
    EXPECT_FALSE(tool->m_handle) << "the piece was still in the space \"new\"";
    EXPECT_TRUE(tool->m_placedInWorld) << "the fixture has no left bar: the piece enters the world";
    level.frame(level.pointer());
    EXPECT_TRUE(tool->m_handle);
    level.up();
}

// The trip of a new piece's drawings through the space "new" and back keeps
// no extra hold on the piece, which would keep the whole level alive.
TEST(GrabHandle, MovingAPieceBetweenSpacesKeepsNoHoldOnIt) {
    ToolLevel level(pieceAt("N", "/ship/woodPlate", 160, 0));
    GameObject* piece = level.piece("N");
    const int before = piece->refCount();
    level.grabTool()->moveToSpace(piece, "new");
    level.grabTool()->moveToSpace(piece, "default");
    EXPECT_EQ(piece->refCount(), before);
}

// Deleting from the handle removes the piece; the weld it shared with one
// other piece goes with it, the weld between the others stays.
TEST(GrabHandle, DeletingAPieceRemovesTheWeldsLeftWithOnePiece) {
    ToolLevel level(pieceAt("A", "/ship/woodPlate", 0, 0) + pieceAt("B", "/ship/woodPlate", 40, 0) +
                    pieceAt("C", "/ship/woodPlate", 80, 0));
    rebuildShipWelds(level.ship());
    level.frames(1);
    ASSERT_EQ(weldsOf(level).size(), 2u);
    level.click(kShip + Vec2(80, 0));
    StrongPtr<GameObject> c = level.piece("C");
    level.click(kShip + Vec2(80, 0) + kDeleteButton);
    EXPECT_TRUE(c->isDead());
    EXPECT_EQ(level.sounds.count("pieceDelete"), 1);
    const std::vector<WeldSeen> welds = weldsOf(level);
    ASSERT_EQ(welds.size(), 1u);
    EXPECT_EQ(welds[0].pieces, (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(level.piece("B")->co<CoPiece>()->getWelds().size(), 1u);
    EXPECT_EQ(level.builder->m_selected.get(), nullptr);
    EXPECT_FALSE(level.grabTool()->m_handle);
    level.frames(1);
    EXPECT_EQ(level.savedShip().find("name=\"C\""), std::string::npos) << level.savedShip();
}
