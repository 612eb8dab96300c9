/*
 * Checks how the game gets a player an editable ship for a level, and how the attract mode steps
 * through its battles. PlayerShipTest writes a default ship into the game tree, puts something or
 * nothing into the save folder, calls preparePlayerShip or loads a whole level, then looks at the
 * files, the log and the built templates. AttractTest drives nextAttractShip and gameFrame in
 * turns: a call leaves a request pending in CoGame, and the next frame swaps g_currentEnv for the
 * requested level. State that outlives an environment, such as the save folder and CoStartMarker's
 * record, therefore has to be cleared or remounted between passes.
 */
#include "LogCapture.h"
#include "core/EngError.h"
#include "flow/campaign/CampaignTestSupport.h"
#include "fs/FileSystem.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace {

// Compared with the saved file as exact text, so seeding has to copy the bytes and may not parse
// and print the document again.
const char* const kShip = "<gos><go name=\"ship\" instance=\"false\"><placement/></go></gos>";
// Path on disk below the save folder. The game names the same folder
// "/save/playerShips/levelShip_laserBoss", so "objects" here stands where the game's path says
// "/save".
const char* const kSavedShipFolder = "objects/playerShips/levelShip_laserBoss";
// Ends in a slash because the ship's folder name is put straight behind it: the default ship comes
// out as "/levels/spLevels/production/03_laserBoss/playerShip".
const char* const kProduction = "/levels/spLevels/production/03_laserBoss/";
// A template the builder places on a ship: the weld it joins pieces with.
const char* const kPlacedWeld = "/templs/ship/weld";
// The file of that weld, with what the builder writes into it.
const char* const kPlacedTempls = "<gos><go name=\"weld\"><placement/><renderLayer/><builderSaveable/></go></gos>";

}  // namespace

// Two folders matter to these tests: m_tree holds the game's own files, m_save what the player
// keeps. Tests set up the first, damage or fill the second, and judge the outcome mainly by what
// m_save holds afterwards.
class PlayerShipTest : public CampaignTest {
protected:
    void SetUp() override {
        CampaignTest::SetUp();
        m_tree.write("levels/spLevels/production/03_laserBoss/playerShip/objects.xml", kShip);
        // A second file makes the default ship more than its objects.xml, so a copy that took just
        // the ship's own file would show up in the folder listing.
        m_tree.write("levels/spLevels/production/03_laserBoss/playerShip/extra.xml", "<gos/>");
        m_tree.write("levels/spLevels/production/03_laserBoss/level/objects.xml", "<gos/>");
        // Needed by tests whose saved ship holds a placed weld, since a saved piece is accepted
        // only if its template is one the builder places. Tests that need another weld overwrite
        // this file before they prepare a ship.
        m_tree.write("templs/ship/objects.xml", kPlacedTempls);
    }
    // Takes the environment as a parameter because most callers work on one from freshEnv that has
    // no level in it. Tests that load levels ask g_currentEnv through findCoGame instead.
    CoGame* game(Env& env) { return env.findGo(kGameTempl)->co<CoGame>(); }
    // The documents of the saved ship as a level's template tree reads them, one after the other.
    static std::string shipTheTreeReads() {
        // A new tree is opened for the call, so the result comes from the files as they are read
        // now and not from templates an environment has already loaded. The printed documents can
        // differ from the text on disk, which is what the callers want to see.
        StrongPtr<TemplDir> tree(new TemplDir);
        tree->open("/objects/");
        TemplDir* dir = tree->dirAt("save/playerShips/levelShip_laserBoss");
        std::string text;
        // Without a saved folder the text stays empty, and a search for expected content then
        // fails in the calling test instead of crashing here.
        if (!dir) return text;
        dir->load();
        for (const auto& doc : dir->m_documents) {
            std::string printed;
            fs::printXml(*doc, printed);
            text += printed;
        }
        return text;
    }
    // The game's start, then its first level, as the campaign loads it, on a
    // level of these objects; gives the fatal errors shown (each would end an
    // unattended game).
    std::vector<std::string> loadFirstLevel(const std::string& levelObjects) {
        // Order matters in this helper: level list and level files must be on disk before the
        // first frame, and the observer must be in place before anything is built, or an early
        // fatal error would escape the returned list.
        writeLevelInfos(levelInfoGo("1-1", displayName("Laser Boss")));
        m_tree.write("levels/startScreen/objects.xml", "<gos/>");
        m_tree.write("levels/spLevels/production/03_laserBoss/level/objects.xml", "<gos>" + levelObjects + "</gos>");
        std::vector<std::string> shown;
        // The lambda holds a reference to the local vector, so it must be taken out again before
        // the function returns. Left installed, a later fatal error would write into a vector that
        // is gone.
        setFatalErrorObserverForTests([&shown](const std::string& message) { shown.push_back(message); });
        gameFrame();
        // loadLevel leaves a request, and the gameFrame after it builds the level. CoGame is
        // looked up only after the first frame, because that frame sets up the environment it
        // lives in.
        findCoGame(*g_currentEnv)->loadLevel(0, true);
        gameFrame();
        setFatalErrorObserverForTests(nullptr);
        return shown;
    }
};

TEST_F(PlayerShipTest, TheFirstLoadSeedsTheShipFolderFromTheLevelsDefault) {
    Env& env = freshEnv();
    // The returned path is in the game's own naming, ready to be the target of the "/playerShip"
    // alias that createLevelEnv receives further down.
    EXPECT_EQ(game(env)->preparePlayerShip(kProduction, "laserBoss"), "/save/playerShips/levelShip_laserBoss");
    EXPECT_EQ(m_save.read(std::string(kSavedShipFolder) + "/objects.xml"), kShip);
    EXPECT_EQ(m_save.list(kSavedShipFolder), (std::vector<std::string>{"extra.xml", "objects.xml"}));
    EXPECT_EQ(m_save.list("objects/playerShips"), (std::vector<std::string>{"levelShip_laserBoss"}))
        << "no staging folder is left behind";
    // The name has to reach both the live player data and its saved form; checking one alone would
    // miss a change that was never written out.
    EXPECT_EQ(findPlayerData(env)->m_lastShipName, "levelShip_laserBoss");
    EXPECT_NE(savedPlayerData().find("levelShip_laserBoss"), std::string::npos);

    // The next level sees the ship through its "/playerShip" alias.
    createLevelEnv("/levels/spLevels/production/03_laserBoss/level",
                   {{"/playerShip", "/save/playerShips/levelShip_laserBoss"}}, {});
    EXPECT_TRUE(g_currentEnv->findTempl("/playerShip/ship"));
}

TEST_F(PlayerShipTest, ASavedShipIsNeverOverwritten) {
    Env& env = freshEnv();
    game(env)->preparePlayerShip(kProduction, "laserBoss");
    // The edit is one the game accepts, a weld placed by the builder. Arbitrary content would be
    // moved aside and seeded again, and the test would then fail for a different reason.
    const std::string edited =
        std::string("<gos><go name=\"ship\" instance=\"false\"><placement/><go name=\"added\" templs=\"") +
        kPlacedWeld + "\"/></go></gos>";
    m_save.write(std::string(kSavedShipFolder) + "/objects.xml", edited);
    // A second environment stands for the next run of the game, so the decision to keep the ship
    // must come from the files and not from anything the first one remembered.
    Env& next = freshEnv();
    game(next)->preparePlayerShip(kProduction, "laserBoss");
    EXPECT_EQ(m_save.read(std::string(kSavedShipFolder) + "/objects.xml"), edited);
}

TEST_F(PlayerShipTest, ASaveFolderThatCannotTakeTheShipPlaysTheLevelsDefaultShip) {
    // Two ways a save folder fails a new level's ship: the copy cannot be
    // written (a full folder), or nothing can be renamed (a read-only one).
    const bool refuseRenames[] = {false, true};
    for (const bool refuse : refuseRenames) {
        SCOPED_TRACE(refuse ? "renames refused" : "the copy fails");
        // Mounted anew in each pass so that the full folder of the first does not carry over into
        // the second, which expects EACCES as its cause and not ENOSPC. It has to come before the
        // failure is set up.
        mountFolders();
        if (refuse) {
            refuseRenamesInSave();
        } else {
            fillSave();
        }
        LogCapture log;
        Env& env = freshEnv();
        const std::string ship = game(env)->preparePlayerShip(kProduction, "laserBoss");
        EXPECT_TRUE(log.lines("engError").empty()) << "the game goes on";
        // An ASSERT, because the next check indexes the first error line and must not run on an
        // empty list.
        ASSERT_FALSE(log.lines("error").empty());
        EXPECT_NE(log.lines("error")[0].find(refuse ? std::strerror(EACCES) : std::strerror(ENOSPC)), std::string::npos)
            << "the cause: " << log.lines("error")[0];
        EXPECT_TRUE(log.saw("edits are not kept"));
        EXPECT_FALSE(m_save.exists(kSavedShipFolder));
        EXPECT_EQ(m_save.list("objects/playerShips"), std::vector<std::string>()) << "no copy is left behind";

        // The level is built on its own default ship.
        EXPECT_EQ(ship, "/levels/spLevels/production/03_laserBoss/playerShip");
        createLevelEnv("/levels/spLevels/production/03_laserBoss/level", {{"/playerShip", ship}}, {});
        EXPECT_TRUE(g_currentEnv->findTempl("/playerShip/ship"));
        std::filesystem::remove_all(m_save.at("objects/playerShips"));
    }
}

TEST_F(PlayerShipTest, AFolderWithoutItsShipIsKeptAsideAndSeededAgain) {
    // The file parses and has a template, but none named ship, so the folder exists and still
    // cannot serve. It stands for a copy that was left incomplete.
    m_save.write(std::string(kSavedShipFolder) + "/objects.xml", "<gos><go name=\"half\"/></gos>");
    // Seeding builds its copy under this hidden name first. If leftovers were not cleared,
    // stale.xml would travel into the finished ship folder along with the new files.
    m_save.write(std::string("objects/playerShips/.levelShip_laserBoss.seeding/stale.xml"), "<gos/>");
    LogCapture log("error");
    Env& env = freshEnv();
    game(env)->preparePlayerShip(kProduction, "laserBoss");
    EXPECT_EQ(m_save.read(std::string(kSavedShipFolder) + "/objects.xml"), kShip);
    EXPECT_FALSE(m_save.exists(std::string(kSavedShipFolder) + "/stale.xml")) << "a stale staging copy is not reused";
    EXPECT_EQ(m_save.read("objects/playerShips/.levelShip_laserBoss.broken/objects.xml"),
              "<gos><go name=\"half\"/></gos>");
    EXPECT_TRUE(log.saw(".levelShip_laserBoss.broken"));
}

// The game reads from a saved ship only what it writes into one: the ship's
// own template as the level seeds it (but for the next piece's number), and
// the templates the seed holds or the builder places, each with what the
// builder writes of it. Anything else makes the folder not the game's.
TEST_F(PlayerShipTest, ASavedShipHoldingWhatTheGameDoesNotWriteIsKeptAsideAndSeededAgain) {
    // The reference every case is measured against: the root's components, a reticle that is no
    // piece, and a plate named core at 0, 0 that welds may join. Its extra.xml still comes from
    // SetUp.
    const std::string seedShip =
        "<gos><go name=\"ship\" instance=\"false\"><placement/><ship/><teamOwned><teamId>0</teamId></teamOwned>"
        "<go name=\"reticle\" templs=\"/templs/reticle/reticle\"/><go name=\"core\" templs=\"/ship/plate\">"
        "<placement><childOffset><translate>0, 0</translate></childOffset></placement></go></go></gos>";
    m_tree.write("levels/spLevels/production/03_laserBoss/playerShip/objects.xml", seedShip);
    // Pieces, welds and flags with what the builder writes into each kind.
    m_tree.write("ship/objects.xml",
                 "<gos><go name=\"plate\"><placement/><renderLayer/><piece/><builderSaveable/></go>"
                 "<go name=\"gun\" templs=\"/ship/plate\"/><go name=\"rocket\"/></gos>");
    m_tree.write("templs/reticle/objects.xml", "<gos><go name=\"reticle\"/></gos>");
    // Here the weld carries a <weld> component, unlike the one from SetUp, and the motor inherits
    // it. That is why a <weld> may be written into both, while the same element on a gun is
    // refused.
    m_tree.write("templs/ship/objects.xml",
                 "<gos><go name=\"weld\"><placement/><renderLayer/><weld/><builderSaveable/></go>"
                 "<go name=\"motor\" templs=\"/templs/ship/weld\"/></gos>");
    m_tree.write("templs/ship/targetFlags/objects.xml",
                 "<gos><go name=\"flag\"><placement/><targetFlag/><builderSaveable/></go></gos>");
    // The builder's tray offers the gun through a template its bar inherits.
    m_tree.write("templs/builder/objects.xml",
                 "<gos><go name=\"shipBuilder\"><go name=\"bar\" templs=\"/templs/trays/bar\"/></go></gos>");
    m_tree.write("templs/trays/objects.xml",
                 "<gos><go name=\"bar\"><go name=\"gunEntry\"><builderTrayPiece><pieceTempl>/ship/gun</pieceTempl>"
                 "</builderTrayPiece></go></go></gos>");

    // Differs from the seed's root components only in nextId, the one value the game itself moves
    // on as pieces are added. With it the ship must still count as the player's.
    const std::string root = "<ship><nextId>9</nextId></ship><teamOwned><teamId>0</teamId></teamOwned>";
    const std::string seeded =
        "<go name=\"reticle\" templs=\"/templs/reticle/reticle\"/><go name=\"core\" templs=\"/ship/plate\">"
        "<placement><childOffset><translate>0, 0</translate></childOffset></placement></go>";
    // The ship's file with the ship's own components `own` and, after the seeded children, `children`.
    const auto ship = [&](const std::string& children, const std::string& own) {
        // Own components go before the children, as in the seed. A case changes one of the two
        // parts and leaves the seeded reticle and core in place, so a refusal can be traced to
        // that one change.
        return "<gos><go name=\"ship\" instance=\"false\"><placement/>" + own + seeded + children + "</go></gos>";
    };
    const auto at = [](const char* x) {
        return std::string("<placement><childOffset><translate>") + x + ", 0</translate></childOffset></placement>";
    };
    const auto layer = [](const char* layer) {
        return std::string("<renderLayer><layer>") + layer + "</layer></renderLayer>";
    };
    // The template is always named p, so welds can refer to it as "parent.p". Adding the result
    // twice gives the case of two templates with one name.
    const auto piece = [](const std::string& templs, const std::string& inside) {
        return "<go name=\"p\" templs=\"" + templs + "\">" + inside + "</go>";
    };
    // The text with `from` replaced by `to` once.
    const auto replaced = [](std::string text, const std::string& from, const std::string& to) {
        // Changes the first match only, and `from` must occur, since replace throws on a position
        // of npos. For "instance" the first match is the ship's own attribute, giving name="ship"
        // templs="/ship/rocket" instance="false".
        return text.replace(text.find(from), from.size(), to);
    };
    // One of everything the builder places, with consistent positions: core sits at 0, p at 40,
    // and weld5 between them at 20, joining both. The motor names the same two in reverse order,
    // so the order of entries must not matter.
    const std::string built =
        piece("/ship/gun", at("40") + layer("4")) + "<go name=\"weld5\" templs=\"/templs/ship/weld\">" + at("20") +
        layer("0.5") + "<weld><pieces><entry>parent.core</entry><entry>parent.p</entry></pieces></weld></go>" +
        "<go name=\"motor6\" templs=\"/templs/ship/motor\">" + at("40") +
        "<weld><pieces><entry>parent.p</entry><entry>parent.core</entry></pieces></weld></go>" +
        "<go name=\"flag7\" templs=\"/templs/ship/targetFlags/flag\">" + at("300") +
        "<targetFlag><forLevel>laserBoss</forLevel><targetShipName>enemy</targetShipName><targetName>core</targetName>"
        "<id>0</id></targetFlag></go>";
    // Scale is judged per axis and by size, not by area: "1e4, 1e-4" multiplies to 1 and is still
    // refused, as are "2, 2" and "1e-4, 1e-4". A mirrored "-1, 1" is accepted, so the sign of x
    // may not count against a piece.
    const auto scaled = [](const char* scale) {
        return std::string("<placement><childOffset><translate>40, 0</translate><scale>") + scale +
               "</scale></childOffset></placement>";
    };
    // `inside` goes between the placement and the weld, for cases that add a render layer. The
    // weld brings no piece p of its own, so a case that names "parent.p" has to add the gun as
    // well.
    const auto weldOf = [&](const std::string& entries, const std::string& inside = "") {
        return "<go name=\"w\" templs=\"/templs/ship/weld\">" + at("20") + inside + "<weld><pieces>" + entries +
               "</pieces></weld></go>";
    };
    // Paths are seen from the weld, a child of the ship, so "parent.core" means its sibling core.
    // Anything that does not lead to a direct child of the ship that is a piece must be refused.
    const auto entries = [](std::vector<std::string> paths) {
        std::string out;
        for (const std::string& path : paths) out += "<entry>" + path + "</entry>";
        return out;
    };
    const std::string gun = piece("/ship/gun", at("40"));
    std::vector<std::string> tooMany;
    // Gives 17 entries, parent.p0 to parent.p16, none of which the ship has. The expected reason
    // is the number of pieces, so the count has to be reported ahead of the missing names.
    for (int i = 0; i < 17; ++i) tooMany.push_back("parent.p" + std::to_string(i));
    // Rows are filled by position, so a row that sets `built` must also spell out `extra` and
    // `extraName`, and a new member belongs at the end. `reason` is a part of the error line,
    // chosen to show that the intended rule refused the ship and not some other one.
    struct Case {
        const char* what;
        std::string objects;
        const char* reason;  // null: the ship is the player's and stays
        std::string extra = "<gos/>";
        const char* extraName = "extra.xml";
        const char* built = "";     // with the ship kept: what the template tree reads of it holds this
        const char* notBuilt = "";  // and not this
    } cases[] = {
        {"the seed as it came", seedShip, nullptr},
        {"a tray piece, a weld, a motor and a flag as the builder writes them", ship(built, root), nullptr, "<gos/>",
         "extra.xml", "<id>0</id>"},
        {"a piece mirrored, as a ship facing left places it", ship(piece("/ship/gun", scaled("-1, 1")), root), nullptr,
         "<gos/>", "extra.xml", "name=\"p\""},
        {"a ship saved before its seed gained a component", ship(gun, "<ship><nextId>9</nextId></ship>"), nullptr,
         "<gos/>", "extra.xml", "<teamId>0</teamId>"},
        {"a seeded component written otherwise", ship(gun, "<ship/><teamOwned><teamId>1</teamId></teamOwned>"), nullptr,
         "<gos/>", "extra.xml", "<teamId>0</teamId>", "<teamId>1</teamId>"},
        {"a file the template tree does not read beside the ship", ship(gun, root), nullptr, "\x01junk", "Thumbs.db",
         "name=\"p\""},
        {"an editor's copy beside the ship", ship(gun, root), nullptr, "<gos><go", "objects.xml~", "name=\"p\""},
        {"a piece scaled down", ship(piece("/ship/gun", scaled("1e-4, 1e-4")), root), "scaled"},
        {"a piece scaled thin", ship(piece("/ship/gun", scaled("1e4, 1e-4")), root), "scaled"},
        {"a piece scaled up", ship(piece("/ship/gun", scaled("2, 2")), root), "scaled"},
        {"a weld naming a template by its path", ship(gun + weldOf(entries({"parent.p", "/templs/ship/weld"})), root),
         "\"/templs/ship/weld\", which is no piece of its ship"},
        {"a weld naming an object of the level", ship(gun + weldOf(entries({"parent.p", "/activeLevel/ground"})), root),
         "no piece of its ship"},
        {"a weld naming another ship's piece",
         ship(gun + weldOf(entries({"parent.p", "/activeLevel/enemyShip.root"})), root), "no piece of its ship"},
        {"a weld naming a piece of a piece", ship(gun + weldOf(entries({"parent.p", "parent.core.x"})), root),
         "no piece of its ship"},
        {"a weld naming a piece the ship lacks", ship(gun + weldOf(entries({"parent.p", "parent.nobody"})), root),
         "joins nobody, which is no piece"},
        {"a weld naming the reticle", ship(gun + weldOf(entries({"parent.p", "parent.reticle"})), root),
         "joins reticle, which is no piece"},
        {"a weld joining a piece twice", ship(gun + weldOf(entries({"parent.p", "parent.p"})), root), "joins p twice"},
        {"a weld joining more than a site holds", ship(gun + weldOf(entries(tooMany)), root),
         "more pieces than a weld site holds"},
        {"a weld with a layer past the builder's",
         ship(gun + weldOf(entries({"parent.p", "parent.core"}), layer("1e30")), root), "past what the builder gives"},
        {"a plate carrying a target flag", ship(piece("/ship/gun", "<targetFlag><id>0</id></targetFlag>"), root),
         "<targetFlag> is not written into"},
        {"a plate carrying a weld",
         ship(piece("/ship/gun", "<weld><pieces><entry>parent.core</entry></pieces></weld>"), root),
         "<weld> is not written into"},
        {"a flag with an id past the game's count",
         ship("<go name=\"f\" templs=\"/templs/ship/targetFlags/flag\"><targetFlag><id>5000</id></targetFlag></go>",
              root),
         "an id past what the game counts"},
        {"a next piece number past the game's count",
         ship("", "<ship><nextId>2147483647</nextId></ship><teamOwned><teamId>0</teamId></teamOwned>"),
         "past what the game counts"},
        {"two templates of one name", ship(gun + gun, root), "two templates named p"},
        {"a name that is a path", ship("<go name=\"a.b\" templs=\"/ship/gun\"/>", root),
         "a name the game does not give"},
        {"a piece of a template the game does not place", ship(piece("/ship/rocket", ""), root), "/ship/rocket"},
        {"a missing piece template", ship(piece("/ship/noSuchPiece", ""), root), "/ship/noSuchPiece"},
        {"\"..\" above the root", ship(piece("../../../../ship/plate", ""), root), "../../../../ship/plate"},
        {"a placed template and another", ship(piece("/ship/gun /ship/rocket", ""), root), "/ship/gun /ship/rocket"},
        {"a piece without a template", ship("<go name=\"p\"/>", root), "attributes the game does not write"},
        {"a piece with another attribute", ship("<go name=\"p\" templs=\"/ship/gun\" instance=\"false\"/>", root),
         "attributes the game does not write"},
        {"a piece naming its death effect",
         ship(piece("/ship/gun", "<piece><deathEffectTempl>/ship/rocket</deathEffectTempl></piece>"), root),
         "<piece> is not written"},
        {"a weld naming its joint, itself",
         ship(piece(kPlacedWeld, "<weld><jointTempl>parent</jointTempl></weld>"), root), "<jointTempl> of <weld>"},
        {"a flag with a component the game does not write",
         ship(piece("/templs/ship/targetFlags/flag", "<transformAttach><targetGo>parent</targetGo></transformAttach>"),
              root),
         "<transformAttach>"},
        {"a template nested in a piece", ship(piece("/ship/gun", "<go name=\"fx\"><particleEmitter/></go>"), root),
         "nested"},
        {"a property written twice",
         ship(piece("/ship/gun", "<placement><childOffset/><childOffset/></placement>"), root), "twice"},
        {"a placement beyond the world", ship(piece("/ship/gun", at("1e30")), root), "childOffset is not"},
        {"a placement that is not finite", ship(piece("/ship/gun", at("inf")), root), "not finite"},
        {"a render layer that is not finite", ship(piece("/ship/gun", layer("nan")), root), "not finite"},
        {"a next piece number that is no whole number",
         ship("", "<ship><nextId>x</nextId></ship><teamOwned><teamId>0</teamId></teamOwned>"), "nextId is not"},
        {"another component on the ship", ship("", root + "<textRender/>"), "<textRender>"},
        {"the ship deriving from a template", replaced(ship("", root), "instance", "templs=\"/ship/rocket\" instance"),
         "template ship"},
        {"a template beside the ship",
         replaced(ship("", root), "<gos>", "<gos><go name=\"fire\"><particleEmitter/></go>"), "template fire"},
        {"a template in the seed's other file", ship("", root), "template fire", "<gos><go name=\"fire\"/></gos>"},
        {"an element beside the templates", ship("", root), "<junk>", "<gos><junk/></gos>"},
        {"a file the seed lacks", ship("", root), "more.xml is no file", "<gos/>", "more.xml"},
        {"a file without a root element", ship("", root), "no root element", "<!-- gone -->"},
        {"a file that does not parse", ship("", root), "extra.xml cannot be read", "<gos><go"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the ship and also the .broken folder an earlier case left, which could otherwise
        // pass for the one this case should produce.
        std::filesystem::remove_all(m_save.at("objects/playerShips"));
        m_save.write(std::string(kSavedShipFolder) + "/objects.xml", c.objects);
        m_save.write(std::string(kSavedShipFolder) + "/extra.xml", "<gos/>");
        // Written after the plain extra.xml on purpose. With extraName "extra.xml" it replaces
        // that file; with another name, such as "more.xml", it stands beside it, so the folder
        // still has the files of the seed.
        m_save.write(std::string(kSavedShipFolder) + "/" + c.extraName, c.extra);
        LogCapture log;
        Env& env = freshEnv();
        game(env)->preparePlayerShip(kProduction, "laserBoss");
        EXPECT_TRUE(log.lines("engError").empty());
        // Cases the player keeps. The file must stay as it was written, even where its components
        // disagree with the seed.
        if (!c.reason) {
            EXPECT_EQ(m_save.read(std::string(kSavedShipFolder) + "/objects.xml"), c.objects);
            // The streamed message indexes the first error, which is fine because gtest evaluates
            // it only when the check fails, and then there is a line to show.
            EXPECT_TRUE(log.lines("error").empty()) << log.lines("error")[0];
            // The file may hold teamId 1 or no teamOwned at all, and the tree must still read
            // teamId 0. The seed's components are thus applied while reading, and the file on disk
            // is not rewritten for it.
            const std::string read = shipTheTreeReads();
            EXPECT_NE(read.find(c.built), std::string::npos) << read;
            // Guarded because searching for an empty text succeeds at position 0 in any string,
            // which would fail a check that expects nothing to be found.
            if (*c.notBuilt) {
                EXPECT_EQ(read.find(c.notBuilt), std::string::npos) << read;
            }
            continue;
        }
        EXPECT_EQ(m_save.read(std::string(kSavedShipFolder) + "/objects.xml"), seedShip) << "seeded again";
        EXPECT_EQ(m_save.read("objects/playerShips/.levelShip_laserBoss.broken/objects.xml"), c.objects) << "kept";
        // One line per refused ship: the first reason found is told together with the place the
        // folder went to, and no later failure may add a second line. The ASSERT also guards the
        // indexing below.
        ASSERT_EQ(log.lines("error").size(), 1u);
        EXPECT_NE(log.lines("error")[0].find(".levelShip_laserBoss.broken"), std::string::npos);
        EXPECT_NE(log.lines("error")[0].find(c.reason), std::string::npos) << log.lines("error")[0];
    }
}

TEST_F(PlayerShipTest, AShipFolderLinkedOutsideTheSaveFolderIsMovedAsideAsTheLinkBeforeAnythingIsReadThroughIt) {
    // Behind the link, a file that would fail the check were it read.
    ScratchFolder outside;
    // Left unclosed so that reading it would give a parse error. The reason in the log then tells
    // whether the link was noticed before or after its content was opened.
    outside.write("ship/objects.xml", "<gos><go name=\"ship\">");
    // Creating the symlink makes only the link itself, so its parent folder has to exist first.
    std::filesystem::create_directories(m_save.at("objects/playerShips"));
    std::filesystem::create_directory_symlink(outside.at("ship"), m_save.at(kSavedShipFolder));
    LogCapture log;
    Env& env = freshEnv();
    EXPECT_EQ(game(env)->preparePlayerShip(kProduction, "laserBoss"), "/save/playerShips/levelShip_laserBoss");
    EXPECT_TRUE(log.lines("engError").empty());
    EXPECT_FALSE(std::filesystem::is_symlink(m_save.at(kSavedShipFolder)));
    EXPECT_EQ(m_save.read(std::string(kSavedShipFolder) + "/objects.xml"), kShip) << "seeded again";
    // is_symlink looks at the link and does not follow it. This shows that the link itself was
    // renamed, and the listing of the outside folder shows its target was left alone.
    ASSERT_TRUE(std::filesystem::is_symlink(m_save.at("objects/playerShips/.levelShip_laserBoss.broken")));
    EXPECT_EQ(outside.list("ship"), std::vector<std::string>{"objects.xml"}) << "nothing behind the link is touched";
    std::vector<std::string> told;
    // Counts only the lines about the player ship, so an unrelated error in the log does not upset
    // the expected count of one.
    for (const std::string& line : log.lines("error"))
        if (line.find("player ship:") != std::string::npos) told.push_back(line);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find("folder link"), std::string::npos) << "found before its file was read: " << told[0];
}

TEST_F(PlayerShipTest, ALevelThatCannotBeBuiltOnTheSavedShipIsBuiltOnAFreshCopyOrOnTheDefaultWhenNoCopyCanBeMade) {
    // The ship holds what the game writes, a weld the builder placed, whose
    // template (the game's, not the player's) fails to build: a text without a font.
    m_tree.write("templs/ship/objects.xml",
                 "<gos><go name=\"weld\"><placement/><builderSaveable/><textRender/></go></gos>");
    // The ship's file passes the check of what the game writes, so the trouble appears only when
    // the level builds the sign. That brings the test to the retry during loading, past the
    // refusal in preparePlayerShip.
    const std::string hostile = std::string(
                                    "<gos><go name=\"ship\" instance=\"false\"><placement/><go name=\"sign\" "
                                    "templs=\"") +
                                kPlacedWeld + "\"/></go></gos>";
    for (const bool refuse : {false, true}) {
        SCOPED_TRACE(refuse ? "renames refused" : "renames allowed");
        mountFolders();
        std::filesystem::remove_all(m_save.at("objects/playerShips"));
        m_save.write(std::string(kSavedShipFolder) + "/objects.xml", hostile);
        // Set up after mounting and after the ship is in place. With renames refused, the saved
        // folder can be neither moved aside nor replaced by a fresh copy, which leaves the default
        // ship.
        if (refuse) refuseRenamesInSave();
        LogCapture log;
        EXPECT_EQ(loadFirstLevel("<go name=\"playerShip\" templs=\"/playerShip/ship\"/>"), std::vector<std::string>())
            << "nothing is shown";
        EXPECT_TRUE(g_currentEnv->findTempl("/playerShip/ship"));
        // The sign exists only in the saved ship, so its absence shows that the running level was
        // built from another one, in both passes.
        EXPECT_FALSE(g_currentEnv->findTempl("/playerShip/ship.sign")) << "the level runs on the default ship";
        std::vector<std::string> told;
        for (const std::string& line : log.lines("error"))
            if (line.find("player ship:") != std::string::npos) told.push_back(line);
        // Here the first line comes from the saved ship that failed and the second from the copy
        // that could not be made, so the player learns that edits will be lost. When renames work,
        // one line is enough.
        if (refuse) {
            EXPECT_EQ(m_save.read(std::string(kSavedShipFolder) + "/objects.xml"), hostile) << "left as it was";
            ASSERT_EQ(told.size(), 2u);
            EXPECT_NE(told[1].find("edits are not kept"), std::string::npos) << told[1];
            continue;
        }
        EXPECT_EQ(m_save.read(std::string(kSavedShipFolder) + "/objects.xml"), kShip) << "seeded again";
        EXPECT_EQ(m_save.read("objects/playerShips/.levelShip_laserBoss.broken/objects.xml"), hostile) << "kept";
        ASSERT_EQ(told.size(), 1u);
        EXPECT_NE(told[0].find(".levelShip_laserBoss.broken"), std::string::npos) << told[0];
        EXPECT_NE(told[0].find("CoTextRender needs a font"), std::string::npos) << "why: " << told[0];
        // Compares the template objects themselves and not their content. The alias and the save
        // path must lead to the same template, or the builder's edits would go to a ship other
        // than the one being played.
        EXPECT_EQ(g_currentEnv->findTempl("/playerShip/ship"),
                  g_currentEnv->findTempl("/save/playerShips/levelShip_laserBoss/ship"))
            << "the level runs on the fresh copy, which the builder saves";
    }
}

TEST_F(PlayerShipTest, ALevelThatFailsOnItsDefaultShipTooKeepsTheSavedShipAndShowsItsError) {
    // The level's own fault, whichever ship it is played on: a text without a font.
    const std::string saved = std::string(
                                  "<gos><go name=\"ship\" instance=\"false\"><placement/><go name=\"added\" "
                                  "templs=\"") +
                              kPlacedWeld + "\"/></go></gos>";
    // This ship is sound by itself. The fault sits in the level's own sign object, so swapping the
    // ship cannot help, and moving the player's folder aside would cost the edits for nothing.
    m_save.write(std::string(kSavedShipFolder) + "/objects.xml", saved);
    EXPECT_EQ(
        loadFirstLevel("<go name=\"playerShip\" templs=\"/playerShip/ship\"/><go name=\"sign\"><textRender/></go>"),
        std::vector<std::string>{"CoTextRender needs a font"})
        << "shown as always, once";
    EXPECT_EQ(m_save.read(std::string(kSavedShipFolder) + "/objects.xml"), saved) << "the player's ship stays";
    // The exact listing rules out both a .broken folder and a staging copy left from an attempt
    // with another ship.
    EXPECT_EQ(m_save.list("objects/playerShips"), std::vector<std::string>{"levelShip_laserBoss"});
    // Only the saved ship has the child named added, so the level left running must be the one
    // built on it and not one built on the default ship.
    EXPECT_TRUE(g_currentEnv->findTempl("/playerShip/ship.added")) << "the level runs on the saved ship";
}

TEST_F(PlayerShipTest, AMissingDefaultShipIsReportedAndNothingIsMade) {
    LogCapture log("error");
    Env& env = freshEnv();
    // No folder of this name is in the tree, so there is nothing to copy from. The save folder
    // must stay without a ship, since an empty one would look like a saved ship on the next load.
    game(env)->preparePlayerShip("/levels/spLevels/production/nowhere/", "laserBoss");
    EXPECT_TRUE(log.saw("no default ship"));
    EXPECT_FALSE(m_save.exists(kSavedShipFolder));
}

TEST_F(PlayerShipTest, KeysThatCouldLeaveTheSaveFolderAreRefused) {
    LogCapture log("error");
    Env& env = freshEnv();
    // The key becomes part of a folder name, so separators, ".." and even a space are refused
    // before anything is created. Four keys must give four error lines, one each, and not even the
    // parent folder playerShips may appear.
    for (const char* key : {"../../evil", "a/b", "", "x y"}) {
        EXPECT_EQ(game(env)->preparePlayerShip(kProduction, key), "") << key;
    }
    EXPECT_EQ(log.lines().size(), 4u);
    EXPECT_FALSE(m_save.exists("objects/playerShips"));
    EXPECT_FALSE(m_save.exists("evil"));
}

namespace {

// Marks the level at its index started when it starts, as the level logic does.
class CoStartMarker : public ComponentT<CoStartMarker> {
public:
    // Level files write this component as <startMarker>, with its one property as <index>.
    static constexpr const char* className = "CoStartMarker";
    struct MyDef : ComponentDefT<CoStartMarker> {
        MyDef() { property("index", &CoStartMarker::m_index); }
    };
    // An index without a level info is skipped, while the attract flag is recorded either way.
    // Reading the flag at this moment matters: it shows what objects see while the level starts,
    // not what is set after the frame.
    void start(int) override {
        if (CoLevelInfo* level = levelInfoAt(*getOwner()->getEnv(), m_index)) level->markLevelStarted();
        g_attractAtStart.push_back(findCoGame(*getOwner()->getEnv())->m_attract);
    }
    int m_index = 0;
    // Static because the component dies with its level while the test looks at the record after
    // four of them. It also outlives a test, so a test that reads it has to clear it first.
    static std::vector<bool> g_attractAtStart;
};
std::vector<bool> CoStartMarker::g_attractAtStart;

}  // namespace

class AttractTest : public CampaignTest {
protected:
    void SetUp() override {
        CampaignTest::SetUp();
        // Touching the definition creates it before a level file naming <startMarker> is read; the
        // environment has to know the component by then.
        CoStartMarker::MyDef::instance();
        std::string infos;
        const char* names[] = {"Laser Boss", "Mirv Man", "Big Fish", "Ice Gun"};
        const char* dirs[] = {"01_laserBoss", "02_mirvMan", "03_bigFish", "04_iceGun"};
        // The level's key follows from its display name, "Laser Boss" giving laserBoss, and the
        // folder carries that key behind its number. The marker's index is the level's place in
        // the list, counted from 0, while the label runs from "1-1" to "1-4".
        for (int i = 0; i < 4; ++i) {
            infos += levelInfoGo("1-" + std::to_string(i + 1), displayName(names[i]));
            // Each battle's level marks its level started as a level logic does at its start.
            m_tree.write(std::string("levels/spLevels/production/") + dirs[i] + "/level/objects.xml",
                         "<gos><go name=\"marker\"><startMarker><index>" + std::to_string(i) +
                             "</index></startMarker></go></gos>");
        }
        writeLevelInfos(infos);
        m_tree.write("levels/startScreen/objects.xml", "<gos/>");
        for (const char* key : {"laserBoss", "mirvMan", "bigFish", "iceGun"}) {
            m_tree.write(std::string("templs/attractShips/levelShip_") + key + "/objects.xml", kShip);
        }
    }
    // Looked up anew at every use, because gameFrame replaces g_currentEnv when it loads a level
    // and a CoGame pointer kept from before would belong to the old environment.
    static CoGame* current() { return findCoGame(*g_currentEnv); }
};

TEST_F(AttractTest, TheFourBattlesRunInOrderThenTheStartScreen) {
    CoStartMarker::g_attractAtStart.clear();
    createLevelEnv("/levels/startScreen", {}, {});
    // The request made on the start screen is for the first battle, so the loop begins with a
    // pending level and each pass checks it, loads it and asks for the next.
    current()->nextAttractShip();
    const char* expected[] = {"01_laserBoss", "02_mirvMan", "03_bigFish", "04_iceGun"};
    const char* keys[] = {"laserBoss", "mirvMan", "bigFish", "iceGun"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(current()->m_nextLevel, std::string("/levels/spLevels/production/") + expected[i] + "/level");
        EXPECT_EQ(current()->m_levelArgs.at("/playerShip"), std::string("/templs/attractShips/levelShip_") + keys[i]);
        gameFrame();
        EXPECT_TRUE(current()->m_attract);
        // The index already points at the next battle: it is 1 while the first one runs and 4
        // during the last. The call after that finds no battle left and asks for the start screen,
        // which sets it back to 0.
        EXPECT_EQ(current()->m_attractIndex, i + 1);
        current()->nextAttractShip();  // the battle ended
    }
    EXPECT_EQ(current()->m_nextLevel, "/levels/startScreen");
    gameFrame();
    EXPECT_FALSE(current()->m_attract);
    EXPECT_EQ(current()->m_attractIndex, 0);

    EXPECT_EQ(CoStartMarker::g_attractAtStart, std::vector<bool>(4, true))
        << "every battle's objects start already knowing they play in attract mode";
    // The markers do call markLevelStarted in every battle, so an empty list means that the call
    // has no effect in attract mode, and not that it was left out.
    EXPECT_TRUE(findPlayerData(*g_currentEnv)->m_startedLevels.empty()) << "no attract battle marks a level started";
}

TEST_F(AttractTest, WithoutALevelOfTheKeyThePendingLevelIsBare) {
    // Replaces the list from SetUp before the environment reads it. The level folders are still on
    // disk, so it is the missing level info that leaves the path without its folder part.
    writeLevelInfos(levelInfoGo("1-1", displayName("Other")));
    createLevelEnv("/levels/startScreen", {}, {});
    current()->nextAttractShip();
    EXPECT_EQ(current()->m_nextLevel, "/level");
}

TEST_F(AttractTest, APlainRequestAfterAnAttractOneIsNotAnAttractBattle) {
    createLevelEnv("/levels/startScreen", {}, {});
    current()->nextAttractShip();
    // Comes before any frame has run, so it overrides the pending attract request. The attract
    // mark of the first request must go with it, or the start screen would load as a battle.
    current()->showStartScreen();
    gameFrame();
    EXPECT_FALSE(current()->m_attract);
}
