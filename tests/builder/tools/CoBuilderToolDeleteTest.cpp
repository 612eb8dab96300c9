// The delete tool: while "buildModDelete" is held, a press on a piece of the
// edited ship removes it; nothing else is ever removed.

#include "builder/tools/CoBuilderToolDelete.h"
#include "builder/tools/GrabToolTestSupport.h"

using namespace grabtest;

namespace {

std::vector<std::string> liveNames(GameObject* ship) {
    std::vector<std::string> names;
    for (const StrongPtr<GameObject>& child : ship->children()) {
        if (isLiveObject(child.get()) && child->getTempl()) names.push_back(child->getTempl()->m_name);
    }
    return names;
}

}  // namespace

TEST(CoBuilderToolDelete, APressDeletesOnlyAnOwnPieceOtherThanTheRoot) {
    struct Case {
        const char* what;
        Vec2 at;              // where the press goes
        bool release;         // a release there instead of a press
        const char* deleted;  // the piece gone afterwards, or null
    };
    const Case cases[] = {
        {"the root piece", kShip, false, nullptr}, {"an enemy piece", kEnemy, false, nullptr},
        {"empty space", kEmpty, false, nullptr},   {"a release over B", kShip + Vec2(40, 0), true, nullptr},
        {"B", kShip + Vec2(40, 0), false, "B"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ToolLevel level(pieceAt("root", "/ship/woodPlate", 0, 0) + pieceAt("B", "/ship/woodPlate", 40, 0) +
                            pieceAt("C", "/ship/woodPlate", 80, 0),
                        pieceAt("E", "/ship/woodPlate", 0, 0));
        level.keyPress(kLeftCtrl, c.at);
        ASSERT_EQ(level.builder->m_toolName, "delete");
        ASSERT_TRUE(level.builder->m_tool->find<CoBuilderToolDelete>());
        if (c.release) {
            // The press went down before the tool came: only its release reaches it.
            level.keyRelease(kLeftCtrl);
            mouseButtonDown(1);
            level.keyPress(kLeftCtrl, c.at);
            level.up();
        } else {
            level.down(c.at);
            level.frames(3);
            level.up();
        }
        std::vector<std::string> expected = {"root", "B", "C"};
        if (c.deleted) expected.erase(std::find(expected.begin(), expected.end(), c.deleted));
        EXPECT_EQ(liveNames(level.ship()), expected);
        EXPECT_EQ(level.sounds.count("pieceDelete"), c.deleted ? 1 : 0);
        EXPECT_TRUE(isLiveObject(level.enemyPiece("E")));
        level.keyRelease(kLeftCtrl);
    }
}

// Once the key is up the grab tool is back: a press selects instead.
TEST(CoBuilderToolDelete, AfterTheKeyIsReleasedPressesNoLongerDelete) {
    ToolLevel level(pieceAt("A", "/ship/woodPlate", 0, 0) + pieceAt("B", "/ship/woodPlate", 40, 0));
    level.keyPress(kLeftCtrl, kShip + Vec2(40, 0));
    level.click(kShip + Vec2(40, 0));
    EXPECT_FALSE(isLiveObject(level.piece("B")));
    level.keyRelease(kLeftCtrl);
    EXPECT_EQ(level.builder->m_toolName, "grab");
    level.click(kShip);
    EXPECT_TRUE(isLiveObject(level.piece("A")));
    EXPECT_EQ(level.builder->m_selected.get(), level.piece("A"));
    EXPECT_EQ(level.sounds.count("pieceDelete"), 1);
}
