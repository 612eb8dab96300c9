// The unlock messages between the dialogue and the build phase: which levels
// show them, what each says and in which order, how presses acknowledge
// them, and the data faults the state survives.

#include "flow/director/StateDisplayUnlocks.h"

#include "flow/campaign/LevelOpeningTestSupport.h"
#include "flow/director/StateBuild.h"
#include "render/CoTextRender.h"

#include <gtest/gtest.h>

namespace {

// One frame at 60 steps a second. A single such step takes the director from the intro to the
// first message when no dialogue is played.
const float kUnlockStep = 1.0f / 60.0f;

class UnlocksTest : public LevelOpeningTest {
protected:
    void SetUp() override {
        LevelOpeningTest::SetUp();
        // Gun slots 2, 3, 2, 2 along the list.
        writeLevelInfos(
            levelInfoGo("1-1", displayName("A") + "<maxGuns>2</maxGuns><newPieces>wood stone</newPieces>") +
            levelInfoGo("1-2", displayName("B") + "<maxGuns>3</maxGuns><newPieces>cannon\n\tice</newPieces>") +
            levelInfoGo("1-3", displayName("C") + "<maxGuns>2</maxGuns><newPieces>laser</newPieces>") +
            levelInfoGo("1-4", displayName("D") + "<maxGuns>2</maxGuns><newPieces>rocket gizmo</newPieces>") +
            levelInfoGo("1-5", displayName("E") + "<maxGuns>2</maxGuns>"));
        // The message template the state makes its display from. shownMessage looks up the
        // textMessage child by name, so the two have to stay in step.
        m_tree.write("templs/ui/builderHud/objects.xml",
                     "<gos><go name=\"unlockDisplay\" instance=\"false\"><placement/><focusGroup/>"
                     "<go name=\"textMessage\"><placement/><textRender/></go></go></gos>");
        // A level info outside the campaign list. It has more gun slots and a new piece, so it
        // would have something to announce if the list were not asked.
        m_tree.write("templs/extra/objects.xml",
                     "<gos>" +
                         levelInfoGo("9-9", displayName("Z") + "<maxGuns>5</maxGuns><newPieces>cannon</newPieces>") +
                         "</gos>");
        writeScript("");
    }
    // Null once the director has gone on to another state, which is what ends the loop over the
    // messages.
    static StateDisplayUnlocks* unlocks(Env& env) { return dynamic_cast<StateDisplayUnlocks*>(state(env)); }
};

// Each message as shown: its text, then its "name" key when it has one.
std::string shownMessage(GameObject* display) {
    CoTextRender* text = display->findChild("textMessage")->co<CoTextRender>();
    // A piece without a name gives an empty key here, so its message comes out bare, with no
    // trailing space.
    const std::string name = text->textKey("name");
    return text->getText() + (name.empty() ? "" : " " + name);
}

TEST_F(UnlocksTest, EachNewPieceAndAnAddedGunSlotIsShownInTurn) {
    struct Case {
        const char* what;
        // Index into the level list, from 0; the gun slots are compared with those of the entry
        // before it.
        int level;
        // Levels won earlier, by display name in lower case: b is the level at index 1.
        std::vector<std::string> beaten;
        std::vector<std::string> messages;
    };
    // The level at index 1 lists cannon and ice, split at a line break and a tab, and goes from 2
    // slots to 3: two piece messages, then the slot message. Index 3 lists rocket and gizmo; gizmo
    // has no entry in the key table, so its message has no name.
    const Case cases[] = {
        {"the first level shows nothing", 0, {}, {}},
        {"a level beaten before shows nothing", 1, {"b"}, {}},
        {"two pieces and one more gun slot",
         1,
         {},
         {"$(unlockPiece) $(pieceCannon)", "$(unlockPiece) $(pieceIce)", "$(unlockGunSlot)"}},
        {"fewer gun slots than before: no slot message", 2, {}, {"$(unlockPiece) $(pieceLaser)"}},
        {"a key missing from the table keeps its message, with an empty name",
         3,
         {},
         {"$(unlockPiece) $(pieceRocket)", "$(unlockPiece)"}},
        {"nothing new and the same slots", 4, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writePlayer(c.level, {"a", "b", "c", "d", "e"}, c.beaten);  // started before: no dialogue
        Env& env = level();
        std::vector<std::string> names;
        // Has to be in place before the first step, which already runs through intro and talky.
        recordStates(env, names);
        env.think(kUnlockStep);
        std::vector<std::string> shown;
        // Holding the last display keeps the object alive after the state lets go of it, so it can
        // still be asked whether it is dead.
        StrongPtr<GameObject> previous;
        while (StateDisplayUnlocks* u = unlocks(env)) {
            ASSERT_TRUE(u->m_display);
            ASSERT_LT(shown.size(), 10u);
            if (previous) {
                EXPECT_TRUE(previous->isDead()) << "one message at a time";
            }
            shown.push_back(shownMessage(u->m_display.get()));
            previous = u->m_display;
            press();
        }
        EXPECT_EQ(shown, c.messages);
        if (previous) {
            EXPECT_TRUE(previous->isDead()) << "the last message goes before the build phase";
        }
        EXPECT_EQ(names, (std::vector<std::string>{"intro", "talky", "displayUnlocks", "build"}));
        EXPECT_TRUE(dynamic_cast<StateBuild*>(state(env)));
        endCurrentLevel();
    }
}

TEST_F(UnlocksTest, ThePieceKeyTableNamesSeventeenPieces) {
    const auto& table = StateDisplayUnlocks::pieceNameKeys();
    EXPECT_EQ(table.size(), 17u);
    const char* unlockKeys[] = {"wood", "bone", "stone", "brass", "steel"};
    int unlockNames = 0;
    // rfind with position 0 matches only at the start, and the comparison's result is added as 1
    // or 0.
    for (const auto& entry : table) unlockNames += entry.second.rfind("$(unlock", 0) == 0;
    EXPECT_EQ(unlockNames, 5);
    for (const char* key : unlockKeys) EXPECT_EQ(table.at(key).rfind("$(unlock", 0), 0u) << key;
    EXPECT_EQ(table.at("mgun"), "$(pieceMGun)");
    EXPECT_EQ(table.count("gizmo"), 0u);
}

TEST_F(UnlocksTest, ALevelOutsideTheListOrWithoutTheDisplayShowsNothing) {
    struct Case {
        const char* what;
        bool outsideList;
        bool display;
        const char* logged;
    };
    const Case cases[] = {
        {"a level that is not in the level list", true, true, nullptr},
        {"no display template", false, false, "/templs/ui/builderHud/unlockDisplay"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The tree keeps this empty template list for any later case of the test, so the case
        // without the display has to come last.
        if (!c.display) m_tree.write("templs/ui/builderHud/objects.xml", "<gos/>");
        writePlayer(1, {"a", "b"}, {});
        Env& env = level();
        if (c.outsideList) logic(env)->m_level = env.findGo("/templs/extra/9-9");
        LogCapture log;
        env.think(kUnlockStep);
        EXPECT_TRUE(dynamic_cast<StateBuild*>(state(env)));
        if (c.logged) {
            EXPECT_TRUE(log.saw("error", c.logged));
        }
        EXPECT_TRUE(log.lines("engError").empty());
        endCurrentLevel();
    }
}

}  // namespace
