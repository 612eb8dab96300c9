// The sample campaign's first level on a saved ship that names, in a gun's
// or a piece's properties, a template of the wrong kind: the load sets such
// a ship aside (the game writes no such property into a ship) with one
// line. And the level played past its load on ships the load keeps, at the
// edges of what the builder writes (a mirrored or turned gun, a plate at the
// build zone's edge, the last layer and piece number it counts to, a weld of
// three pieces): pointing at every piece in the builder, a drop's new welds,
// the battle's first shots and a piece's death bring nothing to the error
// box or the error log, and the level plays on.

#include "LogCapture.h"
#include "UnansweredFatalErrors.h"
#include "builder/CoShipBuilder.h"
#include "builder/ShipWelds.h"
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

// The first level's ship as the game seeds it, with `parts` inserted among
// its templates (before "lowL1"); empty, after a failure, when it has no such template.
std::string seededShipWith(SampleData& data, const std::string& parts) {
    {
        StrongPtr<Env> env = openSampleLevel(0);
        env->destroyAllObjects();
        endCurrentLevel();
    }
    std::string ship = data.scratch().read(kPlayedShipFile);
    const size_t at = ship.find("<go name=\"lowL1\"");
    if (at == std::string::npos) {
        ADD_FAILURE() << "the seeded ship has no template lowL1";
        return std::string();
    }
    return ship.insert(at, parts);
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
        const std::string hostile = seededShipWith(data, c.piece);
        ASSERT_FALSE(hostile.empty());
        data.scratch().write(kPlayedShipFile, hostile);

        UnansweredFatalErrors fatal;
        LogCapture log;
        StrongPtr<Env> env = openSampleLevel(0);
        EXPECT_EQ(data.scratch().read(kSetAsideShipFile), hostile) << "set aside at the load";
        EXPECT_EQ(data.scratch().read(kPlayedShipFile).find("evil"), std::string::npos) << "seeded again";
        ASSERT_EQ(log.lines("error").size(), 1u) << "one line";
        EXPECT_NE(log.lines("error")[0].find(".levelShip_laserBoss.broken"), std::string::npos)
            << log.lines("error")[0];
        env->destroyAllObjects();
        endCurrentLevel();
    }
}

namespace {

// A piece "evil" of `templ` at `at` on the ship, its offset turned or
// mirrored by `turn` (childOffset steps), with `props` as its own elements.
std::string placedPiece(const std::string& templ, const std::string& at, const std::string& turn,
                        const std::string& props = "") {
    return "<go name=\"evil\" templs=\"" + templ + "\"><placement><childOffset><translate>" + at + "</translate>" +
           turn + "</childOffset></placement>" + props + "</go>";
}

// A weld at `at` joining the named pieces of the ship.
std::string weldOf(const std::string& at, std::initializer_list<const char*> pieces) {
    std::string entries;
    for (const char* piece : pieces) entries += std::string("<entry>parent.") + piece + "</entry>";
    return "<go name=\"evilWeld\" templs=\"/ship/weld\"><placement><childOffset><translate>" + at +
           "</translate></childOffset></placement><weld><pieces>" + entries + "</pieces></weld></go>";
}

}  // namespace

TEST(SampleHostileShipPlay, AShipAtTheEdgesOfWhatTheBuilderWritesIsKeptAndPlaysWithoutAnError) {
    const std::string gun = "/ship/peaGunLv0";
    const std::string top = weldOf("20, -40", {"top1", "evil"});
    const std::string lastCount = "<ship><nextId>1073741824</nextId></ship>";
    struct Case {
        const char* what;
        std::string parts;
        std::string ship = "";  // in place of the ship's "<ship/>", when given
    } cases[] = {
        {"a gun mirrored, as a ship facing left places it", placedPiece(gun, "40, -40", "<scale>-1, 1</scale>") + top},
        {"a gun turned a quarter", placedPiece(gun, "40, -40", "<rotate>1.5707964</rotate>") + top},
        {"a rifle turned half and mirrored",
         placedPiece("/ship/rifle", "40, -40", "<rotate>3.1415927</rotate><scale>-1, 1</scale>") + top},
        {"a loose plate at the build zone's edge", placedPiece("/ship/stonePlate", "296, -20", "")},
        {"a plate at the last layer and piece number the builder counts to",
         placedPiece("/ship/steelPlate", "40, -40", "", "<renderLayer><layer>1073741824</layer></renderLayer>") + top,
         lastCount},
        {"a weld of three pieces",
         placedPiece("/ship/steelPlate", "40, -40", "") + weldOf("20, -20", {"top1", "root", "evil"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SampleData data;
        std::string ship = seededShipWith(data, c.parts);
        ASSERT_FALSE(ship.empty());
        if (!c.ship.empty()) {
            const size_t own = ship.find("<ship/>");
            ASSERT_NE(own, std::string::npos);
            ship.replace(own, 7, c.ship);
        }
        data.scratch().write(kPlayedShipFile, ship);

        UnansweredFatalErrors fatal;
        LogCapture log;
        StrongPtr<Env> env = openSampleLevel(0);
        EXPECT_EQ(data.scratch().read(kPlayedShipFile), ship) << "kept as it is";
        EXPECT_FALSE(data.scratch().exists(kSetAsideShipFile));
        ASSERT_TRUE(playedShip(*env));
        EXPECT_TRUE(isLiveObject(playedShip(*env)->findChild("evil"))) << "the piece is on the ship";
        stepSampleLevel(*env);
        CoShipBuilder* builder = CoShipBuilder::find(env.get());
        ASSERT_TRUE(builder);
        std::vector<GameObject*> pieces;
        playedShip(*env)->collectDescendantsWith<CoPiece>(pieces);
        for (GameObject* piece : pieces) {
            StrongPtr<GameObject> tip = builder->pieceTooltip(piece->getTempl());
            if (tip) tip->kill();
        }
        // A drop welds the ship anew, naming each weld with the next number.
        rebuildShipWelds(playedShip(*env));
        stepSampleLevel(*env);
        beginSampleBattle(*env);
        for (int i = 0; i < int(8.0f / kDt); ++i) stepSampleLevel(*env);
        if (GameObject* evil = playedShip(*env)->findChild("evil"); evil && !evil->isDead())
            evil->co<CoHealth>()->damage(1e6f, "crush");
        for (int i = 0; i < int(2.0f / kDt); ++i) stepSampleLevel(*env);
        EXPECT_EQ(fatal.m_messages, std::vector<std::string>()) << "nothing reaches the error box";
        // The test data leaves out the sprite art, which each run looks for once.
        for (const std::string& line : log.lines("error"))
            EXPECT_EQ(line.rfind("sprite file ", 0), 0u) << "nothing reaches the error log: " << line;
        EXPECT_TRUE(playedShip(*env) && isLiveObject(playedShip(*env)->findChild("root"))) << "play goes on";
        env->destroyAllObjects();
        endCurrentLevel();
    }
}
