// Balloon bases in a ship level: nothing before the battle intro, then the
// "open" request, then, once the animator is idle, one balloon on a spring
// that rises above its base; broken data is reported and releases nothing.

#include "ShipTestLevel.h"

#include "LogCapture.h"
#include "fx/CoTileLineBetween.h"
#include "physics/CoSpring.h"
#include "render/CoAnimator.h"
#include "render/CoSpriteSource.h"
#include "render/Sprite.h"
#include "render/SpriteAnim.h"
#include "ship/CoBalloonBase.h"

#include <gtest/gtest.h>

namespace {

using namespace shiptest;

// Welds a core at (0, 0) to a base piece at (0, -40), with the joint halfway at (0, -20). The
// extra elements go inside the base piece, which lets a test supply its own balloon base.
std::string balloonShip(const std::string& basePiece = "/balloonPlate", const std::string& extra = "") {
    return ship(
        "s", 0, 0,
        piece("core", "/core", 0, 0) + piece("base", basePiece, 0, -40, extra) + weld("w", 0, -20, {"core", "base"}));
}

TEST(CoBalloonBase, OpensAtTheBattleIntroThenReleasesOneBalloonOnItsSpring) {
    ShipLevel level(kDirector + balloonShip());
    CoDirector* director = level.heldDirector();
    GameObject* baseObject = level.go("/s.base");
    CoBalloonBase* base = baseObject->co<CoBalloonBase>();
    CoSpriteSource* source = baseObject->co<CoSpriteSource>();
    // Art with a two-frame "open" animation of 0.1 s.
    StrongPtr<Sprite> art(new Sprite());
    StrongPtr<SpriteAnimMap> map(new SpriteAnimMap());
    // The sprite only points at its map, so the local StrongPtr must hold the map for as long as
    // the art is in use.
    art->m_anims = map.get();
    map->m_baseSprite = art.get();
    StrongPtr<SpriteAnim> open(new SpriteAnim());
    open->m_name = "open";
    for (int i = 0; i < 2; ++i) {
        StrongPtr<Sprite> frame(new Sprite());
        frame->m_anims = map.get();
        open->m_frames.push_back(frame);
    }
    // These are running end times rather than durations: the second frame ends at 0.1, the length
    // of the whole animation.
    open->m_frameTimes = {0.05f, 0.1f};
    open->buildReversed();
    map->m_anims["open"] = open;
    source->setSprite(art);

    // Thirty frames with the intro held back show that the request waits for the flag and not for
    // time.
    level.frames(30);
    EXPECT_TRUE(base->isOpenPending());
    EXPECT_FALSE(source->queue().size());

    // Setting the flag by hand fixes the frame in which the intro begins, so one more frame must
    // be enough to queue "open" but not to release the balloon.
    director->m_battleIntroStarted = true;
    level.frames(1);
    ASSERT_EQ(source->queue().size(), 1u);
    EXPECT_EQ(source->queue()[0]->m_name, "open");
    EXPECT_FLOAT_EQ(source->queue()[0]->m_speed, CoBalloonBase::kOpenSpeed);
    EXPECT_FALSE(base->balloon());

    // 0.1 s at speed 0.3 takes 20 thinks of 1/60 s; the base releases in the think after.
    int thinks = 0;
    // The limit of 100 turns a balloon that never comes into a failed check instead of an endless
    // loop.
    while (!base->balloon() && thinks < 100) {
        level.frames(1);
        ++thinks;
    }
    EXPECT_TRUE(source->queue().empty());
    EXPECT_GE(thinks, 20);
    // The upper bound leaves two thinks beyond the 20 of the animation, for the release itself and
    // for rounding.
    EXPECT_LE(thinks, 22);
    ASSERT_TRUE(base->spring());
    EXPECT_EQ(base->balloon()->getParent(), baseObject);
    EXPECT_EQ(base->spring()->getParent(), baseObject);
    EXPECT_NEAR(positionOf(base->balloon()).y(), positionOf(level.go("/s.base.balloonSpot")).y(), 2.0f);
    CoSpring* spring = base->spring()->co<CoSpring>();
    // The spring and the drawn line must agree on their ends: the base comes first and the balloon
    // second in both.
    EXPECT_EQ(spring->m_body0.get(), baseObject);
    EXPECT_EQ(spring->m_body1.get(), base->balloon());
    CoTileLineBetween* line = base->spring()->co<CoTileLineBetween>();
    EXPECT_EQ(line->from(), baseObject);
    EXPECT_EQ(line->to(), base->balloon());

    // Once released, never again, even with both killed.
    base->balloon()->kill();
    base->spring()->kill();
    level.frames(5);
    size_t live = 0;
    // Killed children can still be in the list, so only the living are counted.
    for (const StrongPtr<GameObject>& child : baseObject->children()) live += child->isDead() ? 0 : 1;
    EXPECT_EQ(live, 2u);  // the two spots
}

TEST(CoBalloonBase, AReleasedBalloonRisesOnItsSpring) {
    ShipLevel level(kDirector +
                        "<go name=\"floor\" templs=\"/ground\"><placement><transform><translate>0, 40"
                        "</translate></transform></placement></go>" +
                        balloonShip(),
                    true);
    level.skipToBattleIntro();
    // At 1/60 s a frame this is one second, in which the base has to open, release the balloon and
    // let it rise.
    level.frames(60);
    CoBalloonBase* base = level.go("/s.base")->co<CoBalloonBase>();
    ASSERT_TRUE(base->balloon());
    const Vec2 baseAt = positionOf(level.go("/s.base"));
    const Vec2 balloonAt = positionOf(base->balloon());
    // Lifted above its base, and held there by the spring rather than flying off.
    EXPECT_LT(balloonAt.y(), baseAt.y() - 60.0f);
    // Up is negative y. With the base at -40, the two limits put the balloon between -290 and
    // -100.
    EXPECT_GT(balloonAt.y(), baseAt.y() - 250.0f);
    EXPECT_NEAR(balloonAt.x(), baseAt.x(), 40.0f);
}

TEST(CoBalloonBase, BrokenDataIsReportedAndReleasesNothing) {
    // Each case breaks one thing and leaves what is checked before it intact. The last names a
    // template that exists but carries no spring, so the fault can only be found by looking at its
    // components. The report is a part of the expected message, not all of it.
    struct Case {
        const char* name;
        std::string base;  // the balloon base element of the piece
        bool spots;
        const char* report;
    } cases[] = {
        {"no balloon template", "<balloonBase><balloonTempl>/nothing</balloonTempl></balloonBase>", true,
         "no balloon template"},
        {"no spring template",
         "<balloonBase><balloonTempl>/balloon</balloonTempl><springTempl>/nothing</springTempl></balloonBase>", true,
         "no spring template"},
        {"no spots",
         "<balloonBase><balloonTempl>/balloon</balloonTempl><springTempl>/balloonSpring</springTempl></balloonBase>",
         false, "balloonSpot"},
        {"a spring without a spring",
         "<balloonBase><balloonTempl>/balloon</balloonTempl><springTempl>/plate</springTempl></balloonBase>", true,
         "spring template without"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Created before the level, so errors logged while the level is being built are captured
        // too.
        LogCapture log;
        const std::string spots =
            c.spots ? "<go name=\"balloonSpot\"><placement/></go><go name=\"springAttachSpot\"><placement/></go>" : "";
        // The plain plate is used here because the case brings its own balloon base, sprite source
        // and spots.
        ShipLevel level(kDirector + balloonShip("/plate", "<spriteSource/>" + c.base + spots));
        level.skipToBattleIntro();
        // Ten frames give the base repeated chances to try again, which is what makes the check
        // for a single report below meaningful.
        level.frames(10);
        CoBalloonBase* base = level.go("/s.base")->co<CoBalloonBase>();
        EXPECT_FALSE(base->balloon());
        EXPECT_FALSE(base->spring());
        EXPECT_TRUE(log.saw("error", c.report));
        EXPECT_EQ(log.lines("error").size(), 1u) << "reported once";
        EXPECT_TRUE(log.lines("engError").empty());
        for (const StrongPtr<GameObject>& child : level.go("/s.base")->children()) {
            // Anything made before the fault was noticed may linger in the list, but only dead.
            // What lives on must come from a template named as a spot.
            if (child->isDead()) continue;
            EXPECT_TRUE(child->getTempl() && child->getTempl()->m_name.find("Spot") != std::string::npos);
        }
    }
}

}  // namespace
