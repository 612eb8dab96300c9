/*
 * Loads ships whose pieces are held by weld objects and checks what each weld builds from its
 * list. The weld resolves the paths to pieces, drops the ones it cannot use, picks the top piece
 * as anchor, and makes a joint from the anchor's body to each other piece's body. Every held piece
 * also keeps a list of its welds, which must stay in step as pieces die or the weld is killed.
 * Further tests cover the weld's place on a moving anchor, the errors logged for bad lists, and
 * the order in which pieces are saved.
 */
#include "ship/CoWeld.h"

#include "LogCapture.h"
#include "ShipTestLevel.h"
#include "builder/CoBuilderSaveable.h"
#include "object/CoTempl.h"
#include "object/CoTransformAttach.h"
#include "physics/CoRevoluteJoint.h"
#include "physics/CoWeldJoint.h"
#include "render/CoRenderLayer.h"
#include "ship/CoShip.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

using namespace shiptest;

namespace {

std::string layer(float l) { return "<renderLayer><layer>" + std::to_string(l) + "</layer></renderLayer>"; }

// Three plates in a row, layers 3, 5 and 4, held by one weld at B's centre.
std::string threeInOneWeld(const std::string& weldProps = "", const std::string& components = "") {
    // The ship stands at (100, 100), so V and the weld point are there and B is at (130, 100). The
    // list names A, V, B, which is neither layer order nor anchor first, so a test can tell
    // sorting from mere list order.
    return ship("ship", 100, 100,
                piece("V", "/core", 0, 0, layer(4)) + piece("A", "/plate", -30, 0, layer(3)) +
                    piece("B", "/plate", 30, 0, layer(5)) +
                    "<go name=\"w\" templs=\"/weldBase\"><placement><childOffset><translate>0, 0</translate>"
                    "</childOffset></placement><weld><pieces><entry>parent.A</entry><entry>parent.V</entry>"
                    "<entry>parent.B</entry></pieces>" +
                    weldProps + "</weld>" + components + "</go>");
}

TEST(CoWeld, AnchorsOnTheHighestLayerAndJoinsEveryOtherPieceToIt) {
    ShipLevel level(threeInOneWeld());
    CoWeld* weld = level.go("/ship.w")->co<CoWeld>();
    GameObject* b = level.go("/ship.B");
    EXPECT_EQ(weld->anchor(), b);
    // One joint fewer than pieces: the anchor B is body 0 of both, with V and A at the other ends.
    ASSERT_EQ(weld->joints().size(), 2u);
    for (const auto& joint : weld->joints()) {
        EXPECT_EQ(joint->getParent(), level.go("/ship.w"));
        EXPECT_EQ(joint->co<CoWeldJoint>()->m_body0.get(), b);
    }
    CoRenderLayer* weldLayer = level.go("/ship.w")->co<CoRenderLayer>();
    EXPECT_EQ(weldLayer->getLayerParent(), b);
    EXPECT_EQ(weldLayer->getLayer(), 0.5f);
    for (const char* name : {"V", "A", "B"})
        EXPECT_EQ(level.pieceOf(std::string("/ship.") + name)->getWelds().size(), 1u);
    // The weld rides on its anchor: the weld point stays 30 px left of B.
    level.go("/ship.B")->co<CoPlacement>()->setTransform(Mat3::translation(Vec2(500, 500)));
    // B was moved to x 500 and the weld keeps its offset of -30, hence 470. The ship's own
    // placement plays no part in this.
    EXPECT_EQ(positionOf(level.go("/ship.w")), Vec2(470, 500));
}

TEST(CoWeld, RidesAtItsPointInTheFrameOfATurnedAnchor) {
    // B, the anchor, is turned a quarter to the right of V; the weld lies at V, 30 px left of B.
    const float quarter = 1.5707964f;
    ShipLevel level(ship("ship", 100, 100,
                         piece("V", "/core", 0, 0, layer(4)) +
                             "<go name=\"B\" templs=\"/plate\"><placement><childOffset><translate>30, 0</translate>"
                             "<rotate>" +
                             std::to_string(quarter) + "</rotate></childOffset></placement>" + layer(5) + "</go>" +
                             weld("w", 0, 0, {"V", "B"})));
    GameObject* b = level.go("/ship.B");
    GameObject* w = level.go("/ship.w");
    ASSERT_EQ(w->co<CoWeld>()->anchor(), b);
    // In B's frame the weld's offset is (0, 30). A quarter turn maps that to (-30, 0), no turn
    // leaves it alone, and the opposite quarter turn maps it to (30, 0). Added to B's place at
    // (500, 500), these give the three expected points. An offset kept in the ship's frame would
    // pass the first case only.
    const struct {
        const char* what;
        Mat3 anchor;
        Vec2 weld;
    } cases[] = {
        {"moved, still turned", Mat3::translation(Vec2(500, 500)) * Mat3::rotation(quarter), Vec2(470, 500)},
        // In B's own frame the weld lies 30 px along its y axis.
        {"turned back", Mat3::translation(Vec2(500, 500)), Vec2(500, 530)},
        {"turned the other way", Mat3::translation(Vec2(500, 500)) * Mat3::rotation(-quarter), Vec2(530, 500)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        b->co<CoPlacement>()->setTransform(c.anchor);
        const Vec2 at = positionOf(w);
        EXPECT_NEAR(at.x(), c.weld.x(), 1e-3f);
        EXPECT_NEAR(at.y(), c.weld.y(), 1e-3f);
    }
}

TEST(CoWeld, EveryReadOfTheWeldsPlaceFindsItOnItsAnchorAsTheShipFalls) {
    // The weld works out its place only when asked: each way of asking, at
    // each frame, must find it where the anchor's last move put it.
    ShipLevel level(threeInOneWeld(), true);
    GameObject* w = level.go("/ship.w");
    CoPlacement* anchor = level.go("/ship.B")->co<CoPlacement>();
    CoPlacement* placement = w->co<CoPlacement>();
    EXPECT_TRUE(placement->followsOnDemand());
    // Taken once, before the ship moves: the offset must stay the same for the whole fall, so
    // every expected place below is the anchor's current transform times this one value.
    const Mat3 offset = w->co<CoTransformAttach>()->m_offset;
    const Vec2 start = anchor->getStoredTransform().getPosition();
    // The three getters are separate ways to reach the same transform. The inverse is inverted
    // back so that one comparison serves them all.
    const struct {
        const char* what;
        std::function<Mat3()> read;
    } reads[] = {
        {"stored", [&] { return placement->getStoredTransform(); }},
        {"effective", [&] { return placement->getTransform(); }},
        {"inverse", [&] { return placement->getInverseTransform().inverse(); }},
    };
    // Five frames between rounds move the anchor on, so a place remembered from the round before
    // would no longer match.
    for (int frame = 0; frame < 3; ++frame) {
        level.frames(5);
        for (const auto& read : reads) {
            SCOPED_TRACE(read.what);
            const Mat3 expected = anchor->getStoredTransform() * offset;
            const Mat3 got = read.read();
            for (int r = 0; r < 2; ++r)
                for (int c = 0; c < 3; ++c) EXPECT_NEAR(got(r, c), expected(r, c), 1e-3f) << r << "," << c;
        }
    }
    // Without this check a ship that never moved would pass all the comparisons above, even if the
    // weld never followed its anchor.
    EXPECT_GT((anchor->getStoredTransform().getPosition() - start).length(), 1.0f) << "the ship fell";
}

TEST(CoWeld, RebuildsWhenAPieceDiesAndDiesWithOnePieceLeft) {
    ShipLevel level(threeInOneWeld());
    GameObject* w = level.go("/ship.w");
    CoWeld* weld = w->co<CoWeld>();
    // The strong pointer keeps the old joint object in memory after the weld has let go of it, so
    // that isDead can still be asked.
    StrongPtr<GameObject> firstJoint = weld->joints()[0];

    // B was the anchor with layer 5. Of the two left, V with layer 4 ranks above A with layer 3,
    // so V takes over and a new joint runs from V to A.
    level.destroy("ship.B");
    EXPECT_TRUE(firstJoint->isDead());
    ASSERT_EQ(weld->joints().size(), 1u);
    EXPECT_EQ(weld->anchor(), level.go("/ship.V"));
    EXPECT_EQ(weld->joints()[0]->co<CoWeldJoint>()->m_body1.get(), level.go("/ship.A"));
    level.frames(2);

    // Only V remains and there is nothing to join it to. The weld kills itself and must also leave
    // V's list of welds, or V would go on naming a dead object.
    level.destroy("ship.A");
    EXPECT_TRUE(w->isDead());
    EXPECT_TRUE(level.pieceOf("/ship.V")->getWelds().empty());
    level.frames(2);
}

TEST(CoWeld, AHingeTemplateMakesHingesWhateverIsPegSays) {
    // The two settings ask for different things on purpose; the joint template decides, and both
    // joints still get made.
    ShipLevel level(threeInOneWeld("<jointTempl>/hinge</jointTempl><isPeg>true</isPeg>"));
    CoWeld* weld = level.go("/ship.w")->co<CoWeld>();
    ASSERT_EQ(weld->joints().size(), 2u);
    EXPECT_TRUE(weld->joints()[0]->hasComponent(CoRevoluteJoint::typeName()));
    EXPECT_FALSE(weld->joints()[0]->hasComponent(CoWeldJoint::typeName()));
}

TEST(CoWeld, AnUnresolvedPieceIsReportedOnceAndTheWeldHoldsTheOthers) {
    // The capture has to exist before the level, because the missing pieces are reported while the
    // level loads.
    LogCapture log;
    ShipLevel level(
        ship("ship", 0, 0,
             piece("V", "/core", 0, 0) + piece("A", "/plate", 40, 0) + weld("w", 20, 0, {"V", "nobody", "A", "gone"})));
    CoWeld* weld = level.go("/ship.w")->co<CoWeld>();
    EXPECT_EQ(weld->m_pieces.size(), 2u);
    EXPECT_EQ(weld->joints().size(), 1u);
    // Running on shows that the missing paths are not looked up and reported again every frame.
    level.frames(2);
    const std::vector<std::string> lines = log.lines("error");
    ASSERT_EQ(lines.size(), 2u) << "one line for each missing piece";
    EXPECT_NE(lines[0].find("\"parent.nobody\""), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("\"parent.gone\""), std::string::npos) << lines[1];
    EXPECT_NE(lines[0].find("level.xml:1:"), std::string::npos) << "the file and line of the list: " << lines[0];
}

// A weld holds pieces of its own ship: a path to a template makes no object
// of it, and one to another ship's piece or the ground finds nothing to hold.
TEST(CoWeld, APathToATemplateOrToAnObjectOfAnotherShipMakesNothingAndIsReportedMissing) {
    LogCapture log;
    // Five entries, of which three are no piece of this ship: a template, a plate of the other
    // ship and a plain object. V and A stay.
    ShipLevel level(ship("other", 300, 0, piece("P", "/plate", 0, 0)) + "<go name=\"ground\"><placement/></go>" +
                    ship("ship", 0, 0,
                         piece("V", "/core", 0, 0) + piece("A", "/plate", 40, 0) +
                             "<go name=\"w\" templs=\"/weldBase\"><placement><childOffset><translate>20, 0"
                             "</translate></childOffset></placement><weld><pieces><entry>parent.V</entry>"
                             "<entry>/core</entry><entry>/other.P</entry><entry>/ground</entry>"
                             "<entry>parent.A</entry></pieces></weld></go>"));
    CoWeld* weld = level.go("/ship.w")->co<CoWeld>();
    EXPECT_EQ(weld->m_pieces.size(), 2u) << "V and A";
    // V is built on /core as well but does not count here, since templPathOf gives a different
    // path for it; only an object made straight from the template would raise the number.
    int cores = 0;
    for (const StrongPtr<GameObject>& object : level.env->m_objects)
        if (!object->isDead() && templPathOf(object.get()) == "/core") ++cores;
    EXPECT_EQ(cores, 0) << "the path made no object of the template";
    EXPECT_EQ(level.go("/other.P")->find<CoPiece>()->getWelds().size(), 0u) << "the other ship is not welded";
    level.frames(2);
    EXPECT_EQ(log.lines("error").size(), 3u) << "one line for each path that is no piece of the ship";
}

TEST(CoWeld, APieceListedTwiceIsWeldedOnceAndLogged) {
    // The list member only refers to an array of names. Filling cases in place keeps those arrays
    // alive as long as cases itself; a Case handed back from a helper function would be left with
    // a dangling list.
    struct Case {
        std::initializer_list<const char*> pieces;
        size_t kept;
        size_t joints;
    };
    // Joints are always one fewer than the pieces kept: V, A, A, V, A comes down to V and A, with
    // one joint. With V alone the weld has no joint but is still there, unlike a weld whose other
    // pieces have died.
    const Case cases[] = {
        {{"V", "V"}, 1, 0},
        {{"V", "A", "V"}, 2, 1},
        {{"V", "A", "A", "V", "A"}, 2, 1},
    };
    for (const Case& c : cases) {
        // A fresh capture for each case, so that a line logged by an earlier one cannot satisfy
        // the check.
        LogCapture log;
        ShipLevel level(
            ship("ship", 0, 0, piece("V", "/core", 0, 0) + piece("A", "/plate", 40, 0) + weld("w", 20, 0, c.pieces)));
        std::string names;
        for (const char* p : c.pieces) names += std::string(p) + " ";
        // Calling front() here is fine although the list should be empty: gtest evaluates the
        // streamed message only when the check fails, and then there is a line.
        EXPECT_TRUE(log.lines("engError").empty()) << names << ": " << log.lines("engError").front();
        EXPECT_TRUE(log.saw("error", "more than once")) << names;
        GameObject* w = level.go("/ship.w");
        ASSERT_TRUE(w) << names;
        EXPECT_EQ(w->co<CoWeld>()->m_pieces.size(), c.kept) << names;
        EXPECT_EQ(w->co<CoWeld>()->joints().size(), c.joints) << names;
        EXPECT_EQ(level.pieceOf("/ship.V")->getWelds().size(), 1u) << names;
        level.frames(2);
    }
}

TEST(CoWeld, AddingAPieceItHoldsAlreadyIsRefused) {
    ShipLevel level(
        ship("ship", 0, 0, piece("V", "/core", 0, 0) + piece("A", "/plate", 40, 0) + weld("w", 20, 0, {"V", "A"})));
    CoWeld* weld = level.go("/ship.w")->co<CoWeld>();
    // Created after the level, so it holds only what addPiece logs. The refusal must leave the
    // pieces, the joint and A's own list of welds as they were.
    LogCapture log;
    weld->addPiece(level.go("/ship.A"));
    EXPECT_TRUE(log.lines("engError").empty());
    EXPECT_TRUE(log.saw("error", "more than once"));
    EXPECT_EQ(weld->m_pieces.size(), 2u);
    EXPECT_EQ(weld->joints().size(), 1u);
    EXPECT_EQ(level.pieceOf("/ship.A")->getWelds().size(), 1u);
}

TEST(CoWeld, TwoPiecesOnOneBodyGetNoJointAndALine) {
    // The core's rivetable part rides on the core's own body.
    LogCapture log;
    // The rivets child has no body component of its own, so both entries lead to the core's body,
    // and a joint would tie that body to itself. Both stay listed as pieces all the same.
    ShipLevel level(ship("ship", 0, 0,
                         piece("V", "/core", 0, 0,
                               "<go name=\"rivets\"><placement/><builderRivetable/><shapeSource><shape><circle>"
                               "<radius>10</radius></circle></shape></shapeSource></go>") +
                             weld("w", 5, 0, {"V", "V.rivets"})));
    CoWeld* weld = level.go("/ship.w")->co<CoWeld>();
    EXPECT_EQ(weld->m_pieces.size(), 2u);
    EXPECT_TRUE(weld->joints().empty());
    EXPECT_TRUE(log.lines("engError").empty()) << log.lines("engError").front();
    EXPECT_TRUE(log.saw("error", "to the body it rides on already; no joint made"));
}

TEST(CoWeld, APieceWithoutABodyGetsNoJointAndALine) {
    // A saved ship whose plate lost its template: the plate is there, bodiless.
    LogCapture log;
    // B names no template, so it has a placement and nothing else. It costs the weld one joint,
    // not the joint between V and A.
    ShipLevel level(ship("ship", 0, 0,
                         piece("V", "/core", 0, 0) + piece("A", "/plate", 40, 0) +
                             "<go name=\"B\"><placement><childOffset><translate>-40, 0</translate></childOffset>"
                             "</placement></go>" +
                             weld("w", 20, 0, {"V", "A", "B"})));
    CoWeld* weld = level.go("/ship.w")->co<CoWeld>();
    EXPECT_TRUE(log.lines("engError").empty()) << log.lines("engError").front();
    EXPECT_TRUE(log.saw("error", "which has no physics body; no joint made"));
    ASSERT_EQ(weld->joints().size(), 1u) << "the pieces with bodies are held";
    const CoWeldJoint* joint = weld->joints().front()->co<CoWeldJoint>();
    // Compared as a set because neither piece is given a layer here, and which of them becomes the
    // anchor is not what this test is about.
    const std::set<GameObject*> ends = {joint->m_body0.get(), joint->m_body1.get()};
    EXPECT_EQ(ends, (std::set<GameObject*>{level.go("/ship.V"), level.go("/ship.A")}));
}

TEST(CoWeld, AWeldKilledBeforeItsJointsWereBuiltSkipsItsNullPieces) {
    ShipLevel level(ship("ship", 0, 0, piece("V", "/core", 0, 0)));
    StrongPtr<GameObject> w = level.templates->findTempl("/weldBase", nullptr)->create(level.go("/ship"), false);
    CoWeld* weld = w->co<CoWeld>();
    // Nulls on both sides of V: the clean-up has to step over them and carry on, not stop at the
    // first one.
    weld->m_pieces = {nullptr, level.go("/ship.V"), nullptr};
    // Registered by hand, since the weld has not done it yet. Without this line V's list would be
    // empty anyway and the last check would prove nothing.
    level.pieceOf("/ship.V")->addWeld(w.get());
    w->kill();
    EXPECT_TRUE(level.pieceOf("/ship.V")->getWelds().empty());
}

TEST(CoWeld, SavingWritesThePiecesAsParentPathsInSortedOrder) {
    ShipLevel level(threeInOneWeld("", "<builderSaveable/>"));
    level.go("/ship.w")->co<CoBuilderSaveable>()->saveToTemplate();
    // Read back from the weld's own template, which is where saveToTemplate puts the list. The
    // order is by falling layer, 5, 4, 3, where the level's XML had A, V, B.
    const auto* paths =
        level.go("/ship.w")->getTempl()->getComponentTempl("weld")->get<std::vector<std::string>>("pieces");
    ASSERT_TRUE(paths);
    EXPECT_EQ(*paths, (std::vector<std::string>{"parent.B", "parent.V", "parent.A"}));
}

TEST(CoWeld, TheShipsSaveWritesTheSortedPiecesIntoTheFile) {
    ShipLevel level(threeInOneWeld("", "<builderSaveable/>"));
    // This only asks for a save; the file is read after a frame has run, which is when the save is
    // carried out.
    level.go("/ship")->co<CoShip>()->requestSave();
    level.frames(1);
    const std::string saved = level.scratch.read("level.xml");
    const size_t b = saved.find("<entry>parent.B</entry>");
    const size_t v = saved.find("<entry>parent.V</entry>");
    const size_t a = saved.find("<entry>parent.A</entry>");
    ASSERT_NE(b, std::string::npos) << saved;
    // The level's XML listed A first, so this order can only come from the sorted list being
    // written out.
    EXPECT_LT(b, v);
    EXPECT_LT(v, a);
}

TEST(CoWeld, AnAnchorsRivetableAreaWithABodyOfItsOwnTakesEveryJointAndTheWeld) {
    // V, on top, carries a rivetable part with a massive body of its own that
    // holds the weld point: the weld rides on it, and each joint starts there.
    ShipLevel level(
        ship("ship", 0, 0,
             piece("V", "/core", 0, 0,
                   "<renderLayer><layer>2</layer></renderLayer><go name=\"rivets\"><placement/><builderRivetable/>"
                   "<shapeSource><shape><circle><radius>10</radius></circle></shape><density>1</density></shapeSource>"
                   "<body/></go>") +
                 piece("A", "/plate", 40, 0) + piece("B", "/plate", -40, 0) + weld("w", 5, 0, {"A", "V", "B"})));
    GameObject* rivets = level.go("/ship.V.rivets");
    // The point (5, 0) lies inside the circle of radius 10, and since the area has a body, that
    // body is returned and not the core's.
    ASSERT_EQ(findRivetableBody(level.go("/ship.V"), Vec2(5, 0)), rivets);
    CoWeld* weld = level.go("/ship.w")->co<CoWeld>();
    // The anchor is still the piece V; only the joints and the layer parent go to the rivets
    // object. Code that needs the body must not take it from anchor().
    EXPECT_EQ(weld->anchor(), level.go("/ship.V"));
    EXPECT_EQ(level.go("/ship.w")->co<CoRenderLayer>()->getLayerParent(), rivets);
    ASSERT_EQ(weld->joints().size(), 2u);
    for (const auto& joint : weld->joints()) EXPECT_EQ(joint->co<CoWeldJoint>()->m_body0.get(), rivets);
}

TEST(CoWeld, AWeldPointOnARivetableAreaJoinsThatAreasBody) {
    // The core carries a rivetable child whose area holds the weld point.
    ShipLevel level(ship("ship", 0, 0,
                         piece("V", "/core", 0, 0,
                               "<go name=\"rivets\"><placement/><builderRivetable/><shapeSource><shape><circle>"
                               "<radius>10</radius></circle></shape></shapeSource></go>") +
                             piece("A", "/plate", 40, 0) + weld("w", 5, 0, {"V", "A"})));
    // Here the area has no body of its own, so the result is the piece whose body it rides on. At
    // (15, 0) the point is outside the radius of 10, and A has no rivetable area at all; both give
    // null.
    EXPECT_EQ(findRivetableBody(level.go("/ship.V"), Vec2(5, 0)), level.go("/ship.V"));
    EXPECT_EQ(findRivetableBody(level.go("/ship.V"), Vec2(15, 0)), nullptr);
    EXPECT_EQ(findRivetableBody(level.go("/ship.A"), Vec2(5, 0)), nullptr);
}

TEST(CoWeld, ARivetableAreaWithoutAShapeHoldsNoPoint) {
    // Data that leaves the area's shape out (or whose shape would not read):
    // the weld passes the area by and joins the piece itself.
    ShipLevel level(
        ship("ship", 0, 0,
             piece("V", "/core", 0, 0, "<go name=\"rivets\"><placement/><builderRivetable/><shapeSource/></go>") +
                 piece("A", "/plate", 40, 0) + weld("w", 5, 0, {"V", "A"})));
    // Null means that no area holds the point, not that the piece cannot be welded: the joint
    // below is still made, on the piece itself.
    EXPECT_EQ(findRivetableBody(level.go("/ship.V"), Vec2(5, 0)), nullptr);
    EXPECT_EQ(level.go("/ship.w")->co<CoWeld>()->joints().size(), 1u);
}

}  // namespace
