/*
 * Checks what a ship piece does over time: it thaws and shows ice blocks, fades a flash, takes
 * crush damage when loose, raises dust on landing and throws debris when it dies. The tests load a
 * ship from XML, change one piece through calls such as flash(), setFreezeLevel() or disconnect(),
 * and then run frames, because most results appear when the piece next thinks. A piece with
 * nothing to do goes idle, so these calls must also wake it. Welds decide which pieces belong
 * together, and losing one can disconnect those beyond it.
 */
#include "ship/CoPiece.h"

#include "LogCapture.h"
#include "ShipTestLevel.h"
#include "flow/camera/CoCamera.h"
#include "physics/CoBody.h"
#include "physics/CoDebrisManager.h"
#include "shape/CoShapeSource.h"

#include <gtest/gtest.h>

#include <functional>

using namespace shiptest;

namespace {

// Counts by the template's own name, not its path. Children made without a template are passed
// over, and so are killed ones that are still in the list.
size_t liveChildrenFrom(GameObject* o, const std::string& templName) {
    size_t n = 0;
    for (const auto& c : o->children()) {
        if (!c->isDead() && c->getTempl() && c->getTempl()->m_name == templName) ++n;
    }
    return n;
}

// A thaw rate of 6 per second takes 0.1 per frame of 1/60 s, so ice of 1 is down to 0.9 after one
// frame and gone after ten.
TEST(CoPiece, IceShowsABlockWhileThePieceThawsAndNotAfter) {
    ShipLevel level(ship("ship", 0, 0, piece("V", "/core", 0, 0, "<piece><thawRate>6</thawRate></piece>")));
    CoPiece* piece = level.pieceOf("/ship.V");
    level.healthOf("/ship.V")->damage(1, "ice");
    EXPECT_EQ(piece->getFreezeLevel(), 1.0f);
    level.frames(1);
    EXPECT_NEAR(piece->getFreezeLevel(), 0.9f, 1e-5f);
    ASSERT_EQ(piece->iceBlocks().size(), 1u);
    // This pointer keeps the block's object alive after the piece drops it from its list, so that
    // isDead() can still be asked at the end.
    StrongPtr<GameObject> block = piece->iceBlocks()[0];
    EXPECT_EQ(block->getParent(), level.go("/ship.V"));
    level.frames(9);
    EXPECT_EQ(piece->getFreezeLevel(), 0.0f);
    EXPECT_TRUE(piece->iceBlocks().empty());
    EXPECT_TRUE(block->isDead());
}

// The weak flash comes one frame into the strong one and must not restart it: after two frames
// 0.778 of the white is left. In the second half the strong flash does restart the weak one, so
// its time counts from zero and 0.889 is left after one frame.
TEST(CoPiece, AWeakHitLeavesAStrongFlashAndAStrongOneRestartsAWeakFlash) {
    ShipLevel level(ship("ship", 0, 0, piece("V", "/core", 0, 0)));
    CoPiece* piece = level.pieceOf("/ship.V");
    GameObject* v = level.go("/ship.V");
    piece->flash(true);
    level.frames(1);
    piece->flash(false);
    level.frames(1);
    EXPECT_NEAR(artColorAdd(v).x(), (0.15f - 2 * kDt) / 0.15f, 1e-4f);
    // A flash lasts nine frames of 1/60 s. Two have passed, so ten more take it past its end.
    level.frames(10);  // over
    piece->flash(false);
    level.frames(1);
    piece->flash(true);
    level.frames(1);
    EXPECT_NEAR(artColorAdd(v).x(), (0.15f - kDt) / 0.15f, 1e-4f);
}

// The white falls in a straight line: a strong flash after 5 frames is at (0.15 - 0.0833) / 0.15 =
// 0.444, a weak one after 8 frames at 0.033. Ten frames are 0.167 s, more than the flash lasts,
// and the result must then be exactly nothing rather than negative.
TEST(CoPiece, AFlashFadesFromItsWhiteToNothingOver0_15Seconds) {
    const struct {
        bool strong;
        int frames;
        float white;
    } cases[] = {
        {true, 1, 1.0f * (0.15f - kDt) / 0.15f},
        {true, 5, 1.0f * (0.15f - 5 * kDt) / 0.15f},
        {false, 1, 0.3f * (0.15f - kDt) / 0.15f},
        {false, 8, 0.3f * (0.15f - 8 * kDt) / 0.15f},
        {true, 10, 0.0f},  // the last frame adds nothing
        {false, 30, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.strong ? "strong, " : "weak, ") << c.frames << " frames");
        ShipLevel level(ship("ship", 0, 0, piece("V", "/core", 0, 0)));
        GameObject* v = level.go("/ship.V");
        level.pieceOf("/ship.V")->flash(c.strong);
        level.frames(c.frames);
        const Vec4 added = artColorAdd(v);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(added[i], c.white, 1e-4f);
        EXPECT_EQ(added.w(), 0.0f);
    }
}

// Each row does one thing to an idle piece and runs a single frame. If the act failed to wake the
// piece, that frame would skip it and the check would find nothing changed.
TEST(CoPiece, AQuietPieceStopsThinkingAndEachKindOfWorkWakesIt) {
    // L carries the art that shows a flash and ice blocks, and lies loose on
    // P1 and P2 once disconnected.
    const struct {
        const char* name;
        // What is done to the idle piece; the check below it then gets the piece, its health and
        // its object.
        std::function<void(CoPiece*, CoHealth*)> act;
        std::function<void(CoPiece*, CoHealth*, GameObject*)> check;
    } cases[] = {
        {"a flash", [](CoPiece* p, CoHealth*) { p->flash(true); },
         [](CoPiece*, CoHealth*, GameObject* v) { EXPECT_NEAR(artColorAdd(v).x(), (0.15f - kDt) / 0.15f, 1e-4f); }},
        {"ice damage", [](CoPiece*, CoHealth* h) { h->damage(1, "ice"); },
         [](CoPiece* p, CoHealth*, GameObject*) {
             // One frame's thaw at the rate of 6 set in the level: 1 - 0.1 = 0.9.
             EXPECT_NEAR(p->getFreezeLevel(), 1.0f - 6 * kDt, 1e-5f);
             EXPECT_EQ(p->iceBlocks().size(), 1u);
         }},
        {"ice set", [](CoPiece* p, CoHealth*) { p->setFreezeLevel(1); },
         [](CoPiece* p, CoHealth*, GameObject*) { EXPECT_EQ(p->iceBlocks().size(), 1u); }},
        {"a thaw that adds ice", [](CoPiece* p, CoHealth*) { p->setThawRate(-6); },
         [](CoPiece* p, CoHealth*, GameObject*) { EXPECT_NEAR(p->getFreezeLevel(), 6 * kDt, 1e-5f); }},
        {"a disconnect", [](CoPiece* p, CoHealth*) { p->disconnect(); },
         [](CoPiece*, CoHealth* h, GameObject*) { EXPECT_NEAR(100000.0f - h->m_hp, 4000.0f * kDt, 0.01f); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The large maxHp lets L survive the crush row, which costs about 67 hit points in its one
        // frame.
        ShipLevel level(ship(
            "ship", 0, 0,
            piece("L", "/core", 0, 0, "<health><maxHp>100000</maxHp></health><piece><thawRate>6</thawRate></piece>") +
                piece("P1", "/plate", -25, 0) +
                piece("P2", "/plate", 25, 0, "<piece><crushDps>800</crushDps></piece>")));
        CoPiece* piece = level.pieceOf("/ship.L");
        // Gives the piece some work first, so the test shows that it goes back to idle once that
        // work is done. The frames also let the bodies find their contacts, which the disconnect
        // row needs for its crush.
        piece->flash(true);
        level.frames(12);  // the flash is over
        // Without this the row would prove nothing, as a piece that is still thinking needs no
        // waking.
        ASSERT_TRUE(piece->isThinkIdle());
        EXPECT_EQ(artColorAdd(level.go("/ship.L")).x(), 0.0f);
        c.act(piece, level.healthOf("/ship.L"));
        level.frames(1);
        c.check(piece, level.healthOf("/ship.L"), level.go("/ship.L"));
    }
}

// With a negative thaw rate a freeze level of 0 does not mean there is no work left. A piece that
// went idle on the level alone would sleep after the still frame and never gain the 0.1 of the
// next one.
TEST(CoPiece, AStillFrameLeavesAPieceWhoseThawAddsIceThinking) {
    // A frame of no time keeps the ice at 0 all the same; the next one adds some.
    ShipLevel level(ship("ship", 0, 0, piece("V", "/core", 0, 0, "<piece><thawRate>-6</thawRate></piece>")));
    CoPiece* piece = level.pieceOf("/ship.V");
    level.env->think(0.0f);
    EXPECT_EQ(piece->getFreezeLevel(), 0.0f);
    EXPECT_FALSE(piece->isThinkIdle());
    level.frames(1);
    EXPECT_NEAR(piece->getFreezeLevel(), 6 * kDt, 1e-5f);
}

// The count is the smaller of K and L, but at least one. For ice of 4, K = trunc(2 x 1.6) = 3,
// which is below L = 5, so three blocks show; from K = 6 on, L holds the count at five. The small
// plate's L of 0 is raised to one.
TEST(CoPiece, IceBlocksFollowTheIceAndTheAreaOfTheSwfArt) {
    // A 100 x 100 plate: K = trunc(sqrt(ice) x 10000 x 0.00016), L = trunc(10000 x 0.00055266113) = 5.
    const struct {
        const char* templ;
        float ice;
        size_t blocks;
    } cases[] = {
        {"/bigPlate", 0.01f, 1},  // K = 0: at least one
        {"/bigPlate", 1, 1},      // K = 1
        {"/bigPlate", 4, 3},      // K = 3
        {"/bigPlate", 9, 4},      // K = 4
        {"/bigPlate", 16, 5},     // K = 6, L = 5
        {"/bigPlate", 100, 5},    // K = 16, L = 5
        {"/plate", 100, 1},       // 1600 square pixels: L = 0
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.templ << ", ice " << c.ice);
        // A thaw rate of 0 keeps the ice at the row's exact value during the frame that makes the
        // blocks.
        ShipLevel level(ship("ship", 0, 0, piece("V", c.templ, 0, 0, "<piece><thawRate>0</thawRate></piece>")));
        CoPiece* piece = level.pieceOf("/ship.V");
        piece->setFreezeLevel(c.ice);
        level.frames(1);
        ASSERT_EQ(piece->iceBlocks().size(), c.blocks);
        for (const StrongPtr<GameObject>& block : piece->iceBlocks()) {
            EXPECT_EQ(block->getParent(), level.go("/ship.V"));
            EXPECT_EQ(block->co<CoSwfRender>()->m_scale, Vec2(0.05f, 0.05f));
        }
    }
}

// The loss is that of P2 alone: 5 x 800 = 4000 per second, about 66.7 in one frame. Taking P1
// instead would give 2500 per second, and adding both 6500, so the expected number tells the three
// apart.
TEST(CoPiece, ALooseTouchingPieceIsCrushedByTheHardestPieceOnIt) {
    // L overlaps P1 (crushDps 500) and P2 (800); none is welded.
    ShipLevel level(ship("ship", 0, 0,
                         piece("L", "/plate", 0, 0, "<health><maxHp>100000</maxHp></health>") +
                             piece("P1", "/plate", -25, 0) +
                             piece("P2", "/plate", 25, 0, "<piece><crushDps>800</crushDps></piece>")));
    level.frames(2);  // the bodies see their contacts
    CoHealth* health = level.healthOf("/ship.L");
    EXPECT_EQ(health->m_hp, 100000.0f);  // connected: no crush
    level.pieceOf("/ship.L")->disconnect();
    level.frames(1);
    EXPECT_NEAR(100000.0f - health->m_hp, 4000.0f * kDt, 0.01f);
}

// The second call is not a no-op: it logs, moves the disconnect time on to 4 and fires the event
// again. What it must not do is add another effect child.
TEST(CoPiece, ASecondDisconnectIsLoggedAndMakesNoSecondEffect) {
    ShipLevel level(ship("ship", 0, 0, piece("V", "/core", 0, 0)));
    CoPiece* piece = level.pieceOf("/ship.V");
    int fired = 0;
    piece->m_onDisconnected->subscribe(level.go("/ship"), [&] { ++fired; });
    // The clock is set by hand, and to another value before the second call, so the stored time
    // shows which call wrote it.
    level.env->m_time = 3.0f;
    piece->disconnect();
    EXPECT_FALSE(piece->m_connected);
    EXPECT_EQ(piece->m_disconnectTime, 3.0f);
    // Capturing starts after the first disconnect, so the line can only come from the second.
    LogCapture log("piece");
    level.env->m_time = 4.0f;
    piece->disconnect();
    EXPECT_TRUE(log.saw("DISCONNECTING DISCONNECTED PIECE V"));
    EXPECT_EQ(liveChildrenFrom(level.go("/ship.V"), "disconnectedPiece"), 1u);
    EXPECT_EQ(piece->m_disconnectTime, 4.0f);
    EXPECT_EQ(fired, 2);
}

// A missing template costs one error line and the piece carries on. The ice lasts over both
// frames, yet the block's template is reported once, which shows that the failed lookup is not
// repeated.
TEST(CoPiece, MissingEffectTemplatesAreLoggedAndSkipped) {
    ShipLevel bare(ship("ship", 0, 0, piece("V", "/core", 0, 0)), false, false);
    LogCapture log("error");
    CoPiece* piece = bare.pieceOf("/ship.V");
    piece->disconnect();
    piece->setFreezeLevel(1);
    bare.frames(2);
    EXPECT_TRUE(log.saw("/templs/vfx/disconnectedPiece"));
    EXPECT_TRUE(log.saw("/templs/vfx/iceBlock"));
    EXPECT_EQ(log.lines().size(), 2u);  // the ice block is looked up once
    EXPECT_TRUE(piece->iceBlocks().empty());
}

TEST(CoPiece, DeathThrowsDebrisPlaysTheEffectAndShakesTheCamera) {
    // Both are marked instance="false", so they serve as templates and no object exists until the
    // death makes one. The chip sits 10 to the right of its parent, which is where its position
    // and speed below come from.
    const std::string debris =
        "<go name=\"chips\" instance=\"false\"><placement/>"
        "<go name=\"chip\"><placement><childOffset><translate>10, 0</translate></childOffset></placement>"
        "<shapeSource><shape><circle><radius>4</radius></circle></shape><density>1</density></shapeSource>"
        "<body/></go></go>"
        "<go name=\"boom\" instance=\"false\"><placement/><shapeSource/><renderLayer/></go>";
    ShipLevel level("<go name=\"levelLogic\" templs=\"/logic\"/><go name=\"theCamera\" templs=\"/camera\"/>" + debris +
                    ship("ship", 200, 100,
                         piece("V", "/core", 0, 0,
                               "<piece><debrisTempl>/chips</debrisTempl><deathEffectTempl>/boom</deathEffectTempl>"
                               "</piece>")));
    level.destroy("ship.V");
    CoDebrisManager* manager = level.go("/levelLogic")->co<CoDebrisManager>();
    // The piece's debris is handed to the level's manager, which keeps the chip and not the parent
    // that held it.
    ASSERT_EQ(manager->debris().size(), 1u);
    GameObject* chip = manager->debris()[0].get();
    EXPECT_EQ(positionOf(chip), Vec2(210, 100));
    // Thrown outwards at twice its offset, and upwards.
    EXPECT_NEAR(chip->co<CoBody>()->getLinearVelocity().x(), 20.0f, 1e-3f);
    // The y axis points down, so a negative speed is upwards.
    EXPECT_NEAR(chip->co<CoBody>()->getLinearVelocity().y(), -200.0f, 1e-3f);
    GameObject* boom = level.go("/boom");
    ASSERT_TRUE(boom);
    EXPECT_EQ(positionOf(boom), Vec2(200, 100));
    // The template's shapeSource names no shape, so the one found here was given to the effect
    // when it was made.
    EXPECT_TRUE(boom->co<CoShapeSource>()->getShape());
    EXPECT_GT(level.go("/theCamera")->co<CoCamera>()->shakeTimeLeft(), 0.0f);
}

// A piece's debris and death effect templates may come from a player's saved
// ship and name any template: one that lacks a placement is one error line,
// nothing is made from it, and the rest of the death goes on.
TEST(CoPiece, DebrisOrDeathEffectWithoutAPlacementIsOneLineAndIsNotMade) {
    const std::string templates =
        "<go name=\"chips\" instance=\"false\"><placement/>"
        "<go name=\"chip\"><placement/><shapeSource><shape><circle><radius>4</radius></circle></shape>"
        "<density>1</density></shapeSource><body/></go></go>"
        "<go name=\"unplacedChips\" instance=\"false\">"
        "<go name=\"chip\"><placement/><shapeSource><shape><circle><radius>4</radius></circle></shape>"
        "<density>1</density></shapeSource><body/></go></go>"
        "<go name=\"boom\" instance=\"false\"><placement/><shapeSource/><renderLayer/></go>"
        "<go name=\"unplacedBoom\" instance=\"false\"><shapeSource/><renderLayer/></go>";
    // Each row breaks one of the two templates and keeps the other good, so thrown and shown prove
    // that one failure does not stop the other half.
    struct Case {
        const char* debris;
        const char* effect;
        const char* says;  // the end of the one error line
        size_t thrown;     // pieces of debris the manager keeps
        bool shown;        // the death effect "/boom" plays
    } cases[] = {
        {"/unplacedChips", "/boom", "its debris /unplacedChips has no placement: none is thrown", 0, true},
        {"/chips", "/unplacedBoom", "its death effect /unplacedBoom has no placement: it is not shown", 1, false},
    };
    // Searches the whole level instead of one parent's children, so an object made in the wrong
    // place is counted too.
    const auto liveFrom = [](ShipLevel& level, const std::string& path) {
        int n = 0;
        for (const StrongPtr<GameObject>& o : level.env->m_objects)
            if (!o->isDead() && templPathOf(o.get()) == path) ++n;
        return n;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        ShipLevel level("<go name=\"levelLogic\" templs=\"/logic\"/><go name=\"theCamera\" templs=\"/camera\"/>" +
                        templates +
                        ship("ship", 200, 100,
                             piece("V", "/core", 0, 0,
                                   std::string("<piece><debrisTempl>") + c.debris + "</debrisTempl><deathEffectTempl>" +
                                       c.effect + "</deathEffectTempl></piece>")));
        level.destroy("ship.V");
        // Two frames pass before counting, so something made or logged a little late is noticed as
        // well.
        level.frames(2);
        EXPECT_TRUE(level.log.lines("engError").empty());
        EXPECT_EQ(liveFrom(level, "/unplacedChips") + liveFrom(level, "/unplacedBoom"), 0);
        EXPECT_EQ(level.go("/levelLogic")->co<CoDebrisManager>()->debris().size(), c.thrown);
        EXPECT_EQ(liveFrom(level, "/boom"), c.shown ? 1 : 0);
        EXPECT_GT(level.go("/theCamera")->co<CoCamera>()->shakeTimeLeft(), 0.0f) << "the death goes on";
        // The level logic of these levels has lines of its own (no level infos).
        std::vector<std::string> errors;
        // Keeps the lines that begin with "piece on "; rfind with position 0 matches at the start
        // of the line and nowhere else.
        for (const std::string& line : level.log.lines("error"))
            if (line.rfind("piece on ", 0) == 0) errors.push_back(line);
        EXPECT_EQ(errors.size(), 1u) << (errors.empty() ? "" : errors.front() + " ...");
        // The checks below read errors[0], which does not exist when no line was logged.
        if (errors.size() != 1u) continue;
        EXPECT_EQ(errors[0].rfind("piece on /ship.V (", 0), 0u) << errors[0];
        EXPECT_NE(errors[0].find("level.xml:"), std::string::npos) << errors[0] << ": the saved ship's file and line";
        EXPECT_NE(errors[0].find(std::string("): ") + c.says), std::string::npos) << errors[0];
    }
}

// V, A and B are welded in a triangle, so the search meets pieces it has already visited and must
// not add them again or run in circles. The piece that was asked comes first in the list.
TEST(CoPiece, CollectsItsWeldedGroupOnceEach) {
    ShipLevel level(ship("ship", 0, 0,
                         piece("V", "/core", 0, 0) + piece("A", "/plate", 40, 0) + piece("B", "/plate", 0, 40) +
                             piece("C", "/plate", 200, 0) + weld("w1", 20, 0, {"V", "A"}) +
                             weld("w2", 0, 20, {"V", "B"}) + weld("w3", 20, 20, {"A", "B"})));
    std::vector<StrongPtr<GameObject>> group;
    level.pieceOf("/ship.A")->collectWeldedGroup(group);
    ASSERT_EQ(group.size(), 3u);
    EXPECT_EQ(group[0].get(), level.go("/ship.A"));
    // The same vector is passed again without being emptied: a size of 1 shows that the call
    // clears it first, and that a piece without welds is a group of its own.
    level.pieceOf("/ship.C")->collectWeldedGroup(group);
    EXPECT_EQ(group.size(), 1u);
}

// A ship standing on a pedestal: a wide core, a plate sticking out to the
// right and a gun hanging from the plate. Gravity pulls.
std::string standingShip() {
    // Half the core's height is 60, so at y 300 its underside is at 360, level with the top of the
    // pedestal (380 - 20). The pedestal ends at x 460, where the plate begins, so the plate and
    // the gun have nothing under them and are held by welds alone.
    const std::string wideCore =
        "<shapeSource><shape><convexPoly><vertices><entry>-60, -60</entry><entry>60, -60</entry>"
        "<entry>60, 60</entry><entry>-60, 60</entry></vertices></convexPoly></shape></shapeSource>";
    return "<go name=\"pedestal\" templs=\"/ground\"><placement><transform><translate>400, 380</translate>"
           "</transform></placement><shapeSource><shape><convexPoly><vertices><entry>-60, -20</entry>"
           "<entry>60, -20</entry><entry>60, 20</entry><entry>-60, 20</entry></vertices></convexPoly></shape>"
           "</shapeSource></go>" +
           ship("ship", 400, 300,
                piece("V", "/core", 0, 0, wideCore + "<gun/>") + piece("A", "/plate", 80, 40) +
                    piece("G", "/gunPlate", 120, 40) + weld("wA", 60, 40, {"V", "A"}) +
                    weld("wG", 100, 40, {"A", "G"}));
}

// The gun's one path to the core runs through the plate, so it must become disconnected when the
// plate goes, while the core stays connected and in place.
TEST(CoPiece, DestroyingAPlateLetsWhatHangsOnlyFromItFall) {
    ShipLevel level(standingShip(), true);
    level.frames(60);  // long enough for the standing ship to fall asleep
    const Vec2 coreBefore = positionOf(level.go("/ship.V"));
    const Vec2 gunBefore = positionOf(level.go("/ship.G"));
    EXPECT_NEAR(gunBefore.y(), 340.0f, 2.0f);  // held up by the weld

    // Box2D does not move sleeping bodies, so the gun falls only if losing the plate also wakes
    // it.
    level.destroy("ship.A");
    level.frames(60);
    EXPECT_FALSE(level.pieceOf("/ship.G")->m_connected);
    EXPECT_TRUE(level.pieceOf("/ship.V")->m_connected);
    EXPECT_GT(positionOf(level.go("/ship.G")).y(), gunBefore.y() + 80.0f);  // 100 px in free fall
    EXPECT_NEAR(positionOf(level.go("/ship.V")).y(), coreBefore.y(), 2.0f);
}

// A landing and the dust it should raise, where null means none. The impulse that stops a body
// grows with its mass and speed, so density x speed ranks the rows: 60, 15000 and 60000.
struct DustCase {
    const char* name;
    float density;
    float speed;  // pixels per second, downwards
    const char* dust;
};

TEST(CoPiece, GroundContactRaisesDustByTheSumOfNormalImpulses) {
    const std::vector<DustCase> cases = {
        {"a gentle touch", 1, 60, nullptr},
        {"a firm landing", 50, 300, "lightDriveDust"},
        {"a crash", 100, 600, "heavyDriveDust"},
    };
    for (const DustCase& c : cases) {
        SCOPED_TRACE(c.name);
        ShipLevel level(
            "<go name=\"floor\" templs=\"/ground\"><placement><transform><translate>0, 100</translate>"
            "</transform></placement></go>" +
            ship("ship", 0, 30,
                 piece("V", "/core", 0, 0,
                       "<shapeSource><density>" + std::to_string(c.density) +
                           "</density></shapeSource><body><linearVel>0, " + std::to_string(c.speed) +
                           "</linearVel></body>")));
        CoPiece* piece = level.pieceOf("/ship.V");
        // Stops at the first dust, so the checks see the effect of the landing itself. The gentle
        // row runs through all 30 frames, since no dust ever ends its loop.
        for (int i = 0; i < 30 && !piece->dust(); ++i) level.frames(1);
        if (!c.dust) {
            EXPECT_EQ(piece->dust(), nullptr);
            continue;
        }
        ASSERT_NE(piece->dust(), nullptr);
        EXPECT_EQ(piece->dust()->getTempl()->m_name, c.dust);
        EXPECT_EQ(piece->dust()->getParent(), level.go("/ship.V"));
        // The dust belongs to the piece but is placed at the height of the contact, not at the
        // piece's centre: the floor lies at y 100 and its top at 80.
        EXPECT_NEAR(positionOf(piece->dust()).y(), 80.0f, 1.0f);  // the floor's top
    }
}

}  // namespace
