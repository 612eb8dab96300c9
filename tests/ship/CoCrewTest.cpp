// Crew in a ship level: the crew manager seats chairs and crew members when
// the battle intro begins, mirrors chairs on mirrored guns, reports missing
// templates and leaves those out, and a beaten team's crew surrenders.

#include "ShipTestLevel.h"

#include "LogCapture.h"
#include "flow/campaign/CoLevelLogic.h"
#include "object/CoTransformAttach.h"
#include "physics/CoBody.h"
#include "render/CoAnimator.h"
#include "render/CoRenderLayer.h"
#include "render/CoSpriteSource.h"
#include "render/Sprite.h"
#include "render/SpriteAnim.h"
#include "ship/CoCrewMan.h"
#include "ship/CoCrewManSpot.h"
#include "ship/CoCrewManager.h"
#include "ship/CoTeamOwned.h"

#include <gtest/gtest.h>

namespace {

using namespace shiptest;

std::string crewManager(const std::string& folder = "/templs/crew", bool preBuilderStart = false) {
    return "<crewManager><crewFolder>" + folder + "</crewFolder><preBuilderStart>" +
           (preBuilderStart ? "true" : "false") + "</preBuilderStart></crewManager>";
}

// A ship of team `team` whose object carries the crew manager; its pieces:
// a core, a gun with a chair spot (mirrored when asked), a plain gun, and a
// plate with a lone crew spot that is on no gun.
std::string crewedShip(const std::string& name, float x, int team, const std::string& manager, bool mirrored = false) {
    const std::string gunTransform = mirrored ? "<scale>-1, 1</scale>" : "";
    return "<go name=\"" + name + "\"><placement><transform><translate>" + std::to_string(x) +
           ", 0</translate></transform></placement><ship/><teamOwned><teamId>" + std::to_string(team) +
           "</teamId></teamOwned>" + manager + piece("core", "/core", 0, 0) +
           "<go name=\"gun\" templs=\"/mountedGun\"><placement><childOffset><translate>0, -40</translate>" +
           gunTransform + "</childOffset></placement></go>" + piece("bare", "/gunPlate", 40, -40) +
           piece("deck", "/plate", 40, 0,
                 "<go name=\"lookout\"><placement><childOffset><translate>0, -25</translate></childOffset>"
                 "</placement><crewManSpot><crewType>gunner</crewType></crewManSpot></go>") +
           weld("w1", 0, -20, {"core", "gun"}) + weld("w2", 20, -40, {"gun", "bare"}) +
           weld("w3", 20, 0, {"core", "deck"}) + weld("w4", 40, -20, {"deck", "bare"}) + "</go>";
}

std::vector<GameObject*> crewOf(GameObject* object) {
    std::vector<GameObject*> out;
    object->collectDescendantsWithComponent(CoCrewMan::typeName(), out);
    return out;
}

std::vector<GameObject*> chairsOf(ShipLevel& level, const std::string& ship) {
    std::vector<GameObject*> out;
    for (const char* gun : {".gun", ".bare"}) {
        for (const StrongPtr<GameObject>& child : level.go(ship + gun)->children()) {
            if (!child->isDead() && child->getTempl() && child->getTempl()->m_name == "chair")
                out.push_back(child.get());
        }
    }
    return out;
}

TEST(CoCrewManager, SeatsChairsAndCrewOnceTheBattleIntroHasBegun) {
    ShipLevel level(kDirector + crewedShip("s", 0, 0, crewManager()));
    CoDirector* director = level.heldDirector();
    GameObject* shipObject = level.go("/s");
    level.frames(5);
    EXPECT_TRUE(crewOf(shipObject).empty());
    EXPECT_TRUE(chairsOf(level, "/s").empty());

    director->m_battleIntroStarted = true;
    level.frames(1);
    // One chair, on the gun with a chair spot; the plain gun gets none.
    const std::vector<GameObject*> chairs = chairsOf(level, "/s");
    ASSERT_EQ(chairs.size(), 1u);
    EXPECT_EQ(chairs[0]->getParent(), level.go("/s.gun"));
    EXPECT_EQ(chairs[0]->co<CoRenderLayer>()->getLayerParent(), shipObject);
    EXPECT_EQ(chairs[0]->co<CoTransformAttach>()->m_targetGo.get(), level.go("/s.gun.chairSpot"));

    // Two crew members, children of the manager's object, in the order of their spots.
    const std::vector<GameObject*> crew = crewOf(shipObject);
    ASSERT_EQ(crew.size(), 2u);
    EXPECT_EQ(crew[0]->co<CoCrewMan>()->spot(), level.go("/s.gun.chairSpot"));
    EXPECT_EQ(crew[1]->co<CoCrewMan>()->spot(), level.go("/s.deck.lookout"));
    for (GameObject* member : crew) {
        EXPECT_EQ(member->getParent(), shipObject);
        CoRenderLayer* layer = member->co<CoRenderLayer>();
        EXPECT_EQ(layer->getLayer(), CoCrewManager::kCrewLayer);
        EXPECT_EQ(layer->getLayerParent(), member->co<CoCrewMan>()->spot());
        EXPECT_FALSE(member->co<CoBody>()->m_gravityEffected);
        EXPECT_EQ(findTeamId(member), 0);
    }

    // Later thinks make nothing more.
    level.frames(3);
    EXPECT_EQ(crewOf(shipObject).size(), 2u);
    EXPECT_EQ(chairsOf(level, "/s").size(), 1u);
}

TEST(CoCrewManager, WithPreBuilderStartItSeatsAtItsFirstThink) {
    ShipLevel level(kDirector + crewedShip("s", 0, 0, crewManager("/templs/crew", true)));
    level.heldDirector();
    EXPECT_TRUE(crewOf(level.go("/s")).empty());
    level.frames(1);
    EXPECT_EQ(crewOf(level.go("/s")).size(), 2u);
    EXPECT_TRUE(level.go("/s")->co<CoCrewManager>()->isSeated());
}

TEST(CoCrewManager, CrewSitsOnMountedAndMirroredGunsAsTheShipMoves) {
    for (bool mirrored : {false, true}) {
        SCOPED_TRACE(mirrored ? "mirrored gun" : "gun");
        ShipLevel level(kDirector + crewedShip("s", 0, 0, crewManager(), mirrored));
        level.skipToBattleIntro();
        level.frames(2);  // the battle intro has begun
        const std::vector<GameObject*> chairs = chairsOf(level, "/s");
        ASSERT_EQ(chairs.size(), 1u);
        const Mat3& chair = chairs[0]->co<CoPlacement>()->getTransform();
        EXPECT_FLOAT_EQ(chair[0], mirrored ? -1.0f : 1.0f);
        EXPECT_FLOAT_EQ(chair[4], 1.0f);

        // The ship is pushed; its gunner stays on the chair spot.
        level.go("/s.core")->co<CoBody>()->setLinearVelocity(Vec2(120, 0));
        level.frames(30);
        GameObject* gunner = crewOf(level.go("/s")).at(0);
        const Vec2 spotAt = positionOf(level.go("/s.gun.chairSpot"));
        EXPECT_GT(spotAt.x(), 30.0f);
        EXPECT_NEAR(positionOf(gunner).x(), spotAt.x(), 0.01f);
        EXPECT_NEAR(positionOf(gunner).y(), spotAt.y(), 0.01f);
        EXPECT_NEAR(positionOf(chairs[0]).x(), spotAt.x(), 0.01f);
    }
}

TEST(CoCrewManager, MissingTemplatesAndComponentsAreReportedAndLeftOut) {
    struct Case {
        const char* name;
        std::string manager;
        bool templs;  // false: no "/templs" folder, so no chair and no crew templates
        size_t crew, chairs;
        const char* report;
    } cases[] = {
        {"no such crew folder", crewManager("/templs/nobody"), true, 0, 1, "crew template /templs/nobody/gunner"},
        {"no such crew template", crewManager("/templs/ship"), true, 0, 1, "crew template /templs/ship/gunner"},
        {"no chair template", crewManager(), false, 0, 0, "chair template /templs/ship/pieces/base/gunMount/chair"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        ShipLevel level(kDirector + crewedShip("s", 0, 0, c.manager), false, c.templs);
        level.skipToBattleIntro();
        level.frames(2);
        EXPECT_EQ(crewOf(level.go("/s")).size(), c.crew);
        EXPECT_EQ(chairsOf(level, "/s").size(), c.chairs);
        EXPECT_TRUE(log.saw("error", c.report));
        EXPECT_TRUE(log.lines("engError").empty());
    }
}

TEST(CoCrewManager, ACrewTemplateWithoutACrewComponentIsReportedAndRemoved) {
    LogCapture log;
    ShipLevel level(kDirector + crewedShip("s", 0, 0, crewManager()));
    level.skipToBattleIntro();
    level.go("/s.gun.chairSpot")->co<CoCrewManSpot>()->m_crewType = "mannequin";
    level.frames(2);
    EXPECT_EQ(crewOf(level.go("/s")).size(), 1u);  // the lookout's gunner
    EXPECT_TRUE(log.saw("error", "crew template /templs/crew/mannequin has no crewMan component"));
    for (const StrongPtr<GameObject>& child : level.go("/s")->children()) {
        if (child->getTempl() && child->getTempl()->m_name == "mannequin") {
            EXPECT_TRUE(child->isDead());
        }
    }
    EXPECT_TRUE(log.lines("engError").empty());
}

TEST(CoCrewMan, ATeamThatLosesItsLastGunSurrenders) {
    ShipLevel level(kDirector + "<go name=\"logic\" templs=\"/logic\"/>" + crewedShip("mine", 0, 0, crewManager()) +
                    crewedShip("theirs", 300, 1, crewManager()));
    level.skipToBattleIntro();
    level.frames(2);
    CoLevelLogic* logic = level.go("/logic")->co<CoLevelLogic>();

    // Held: a destroyed piece may be pruned, and a path would then make a new one.
    StrongPtr<GameObject> gun = level.go("/theirs.gun");
    StrongPtr<GameObject> bare = level.go("/theirs.bare");

    // The first gun goes; the other still works: nobody gives up.
    level.destroy("/theirs.gun");
    level.frames(2);
    logic->onGunLost(gun.get());
    EXPECT_FALSE(logic->isBattleEnding());
    for (GameObject* member : crewOf(level.go("/theirs"))) EXPECT_FALSE(member->co<CoCrewMan>()->isSurrendered());

    level.destroy("/theirs.bare");
    level.frames(2);
    logic->onGunLost(bare.get());
    EXPECT_TRUE(logic->isBattleEnding());
    EXPECT_EQ(logic->m_losingTeam, 1);
    std::vector<GameObject*> beaten = crewOf(level.go("/theirs"));
    ASSERT_FALSE(beaten.empty());
    for (GameObject* member : beaten) {
        CoCrewMan* man = member->co<CoCrewMan>();
        EXPECT_TRUE(man->isSurrendered());
        EXPECT_TRUE(man->spot() != nullptr);  // still seated
    }
    for (GameObject* member : crewOf(level.go("/mine"))) EXPECT_FALSE(member->co<CoCrewMan>()->isSurrendered());
}

// Sprite art made in memory with the named one-frame animations. The base
// sprite only points at its animation map, so the art keeps both.
struct Art {
    StrongPtr<Sprite> base{new Sprite()};
    StrongPtr<SpriteAnimMap> map{new SpriteAnimMap()};

    explicit Art(std::initializer_list<const char*> anims) {
        base->m_name = "base";
        base->m_anims = map.get();
        map->m_baseSprite = base.get();
        for (const char* name : anims) {
            StrongPtr<SpriteAnim> anim(new SpriteAnim());
            anim->m_name = name;
            StrongPtr<Sprite> frame(new Sprite());
            frame->m_name = name;
            frame->m_anims = map.get();
            anim->m_frames.push_back(frame);
            anim->m_frameTimes = {0.5f};
            anim->buildReversed();
            map->m_anims[name] = anim;
        }
    }
};

TEST(CoCrewMan, SitsWithItsSpotsAnimationAndLoopsSurrenderAfterIt) {
    ShipLevel level(kDirector + crewedShip("s", 0, 0, crewManager()) +
                    "<go name=\"hand\" templs=\"/templs/crew/gunner\"/>");
    level.heldDirector();
    GameObject* hand = level.go("/hand");
    CoSpriteSource* source = hand->co<CoSpriteSource>();
    CoCrewMan* man = hand->co<CoCrewMan>();

    // The gun's spot names "perch", which this art has.
    Art full({"perch", "surrender"});
    source->setSprite(full.base);
    man->attachToSpot(level.go("/s.gun.chairSpot"));
    ASSERT_EQ(source->queue().size(), 1u);
    EXPECT_EQ(source->queue()[0]->m_name, "perch");
    EXPECT_FALSE(source->queue()[0]->m_loop);
    EXPECT_TRUE(source->queue()[0]->m_loopSet);
    EXPECT_FALSE(hand->co<CoBody>()->m_gravityEffected);
    EXPECT_NEAR(positionOf(hand).y(), positionOf(level.go("/s.gun.chairSpot")).y(), 0.01f);

    man->surrender();
    ASSERT_EQ(source->queue().size(), 1u);
    EXPECT_EQ(source->queue()[0]->m_name, "surrender");
    EXPECT_TRUE(source->queue()[0]->m_loop);
    EXPECT_EQ(man->spot(), level.go("/s.gun.chairSpot"));

    // Art without the spot's animation: the crew member stays on its base sprite.
    Art bare({});
    source->setSprite(bare.base);
    man->attachToSpot(level.go("/s.deck.lookout"));  // "sit", which this art lacks
    EXPECT_TRUE(source->queue().empty());
    EXPECT_EQ(source->getSprite()->m_name, "base");
}

}  // namespace
