#include "ship/CoShip.h"

#include "ShipTestLevel.h"
#include "object/CoTempl.h"
#include "object/CoTransformAttach.h"
#include "object/GoTempl.h"
#include "physics/BodyMembers.h"
#include "physics/CoBody.h"
#include "physics/PhysicsUnits.h"
#include "render/WoGraphical.h"
#include "shape/CoShapeSource.h"
#include "shape/ShapeConvexPoly.h"
#include "shape/ShapeTestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>

using namespace shiptest;

namespace {

// The core V with plates A and B on its sides, each welded to V, and G1 and
// G2 welded to A and B at the ends. Which of G1 and G2 are guns varies.
std::string fiveShip(bool g1Gun, bool g2Gun) {
    return ship("ship", 400, 300,
                piece("V", "/core", 0, 0) + piece("A", "/plate", -40, 0) + piece("B", "/plate", 40, 0) +
                    piece("G1", g1Gun ? "/gunPlate" : "/plate", -80, 0) +
                    piece("G2", g2Gun ? "/gunPlate" : "/plate", 80, 0) + weld("wA", -20, 0, {"V", "A"}) +
                    weld("wB", 20, 0, {"V", "B"}) + weld("w1", -60, 0, {"A", "G1"}) + weld("w2", 60, 0, {"B", "G2"}));
}

struct FloodCase {
    const char* name;
    bool g1Gun, g2Gun;
    std::vector<std::string> destroyed;  // in order, one frame apart
    std::set<std::string> disconnected;  // among the pieces still alive
    bool checkedBefore = false;          // a check that reached every piece ran before the losses
};

TEST(CoShip, FloodsFromTheVictoryPieceAndDisconnectsWhatItMisses) {
    const std::vector<FloodCase> cases = {
        {"losing a gun at the end", true, true, {"G1"}, {}},
        {"losing a plate drops the gun behind it", true, true, {"A"}, {"G1"}},
        {"losing the last reachable gun drops everything", true, true, {"A", "G2"}, {"G1", "V", "B"}},
        {"losing the victory piece drops everything", true, true, {"V"}, {"A", "B", "G1", "G2"}},
        {"the part left holds no gun", false, true, {"B"}, {"V", "A", "G1", "G2"}},
        {"a ship without guns falls apart at the first loss", false, false, {"G2"}, {"V", "A", "B", "G1"}},
        {"what an earlier check reached counts for that check only", true, true, {"B"}, {"G2"}, true},
    };
    for (const FloodCase& c : cases) {
        SCOPED_TRACE(c.name);
        ShipLevel level(fiveShip(c.g1Gun, c.g2Gun));
        level.frames(1);
        if (c.checkedBefore) checkShipConnectivity(level.go("/ship"));
        for (const std::string& name : c.destroyed) {
            level.destroy("ship." + name);
            EXPECT_TRUE(level.go("/ship")->co<CoShip>()->connectivityCheckPending());
            level.frames(1);
        }
        for (const char* name : {"V", "A", "B", "G1", "G2"}) {
            GameObject* o = level.go("/ship")->findChild(name);
            if (!isLiveObject(o)) continue;  // destroyed (and maybe pruned already)
            EXPECT_EQ(!o->co<CoPiece>()->m_connected, c.disconnected.count(name) == 1) << name;
        }
    }
}

// Two halves, each a core with a gun and a plate, welded within but not to
// each other: the flood starts at the victory piece first in the ship's tree,
// so the half of the other core is what a loss drops.
TEST(CoShip, FloodsFromTheFirstVictoryPieceInTheTree) {
    ShipLevel level(ship("ship", 400, 300,
                         piece("V1", "/core", -100, 0) + piece("G1", "/gunPlate", -140, 0) +
                             piece("P1", "/plate", -60, 0) + piece("V2", "/core", 100, 0) +
                             piece("G2", "/gunPlate", 140, 0) + piece("P2", "/plate", 60, 0) +
                             weld("wG1", -120, 0, {"V1", "G1"}) + weld("wP1", -80, 0, {"V1", "P1"}) +
                             weld("wG2", 120, 0, {"V2", "G2"}) + weld("wP2", 80, 0, {"V2", "P2"})));
    level.frames(1);
    level.destroy("ship.P2");
    level.frames(1);
    for (const char* name : {"V1", "G1", "P1"})
        EXPECT_TRUE(level.pieceOf("/ship." + std::string(name))->m_connected) << name;
    for (const char* name : {"V2", "G2"})
        EXPECT_FALSE(level.pieceOf("/ship." + std::string(name))->m_connected) << name;
}

// The ship holds its welds' merges back while its pieces and welds start;
// once it has started, they are made: every piece is on the shared body's
// member list, and the next step gives that body every piece's fixture.
TEST(CoShip, ItsWeldedPiecesShareOneBodyOnceItHasStarted) {
    ShipLevel level(fiveShip(false, false));
    EXPECT_FALSE(WoPhysical::of(*level.env)->mergeBatch().isOpen());
    GameObject* shipObject = level.go("/ship");
    std::set<GameObject*> pieces;
    for (const char* name : {"V", "A", "B", "G1", "G2"}) pieces.insert(shipObject->findChild(name));
    b2Body* shared = shipObject->findChild("V")->co<CoBody>()->getBody();
    std::set<GameObject*> members;
    for (BodyMembership& m : BodyMembers::of(shared)->list()) members.insert(m.m_self->getOwner());
    EXPECT_EQ(members, pieces);
    level.frames(1);
    std::set<GameObject*> withFixtures;
    for (b2Fixture* f = shared->GetFixtureList(); f; f = f->GetNext()) withFixtures.insert(fixtureObject(f));
    EXPECT_EQ(withFixtures, pieces);
}

TEST(CoShip, RecordsItsPiecesAndItsVictoryPiece) {
    ShipLevel level(fiveShip(true, true));
    CoShip* ship = level.go("/ship")->co<CoShip>();
    ASSERT_EQ(ship->m_pieces.size(), 5u);
    EXPECT_EQ(ship->m_victoryPiece.get(), level.go("/ship.V"));
    EXPECT_EQ(ship->m_pieces[0]->m_piece.get(), level.go("/ship.V"));
    EXPECT_EQ(ship->m_pieces[0]->liveBodies().size(), 1u);
}

TEST(CoShip, TheBodiesOfAPieceThatDiedAreNotHandedOut) {
    ShipLevel level(fiveShip(true, true));
    CoShip* ship = level.go("/ship")->co<CoShip>();
    StrongPtr<ShipPieceData> record = ship->m_pieces[1];  // A
    level.destroy("ship.A");
    level.frames(1);
    EXPECT_TRUE(record->liveBodies().empty());
}

TEST(CoShip, BoundsAreCachedPerTimeAndKeepALoosePieceForTwoSeconds) {
    ShipLevel level(ship("ship", 400, 300, piece("V", "/core", 0, 0) + piece("A", "/plate", 100, 0)));
    CoShip* ship = level.go("/ship")->co<CoShip>();
    level.env->m_time = 10.0f;
    ShapeBox box = ship->getBounds();
    EXPECT_FLOAT_EQ(box.minX, 380);
    EXPECT_FLOAT_EQ(box.maxX, 520);
    EXPECT_FLOAT_EQ(box.minY, 280);

    level.pieceOf("/ship.A")->disconnect();
    // The same time gives the cached box even though A moved.
    level.go("/ship.A")->co<CoPlacement>()->setTransform(Mat3::translation(Vec2(700, 300)));
    EXPECT_FLOAT_EQ(ship->getBounds().maxX, 520);
    level.env->m_time = 12.0f;
    EXPECT_FLOAT_EQ(ship->getBounds().maxX, 720);
    level.env->m_time = 12.01f;
    EXPECT_FLOAT_EQ(ship->getBounds().maxX, 420);

    level.destroy("ship.V");
    level.env->m_time = 13.0f;
    box = ship->getBounds();
    EXPECT_EQ(box.minX, ShapeBox::empty().minX);
    EXPECT_EQ(box.maxY, ShapeBox::empty().maxY);
    EXPECT_EQ(ship->m_pieces.size(), 1u);  // V's record dropped on the way
}

// A clock set back (`Env::resetTime`) puts a loose piece back inside its two
// seconds, and the box counts it again though nothing else happened.
TEST(CoShip, BoundsCountALoosePieceAgainWhenTheClockIsSetBack) {
    ShipLevel level(ship("ship", 400, 300, piece("V", "/core", 0, 0) + piece("A", "/plate", 100, 0)));
    CoShip* ship = level.go("/ship")->co<CoShip>();
    level.env->m_time = 10.0f;
    level.pieceOf("/ship.A")->disconnect();
    EXPECT_FLOAT_EQ(ship->getBounds().maxX, 520);
    level.env->m_time = 13.0f;
    EXPECT_FLOAT_EQ(ship->getBounds().maxX, 420);
    level.env->resetTime();
    level.env->m_time = 11.0f;
    EXPECT_FLOAT_EQ(ship->getBounds().maxX, 520);
}

// The bounds of a piece that stands still are worked out once, and still
// follow it when it moves or takes another shape.
TEST(CoShip, BoundsFollowAPieceThatMovesOrTakesAnotherShape) {
    ShipLevel level(ship("ship", 400, 300, piece("V", "/core", 0, 0) + piece("A", "/plate", 100, 0)));
    CoShip* ship = level.go("/ship")->co<CoShip>();
    level.env->m_time = 10.0f;
    EXPECT_FLOAT_EQ(ship->getBounds().maxX, 520);
    level.env->m_time = 11.0f;
    EXPECT_FLOAT_EQ(ship->getBounds().maxX, 520) << "nothing moved";

    level.go("/ship.A")->co<CoPlacement>()->setTransform(Mat3::translation(Vec2(600, 300)));
    level.env->m_time = 12.0f;
    EXPECT_FLOAT_EQ(ship->getBounds().maxX, 620) << "moved";

    StrongPtr<ShapeConvexPoly> wide(new ShapeConvexPoly);
    wide->setVertices(shapetest::rect(-50, -20, 50, 20));
    wide->rebuild();
    level.go("/ship.A")->co<CoShapeSource>()->setShape(wide);
    level.env->m_time = 13.0f;
    EXPECT_FLOAT_EQ(ship->getBounds().maxX, 650) << "another shape";
}

// A piece's stores reach the ship through its placement's store mark, or,
// when another listener holds that mark, through a handler; the ship takes
// its mark back once it lets go of the piece, and leaves another's alone.
TEST(CoShip, BoundsHearAMovedPieceWhoeverMarksItsPlacement) {
    for (const bool markedFirst : {false, true}) {
        SCOPED_TRACE(markedFirst ? "another marked it first" : "the ship marks it");
        ShipLevel level(ship("ship", 400, 300, piece("V", "/core", 0, 0) + piece("A", "/plate", 100, 0)));
        CoShip* ship = level.go("/ship")->co<CoShip>();
        StrongPtr<GameObject> a(level.go("/ship.A"));
        CoPlacement* placement = a->co<CoPlacement>();
        CoPlacement::StoreMark other;
        if (markedFirst) {
            ASSERT_TRUE(placement->setStoreMark(&other));
        }
        level.env->m_time = 10.0f;
        EXPECT_FLOAT_EQ(ship->getBounds().maxX, 520);

        placement->setTransform(Mat3::translation(Vec2(600, 300)));
        level.env->m_time = 11.0f;
        EXPECT_FLOAT_EQ(ship->getBounds().maxX, 620);
        EXPECT_EQ(other.heard, markedFirst);
        other.heard = false;
        placement->setTransform(Mat3::translation(Vec2(700, 300)));
        level.env->m_time = 12.0f;
        EXPECT_FLOAT_EQ(ship->getBounds().maxX, 720);

        level.destroy("ship.A");
        level.env->m_time = 13.0f;
        EXPECT_FLOAT_EQ(ship->getBounds().maxX, 420);
        ASSERT_EQ(ship->m_pieces.size(), 1u);
        CoPlacement::StoreMark probe;
        EXPECT_EQ(placement->setStoreMark(&probe), !markedFirst);
        placement->clearStoreMark(&probe);
        placement->clearStoreMark(&other);
    }
}

// A piece's bounds are worked out again only after its placement stored a
// new transform, but for a placement whose transform moves without a store
// of its own: one that follows another on demand, and one shifted with the
// view by parallax.
TEST(CoShip, BoundsFollowAPieceWhoseTransformMovesWithoutAStoreOfItsOwn) {
    const std::string rider =
        "<go name=\"anchor\"><placement><transform><translate>600, 300</translate></transform></placement>"
        "<go name=\"rider\"><placement/><shapeSource><shape><circle><radius>10</radius></circle></shape>"
        "</shapeSource><transformAttach><targetGo>parent</targetGo></transformAttach></go></go>";
    struct MoveCase {
        const char* name;
        std::function<void(ShipLevel&)> prepare;  // before the first look
        std::function<void(ShipLevel&)> move;     // between the two looks
        float maxX;                               // of the bounds after the move
    };
    const std::vector<MoveCase> cases = {
        {"following on demand",
         [](ShipLevel& level) {
             level.go("/anchor.rider")->co<CoTransformAttach>()->setFollowOnDemand(true);
             ASSERT_TRUE(level.go("/anchor.rider")->co<CoPlacement>()->followsOnDemand());
         },
         [](ShipLevel& level) {
             level.go("/anchor")->co<CoPlacement>()->setTransform(Mat3::translation(Vec2(700, 300)));
         },
         710},
        {"parallax", [](ShipLevel& level) { level.go("/anchor.rider")->co<CoPlacement>()->m_parallaxScale = 0.5f; },
         [](ShipLevel& level) { WoGraphical::of(*level.env, "default")->m_viewCenter += Vec2(200, 0); },
         // Half the view's centre, (960, 540) and then (1160, 540), shifts it.
         610 + 580},
    };
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(c.name);
        ShipLevel level(ship("ship", 400, 300, piece("V", "/core", 0, 0)) + rider);
        CoShip* ship = level.go("/ship")->co<CoShip>();
        ship->addPiece(level.go("/anchor.rider"));
        c.prepare(level);
        level.env->m_time = 10.0f;
        const float before = ship->getBounds().maxX;
        c.move(level);
        level.env->m_time = 11.0f;
        EXPECT_FLOAT_EQ(ship->getBounds().maxX, c.maxX) << "from " << before;
    }
}

// The bounds follow the ship's records however they change between two
// looks: a piece recorded later counts, and one whose record was dropped
// elsewhere (the power manager drops the records of dead pieces) no longer
// does, also when the count of records comes out the same.
TEST(CoShip, BoundsFollowTheRecordsWhereverTheyChange) {
    struct RecordsCase {
        const char* name;
        std::vector<int> dropped;  // indices into the records, dropped in order
        bool addC;                 // C (of the other ship) recorded afterwards
        float minX, maxX;
    };
    const std::vector<RecordsCase> cases = {
        {"a piece recorded later", {}, true, 380, 820},
        {"a record dropped elsewhere", {1}, false, 380, 420},
        {"the last record dropped, another recorded", {1}, true, 380, 820},
        {"the first record dropped, another recorded", {0}, true, 480, 820},
    };
    for (const RecordsCase& c : cases) {
        SCOPED_TRACE(c.name);
        ShipLevel level(ship("ship", 400, 300, piece("V", "/core", 0, 0) + piece("A", "/plate", 100, 0)) +
                        ship("other", 800, 300, piece("C", "/plate", 0, 0)));
        CoShip* ship = level.go("/ship")->co<CoShip>();
        level.env->m_time = 10.0f;
        EXPECT_FLOAT_EQ(ship->getBounds().maxX, 520);
        for (int index : c.dropped) ship->m_pieces.erase(ship->m_pieces.begin() + index);
        if (c.addC) ship->addPiece(level.go("/other.C"));
        level.env->m_time = 11.0f;
        const ShapeBox box = ship->getBounds();
        EXPECT_FLOAT_EQ(box.minX, c.minX);
        EXPECT_FLOAT_EQ(box.maxX, c.maxX);
    }
}

// The box by its rules, from where each live piece's shape is now: what the
// boxes the ship keeps from step to step must add up to.
ShapeBox boundsNow(const CoShip& ship, float t) {
    ShapeBox box = ShapeBox::empty();
    for (const StrongPtr<ShipPieceData>& record : ship.m_pieces) {
        CoShapeSource* source = record->m_shapeSource;
        if (!isLiveObject(record->m_piece.get()) || !source || !source->getShape()) continue;
        const CoPiece* piece = record->m_coPiece;
        if (piece && !piece->m_connected && piece->m_disconnectTime + 2.0f < t) continue;
        box.unite(source->getShape()->bounds(source->getTransform()));
    }
    return box;
}

// The box follows whatever the world does to the pieces, step by step: the
// shared body flying or falling and turning, a piece dying, the pieces it
// held breaking off onto bodies of their own and drifting or falling away,
// counted for two seconds and then not.
TEST(CoShip, BoundsFollowWhatTheWorldDoesToThePieces) {
    struct WorldCase {
        const char* name;
        bool gravity;
        std::function<void(ShipLevel&)> act;  // after the first look
    };
    const auto body = [](ShipLevel& level, const char* name) { return level.go(name)->co<CoBody>(); };
    const std::vector<WorldCase> cases = {
        {"the welded ship flies", false,
         [&](ShipLevel& level) { body(level, "/ship.V")->setLinearVelocity(Vec2(300, -100)); }},
        {"the welded ship falls and turns", true,
         [&](ShipLevel& level) { body(level, "/ship.V")->setAngularVelocity(1.0f); }},
        {"a piece dies and the one it held drifts off", false,
         [&](ShipLevel& level) {
             level.destroy("ship.A");
             level.frames(1);
             ASSERT_FALSE(level.pieceOf("/ship.G1")->m_connected);
             body(level, "/ship.G1")->setLinearVelocity(Vec2(-400, 0));
         }},
        {"a piece dies and the one it held falls", true, [](ShipLevel& level) { level.destroy("ship.B"); }},
    };
    for (const WorldCase& c : cases) {
        SCOPED_TRACE(c.name);
        ShipLevel level(fiveShip(true, true), c.gravity);
        CoShip* ship = level.go("/ship")->co<CoShip>();
        level.frames(1);
        const ShapeBox first = ship->getBounds();
        c.act(level);
        // 150 steps: past the two seconds that a loose piece counts.
        int wrong = 0;
        for (int frame = 0; frame < 150 && wrong < 3; ++frame) {
            level.frames(1);
            const ShapeBox box = ship->getBounds();
            const ShapeBox want = boundsNow(*ship, level.env->m_time);
            const bool same =
                box.minX == want.minX && box.minY == want.minY && box.maxX == want.maxX && box.maxY == want.maxY;
            if (!same) ++wrong;
            EXPECT_TRUE(same) << "frame " << frame << ": " << box.minX << " " << box.minY << " " << box.maxX << " "
                              << box.maxY << " instead of " << want.minX << " " << want.minY << " " << want.maxX << " "
                              << want.maxY;
        }
        const ShapeBox last = ship->getBounds();
        EXPECT_TRUE(last.minX != first.minX || last.maxY != first.maxY) << "the box never moved";
    }
}

// A 5 x 4 grid of welded plates around a core, a gun at a corner: most of
// its pieces lie well inside its box, named "P<column><row>".
std::string gridShip() {
    std::string pieces, welds;  // the pieces first: a weld finds the pieces before it
    for (int column = 0; column < 5; ++column) {
        for (int row = 0; row < 4; ++row) {
            const std::string name = "P" + std::to_string(column) + std::to_string(row);
            const char* templ = column == 2 && row == 1 ? "/core" : column == 0 && row == 0 ? "/gunPlate" : "/plate";
            pieces += piece(name, templ, column * 40.0f, row * 40.0f);
            if (column < 4) {
                const std::string right = "P" + std::to_string(column + 1) + std::to_string(row);
                welds += weld("wr" + name, column * 40.0f + 20, row * 40.0f, {name.c_str(), right.c_str()});
            }
            if (row < 3) {
                const std::string below = "P" + std::to_string(column) + std::to_string(row + 1);
                welds += weld("wb" + name, column * 40.0f, row * 40.0f + 20, {name.c_str(), below.c_str()});
            }
        }
    }
    return ship("ship", 400, 300, pieces + welds);
}

bool sameBits(const ShapeBox& a, const ShapeBox& b) { return std::memcmp(&a, &b, sizeof(ShapeBox)) == 0; }

// While a ship moves, the pieces well inside its box are passed over, and the
// box still comes out as that of every piece, to the bit, step by step: also
// when one of them leaves its place on the body for the edge, takes a larger
// shape or dies, when the pieces holding one die and it drifts off, and when
// only an edge piece moves between two steps.
TEST(CoShip, BoundsOfAMovingShipAreThoseOfAllItsPiecesThoughMostArePassedOver) {
    struct InsideCase {
        const char* name;
        std::function<void(ShipLevel&)> act;  // after 40 steps of flight
    };
    const auto place = [](ShipLevel& level, const char* name, const Vec2& at) {
        level.go(name)->co<CoPlacement>()->setTransform(Mat3::translation(at));
    };
    const std::vector<InsideCase> cases = {
        {"it flies on", [](ShipLevel&) {}},
        {"an inner piece leaves its place for beyond the edge",
         [&](ShipLevel& level) {
             const Mat3& m = level.go("/ship.P21")->co<CoPlacement>()->getTransform();
             place(level, "/ship.P21", Vec2(m(0, 2) + 300, m(1, 2) - 200));
         }},
        {"an inner piece takes a larger shape",
         [](ShipLevel& level) {
             StrongPtr<ShapeConvexPoly> wide(new ShapeConvexPoly);
             wide->setVertices(shapetest::rect(-200, -20, 200, 20));
             wide->rebuild();
             level.go("/ship.P32")->co<CoShapeSource>()->setShape(wide);
         }},
        {"an inner piece dies", [](ShipLevel& level) { level.destroy("ship.P12"); }},
        {"the pieces holding a corner die and it drifts off",
         [](ShipLevel& level) {
             level.destroy("ship.P30");
             level.destroy("ship.P41");
             level.frames(1);
             ASSERT_FALSE(level.pieceOf("/ship.P40")->m_connected);
             level.go("/ship.P40")->co<CoBody>()->setLinearVelocity(Vec2(0, -400));
         }},
        {"between two steps only an edge piece moves",
         [&](ShipLevel& level) {
             const Mat3& m = level.go("/ship.P40")->co<CoPlacement>()->getTransform();
             place(level, "/ship.P40", Vec2(m(0, 2) + 30, m(1, 2)));
             level.env->m_time += 0.001f;
             CoShip* ship = level.go("/ship")->co<CoShip>();
             EXPECT_TRUE(sameBits(ship->getBounds(), boundsNow(*ship, level.env->m_time)));
         }},
    };
    for (const InsideCase& c : cases) {
        SCOPED_TRACE(c.name);
        ShipLevel level(gridShip());
        CoShip* ship = level.go("/ship")->co<CoShip>();
        level.frames(1);
        ASSERT_EQ(ship->m_pieces.size(), 20u);
        CoBody* body = level.go("/ship.P21")->co<CoBody>();
        // Far enough in 40 steps that where a piece was at the start lies outside the box.
        body->setLinearVelocity(Vec2(600, -300));
        body->setAngularVelocity(0.7f);
        int wrong = 0;
        // On past the two seconds that a broken-off piece counts.
        for (int frame = 0; frame < 160 && wrong < 3; ++frame) {
            if (frame == 40) c.act(level);
            level.frames(1);
            const ShapeBox box = ship->getBounds();
            const ShapeBox want = boundsNow(*ship, level.env->m_time);
            if (!sameBits(box, want)) ++wrong;
            EXPECT_TRUE(sameBits(box, want))
                << "frame " << frame << ": " << box.minX << " " << box.minY << " " << box.maxX << " " << box.maxY
                << " instead of " << want.minX << " " << want.minY << " " << want.maxX << " " << want.maxY;
        }
    }
}

// A side of the box at 0 takes its sign from the first piece there in record
// order, also when that piece moved and a later one, which did not, has -0.
TEST(CoShip, BoundsSideAtZeroTakesItsSignFromTheFirstPieceThere) {
    ShipLevel level(ship("ship", 0, 300, piece("A", "/plate", 20, 0) + piece("C", "/plate", 100, 0)));
    CoShip* ship = level.go("/ship")->co<CoShip>();
    const auto shape = [&](const char* name, float x0) {
        StrongPtr<ShapeConvexPoly> poly(new ShapeConvexPoly);
        poly->setVertices(shapetest::rect(x0, -20, 20, 20));
        poly->rebuild();
        level.go(name)->co<CoShapeSource>()->setShape(poly);
    };
    const auto place = [&](const char* name, float x, float y) {
        level.go(name)->co<CoPlacement>()->setTransform(Mat3::translation(Vec2(x, y)));
    };
    shape("/ship.A", -20);  // its left side at 20 - 20: +0
    shape("/ship.C", -0.0f);
    place("/ship.A", 20, 300);
    place("/ship.C", -0.0f, 300);  // its left side at -0 - 0 - 0 x -20: -0
    level.env->m_time = 10.0f;
    ASSERT_TRUE(std::signbit(ship->getBounds().minX) == false);
    place("/ship.A", 20, 310);
    level.env->m_time = 11.0f;
    const ShapeBox box = ship->getBounds();
    EXPECT_TRUE(sameBits(box, boundsNow(*ship, level.env->m_time)));
    EXPECT_FALSE(std::signbit(box.minX));
}

// A piece is passed over only with room for the rounding of its placed
// corners: here the exact right side of B lies just short of the box's, but
// its corner worked out in floats reaches past it.
TEST(CoShip, BoundsPassOverNoPieceThatRoundingTakesPastTheBox) {
    const auto plain = [](const std::string& name) {
        return "<go name=\"" + name +
               "\"><placement/><shapeSource><shape><circle><radius>1</radius></circle></shape></shapeSource></go>";
    };
    ShipLevel level(ship("ship", 0, 0, "") + plain("A") + plain("B") + plain("D"));
    CoShip* ship = level.go("/ship")->co<CoShip>();
    const auto place = [&](const char* name, const Mat3& m) { level.go(name)->co<CoPlacement>()->setTransform(m); };
    for (const char* name : {"/A", "/B", "/D"}) {
        StrongPtr<ShapeConvexPoly> square(new ShapeConvexPoly);
        square->setVertices(shapetest::rect(-20, -20, 20, 20));
        square->rebuild();
        level.go(name)->co<CoShapeSource>()->setShape(square);
        ship->addPiece(level.go(name));
    }
    // A and D make the box, from -90020 to 1000 across and -20 to 620 down.
    place("/A", Mat3::translation(Vec2(980, 600)));
    place("/D", Mat3::translation(Vec2(-90000, 0)));
    place("/B", Mat3::translation(Vec2(0, 300)));
    level.env->m_time = 10.0f;
    ship->getBounds();
    place("/B", Mat3::translation(Vec2(10, 300)));  // worked out once more, well inside
    level.env->m_time = 11.0f;
    ship->getBounds();
    // Its corner (20, 20) at -40504.4609375 + 20 x 1876.64392 + 20 x 198.579117,
    // 999.99982 exactly, comes out as 1000.00024 in floats.
    Mat3 sheared = Mat3::translation(Vec2(-40504.4609375f, 300));
    sheared(0, 0) = 1876.6439208984375f;
    sheared(0, 1) = 198.57911682128906f;
    place("/B", sheared);
    level.env->m_time = 12.0f;
    const ShapeBox box = ship->getBounds();
    const ShapeBox want = boundsNow(*ship, level.env->m_time);
    ASSERT_GT(want.maxX, 1000.0f);
    EXPECT_TRUE(sameBits(box, want)) << box.maxX << " instead of " << want.maxX;
}

// A ship that cannot be saved (here a folder stands where its file goes, which
// root cannot write through either) is reported once, and the battle goes on.
TEST(CoShip, AFailedSaveIsReportedOnceAndThePlayGoesOn) {
    ShipLevel level(ship("ship", 0, 0, piece("V", "/core", 0, 0)));
    std::filesystem::remove(level.scratch.at("level.xml"));
    level.scratch.write("level.xml/keep", "mine");
    CoShip* ship = level.go("/ship")->co<CoShip>();
    for (int i = 0; i < 3; ++i) {
        ship->requestSave();
        level.frames(1);
    }
    const std::vector<std::string> lines = level.log.lines("error");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("level.xml"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(std::strerror(EISDIR)), std::string::npos) << lines[0];
    EXPECT_TRUE(level.log.lines("engError").empty());
    EXPECT_EQ(level.scratch.read("level.xml/keep"), "mine");
}

TEST(CoShip, NextPieceNameCountsOnAndWritesTheCountIntoTheTemplate) {
    ShipLevel level(ship("ship", 0, 0, piece("V", "/core", 0, 0)));
    CoShip* ship = level.go("/ship")->co<CoShip>();
    EXPECT_EQ(ship->nextPieceName("name"), "name2");
    EXPECT_EQ(ship->m_nextId, 3);
    EXPECT_EQ(ship->nextPieceName("weld"), "weld3");
    const int* saved = level.go("/ship")->getTempl()->getComponentTempl("ship")->get<int>("nextId");
    ASSERT_TRUE(saved);
    EXPECT_EQ(*saved, 4);
}

}  // namespace
