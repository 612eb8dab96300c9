// The sample campaign's first level played past its load on a saved ship
// that names, in a gun's or a piece's properties, a template of the wrong
// kind: the load sets such a ship aside (the game writes no such property
// into a ship) with one line, and on the fresh copy pointing at every piece
// in the builder, the battle's first shots and a piece's death bring
// nothing to the error box, and the level plays on.

#include "LogCapture.h"
#include "UnansweredFatalErrors.h"
#include "builder/CoShipBuilder.h"
#include "core/EngError.h"
#include "flow/campaign/SampleLevelPlay.h"
#include "object/EnvDir.h"
#include "ship/CoHealth.h"
#include "ship/CoPiece.h"

#include <string>
#include <vector>

namespace {

const char* const kPlayedShipFile = "save/objects/playerShips/levelShip_laserBoss/objects.xml";
const char* const kSetAsideShipFile = "save/objects/playerShips/.levelShip_laserBoss.broken/objects.xml";

// A piece "evil" of `templ` on top of the ship beside its steel plate,
// welded to it, with `props` as its own elements.
std::string evilPiece(const std::string& templ, const std::string& props) {
    return "<go name=\"evil\" templs=\"" + templ +
           "\"><placement><childOffset><translate>40, -40</translate></childOffset></placement>" + props +
           "</go><go name=\"evilWeld\" templs=\"/ship/weld\"><placement><childOffset><translate>20, -40</translate>"
           "</childOffset></placement><weld><pieces><entry>parent.top1</entry><entry>parent.evil</entry></pieces>"
           "</weld></go>";
}

// The live objects of the level made from the templates the cases name.
int liveFromNamedTemplates(Env& env) {
    int n = 0;
    for (const StrongPtr<GameObject>& o : env.m_objects) {
        if (o->isDead()) continue;
        const std::string path = templPathOf(o.get());
        if (path == "/ship/woodPlate" || path == "/templs/playerData/playerData" || path == "/templs/game/game") ++n;
    }
    return n;
}

// The player's ship of the running level, or null.
GameObject* playedShip(Env& env) { return env.m_rootDir->findGo("/activeLevel/playerShip", false, nullptr, nullptr); }

}  // namespace

TEST(SampleHostileShipPlay, ATemplateOfTheWrongKindInASavedShipNeverReachesTheErrorBoxInPlay) {
    const std::string gun = "/ship/peaGunLv0";
    struct Case {
        const char* what;
        std::string piece;
    } cases[] = {
        {"a cannon shooting plates", evilPiece(gun, "<cannon><bulletTempl>/ship/woodPlate</bulletTempl></cannon>")},
        {"a cannon shooting the player data",
         evilPiece(gun, "<cannon><bulletTempl>/templs/playerData/playerData</bulletTempl></cannon>")},
        {"a cannon shooting the game", evilPiece(gun, "<cannon><bulletTempl>/templs/game/game</bulletTempl></cannon>")},
        {"a cannon's muzzle flash of the player data",
         evilPiece(gun, "<cannon><fireEffectTempl>/templs/playerData/playerData</fireEffectTempl></cannon>")},
        {"a rifle shooting plates",
         evilPiece("/ship/rifle", "<rifle><bulletTempl>/ship/woodPlate</bulletTempl></rifle>")},
        {"a plate of an unknown material",
         evilPiece("/ship/woodPlate", "<shipMaterial><name>unobtainium</name></shipMaterial>")},
        {"a plate dying into the player data",
         evilPiece("/ship/woodPlate",
                   "<piece><deathEffectTempl>/templs/playerData/playerData</deathEffectTempl>"
                   "<debrisTempl>/templs/game/game</debrisTempl></piece>")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SampleData data;
        {
            StrongPtr<Env> env = openSampleLevel(0);
            env->destroyAllObjects();
            endCurrentLevel();
        }
        std::string ship = data.scratch().read(kPlayedShipFile);
        const size_t at = ship.find("<go name=\"lowL1\"");
        ASSERT_NE(at, std::string::npos);
        const std::string hostile = ship.insert(at, c.piece);
        data.scratch().write(kPlayedShipFile, hostile);

        UnansweredFatalErrors fatal;
        LogCapture log;
        StrongPtr<Env> env = openSampleLevel(0);
        EXPECT_EQ(data.scratch().read(kSetAsideShipFile), hostile) << "set aside at the load";
        EXPECT_EQ(data.scratch().read(kPlayedShipFile).find("evil"), std::string::npos) << "seeded again";
        ASSERT_EQ(log.lines("error").size(), 1u) << "one line";
        EXPECT_NE(log.lines("error")[0].find(".levelShip_laserBoss.broken"), std::string::npos)
            << log.lines("error")[0];
        stepSampleLevel(*env);
        CoShipBuilder* builder = CoShipBuilder::find(env.get());
        ASSERT_TRUE(builder);
        std::vector<GameObject*> pieces;
        ASSERT_TRUE(playedShip(*env));
        playedShip(*env)->collectDescendantsWith<CoPiece>(pieces);
        for (GameObject* piece : pieces) {
            StrongPtr<GameObject> tip = builder->pieceTooltip(piece->getTempl());
            if (tip) tip->kill();
        }
        const int madeBefore = liveFromNamedTemplates(*env);
        beginSampleBattle(*env);
        for (int i = 0; i < int(8.0f / kDt); ++i) stepSampleLevel(*env);
        if (GameObject* evil = playedShip(*env)->findChild("evil"); evil && !evil->isDead())
            evil->co<CoHealth>()->damage(1e6f, "crush");
        for (int i = 0; i < int(2.0f / kDt); ++i) stepSampleLevel(*env);
        EXPECT_EQ(liveFromNamedTemplates(*env), madeBefore) << "no shot, effect or debris is made from them";
        EXPECT_EQ(fatal.m_messages, std::vector<std::string>()) << "nothing reaches the error box";
        for (const std::string& line : log.lines("error"))
            EXPECT_EQ(line.find("ship.evil"), std::string::npos) << "nothing of it reaches play: " << line;
        EXPECT_TRUE(playedShip(*env) && isLiveObject(playedShip(*env)->findChild("root"))) << "play goes on";
        env->destroyAllObjects();
        endCurrentLevel();
    }
}
