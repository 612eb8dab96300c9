// The game's sample SWF art, as the game reads it: the committed movies are
// what tools/swfwriter makes, every export that the base templates and the
// demo level rely on is found by name with its animations, every shape
// tessellates, the animations play through the source at 60 frames per
// second, and the import of the game's own data gives every "/swf/..."
// template the demo level names, from the base templates meant for it.

#include "LogCapture.h"
#include "MadeTessellations.h"
#include "SampleMovies.h"
#include "SwfTestSupport.h"
#include "fs/FileSystem.h"
#include "fs/FsTestSupport.h"
#include "fs/MountImplFopen.h"
#include "object/CoPlacement.h"
#include "render/AnimPlayParams.h"
#include "swf/CoSwfRender.h"
#include "swf/CoSwfSource.h"
#include "swf/Swf.h"
#include "swf/SwfImport.h"
#include "swf/SwfShape.h"
#include "swf/SwfSprite.h"
#include "swf/SwfTessellator.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <sstream>

namespace {

// Holds the sample art to what the game expects of it: the committed movies match the generator's
// bytes, their exports, animations and shapes read cleanly, and the import turns them into the
// object templates the game's data names. Tests on the art load a movie with Swf::get and then
// look its sprites up by export name. Tests on the import mount scratch folders, run
// importSwfAssets, and read the written XML back through generated(), which caches one document
// per folder, so the import has to run first. Committed files are read straight from the source
// tree, and one that cannot be opened comes back as an empty string.
std::string readSourceFile(const std::string& relative) {
    std::ifstream in(std::string(TARNWING_SOURCE_DIR) + "/" + relative, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class SwfSampleArtTest : public SwfSampleArtFixture {};

// A movie remade from the tool and not committed (or committed and not
// remade) shows up here, not as art that quietly differs from its code.
TEST_F(SwfSampleArtTest, TheCommittedMoviesAreWhatTheToolMakes) {
    const auto movies = sampleart::sampleMovies();
    // The same count closes the table test below, so a new movie changes both numbers and needs a
    // row in that table.
    ASSERT_EQ(movies.size(), 18u);
    for (const auto& movie : movies) {
        // The path is relative to the source tree, so this compares the committed bytes and not a
        // mounted copy.
        const std::string committed = readSourceFile(movie.first);
        // An empty string means the file could not be read; stopping here tells that apart from
        // art that differs.
        ASSERT_FALSE(committed.empty()) << movie.first;
        // Compared inside EXPECT_TRUE so that a failure prints the movie's path and not two binary
        // files.
        EXPECT_TRUE(committed == movie.second) << movie.first << " differs from make_sample_swf's output";
    }
    // The tool makes the same bytes every time.
    EXPECT_EQ(sampleart::sampleMovies(), movies);
}

// Works in two passes: the table checks exports and animations by name, then all shapes of the
// movies it loaded are tessellated, whether or not a listed export uses them.
TEST_F(SwfSampleArtTest, EveryMovieReadsWholeWithTheExportsTheTemplatesNameAndEveryShapeTessellates) {
    struct Expected {
        const char* movie;
        const char* sprite;
        std::map<std::string, size_t> animFrames;  ///< animation name to frame count
    };
    // An empty map is a claim too: the sprite must have no animations, because the sizes are
    // compared.
    const Expected table[] = {
        {"/swf/windmill.swf", "/windmill", {{"spin", 24}}},
        {"/swf/ships.swf", "/ships/hull", {}},
        {"/swf/ships.swf", "/ships/gun", {}},
        {"/swf/ships.swf", "/ships/parts/barrel", {{"fire", 12}, {"idle", 90}}},
        {"/swf/ships.swf", "/ships/wheel", {{"turn", 12}}},
        {"/swf/crew.swf", "/crew/man", {{"walk", 24}}},
        {"/swf/ground.swf", "/ground/tile", {}},
        {"/swf/weapons.swf", "/weapons/shell", {}},
        {"/swf/weapons.swf", "/weapons/rifle", {}},
        {"/swf/weapons.swf", "/weapons/rifleBarrel", {{"fire", 10}, {"idle", 1}}},
        {"/swf/weapons.swf", "/weapons/bullet", {}},
        {"/swf/weapons.swf", "/weapons/backLaser", {}},
        {"/swf/weapons.swf", "/weapons/backLaserBarrel", {{"fire", 8}, {"idle", 1}}},
        {"/swf/weapons.swf", "/weapons/lightningGun", {}},
        {"/swf/weapons.swf", "/weapons/lightningGunBarrel", {{"fire", 8}, {"idle", 1}}},
        {"/swf/weapons.swf", "/weapons/lightningRod", {}},
        {"/swf/weapons.swf", "/weapons/lightningRodStub", {}},
        {"/swf/weapons.swf", "/weapons/seedlingLauncher", {}},
        {"/swf/weapons.swf", "/weapons/seedlingLauncherBarrel", {}},
        {"/swf/weapons.swf", "/weapons/seedling", {{"sabatoge", 24}, {"leap", 12}, {"grapplePull", 8}}},
        {"/swf/crew.swf", "/crew/gunner", {{"sit", 12}, {"surrender", 24}}},
        {"/swf/pieces.swf", "/ships/woodPlate", {}},
        {"/swf/pieces.swf", "/ships/stonePlate", {}},
        {"/swf/pieces.swf", "/ships/steelPlate", {}},
        {"/swf/pieces.swf", "/ships/core", {}},
        {"/swf/pieces.swf", "/ships/gunMount", {}},
        {"/swf/pieces.swf", "/ships/balloonPlate", {{"open", 30}}},
        {"/swf/pieces.swf", "/ships/driveWheel", {}},
        {"/swf/pieces.swf", "/ships/balloon", {}},
        {"/swf/pieces.swf", "/ships/chair", {}},
        {"/swf/pieces.swf", "/ships/shieldPlate", {}},
        {"/swf/effects.swf", "/fx/iceBlock", {}},
        {"/swf/effects.swf", "/fx/chip", {}},
        {"/swf/arsenal.swf", "/arsenal/cannonMount", {}},
        {"/swf/arsenal.swf", "/arsenal/timeBomberMount", {}},
        {"/swf/arsenal.swf", "/arsenal/mirvMount", {}},
        {"/swf/arsenal.swf", "/arsenal/rocketMount", {}},
        {"/swf/arsenal.swf", "/arsenal/flamerMount", {}},
        {"/swf/arsenal.swf", "/arsenal/rapidRifleMount", {}},
        {"/swf/arsenal.swf", "/arsenal/bomb", {}},
        {"/swf/arsenal.swf", "/arsenal/canister", {}},
        {"/swf/arsenal.swf", "/arsenal/rocket", {}},
        {"/swf/arsenal.swf", "/arsenal/slug", {}},
        {"/swf/arsenal.swf", "/arsenal/mine", {}},
        {"/swf/ui.swf", "/ui/panel", {}},
        {"/swf/ui.swf", "/ui/button", {{"idle", 1}, {"hover", 1}, {"depressed", 1}, {"selected", 1}}},
        {"/swf/ui.swf", "/ui/goButton", {{"idle", 1}, {"hover", 1}, {"depressed", 1}, {"selected", 1}}},
        {"/swf/ui.swf", "/ui/tab", {{"idle", 1}, {"hover", 1}, {"selected", 1}}},
        {"/swf/ui.swf", "/ui/checkBox", {{"idle", 1}, {"hover", 1}, {"depressed", 1}, {"selected", 1}}},
        {"/swf/ui.swf", "/ui/check", {}},
        {"/swf/ui.swf", "/ui/builder/tooltip", {}},
        {"/swf/ui.swf", "/ui/builder/tooltipLine", {}},
        {"/swf/ui.swf", "/ui/builder/materialHint/damageTypeIcons/ballistic", {{"on", 1}, {"off", 1}}},
        {"/swf/ui.swf", "/ui/builder/materialHint/damageTypeIcons/fire", {{"on", 1}, {"off", 1}}},
        {"/swf/ui.swf", "/ui/builder/materialHint/damageTypeIcons/explosive", {{"on", 1}, {"off", 1}}},
        {"/swf/ui.swf", "/ui/builder/materialHint/damageTypeIcons/crush", {{"on", 1}, {"off", 1}}},
        {"/swf/cutscenes.swf", "/cutscenes/textBox", {}},
        {"/swf/cutscenes.swf", "/cutscenes/cover", {}},
        {"/swf/options.swf", "/ui/options/options", {}},
        {"/swf/options.swf", "/ui/options/checkBox", {{"idle", 1}, {"hover", 1}, {"depressed", 1}, {"selected", 1}}},
        {"/swf/options.swf", "/ui/options/button", {{"idle", 1}, {"hover", 1}, {"depressed", 1}, {"selected", 1}}},
        {"/swf/options.swf", "/ui/options/closeButton", {{"idle", 1}, {"hover", 1}, {"depressed", 1}, {"selected", 1}}},
        {"/swf/options.swf", "/ui/options/creditsPanel", {}},
        {"/swf/levelSelect.swf", "/ui/levelSelect/theBigWheel/levelTile", {}},
        {"/swf/levelSelect.swf", "/ui/levelSelect/lenseShutter", {{"close", 12}}},
        {"/swf/levelSelect.swf", "/ui/levelSelect/arrowLeft", {{"idle", 1}, {"hover", 1}, {"depressed", 1}}},
        {"/swf/levelSelect.swf", "/ui/levelSelect/paperscroll/paper", {}},
        {"/swf/levelSelect.swf", "/ui/levelSelect/thenumbers/largedash", {}},
        {"/swf/levelSelect.swf", "/ui/levelSelect/starGateInfoBox", {}},
        {"/swf/levelSelect.swf", "/ui/buttonCheat", {{"idle", 1}, {"hover", 1}, {"depressed", 1}}},
        {"/swf/heads.swf", "/ui/heads/talkingBox", {}},
        {"/swf/heads.swf", "/ui/heads/skipper", {{"normal", 12}}},
        {"/swf/heads.swf", "/ui/heads/gunner", {{"normal", 12}}},
        {"/swf/heads.swf", "/ui/heads/noticeBox", {}},
        {"/swf/markers.swf", "/markers/indicatorLeft", {{"idle", 1}, {"hover", 1}, {"depressed", 1}}},
        {"/swf/markers.swf", "/markers/indicatorRight", {{"idle", 1}, {"hover", 1}, {"depressed", 1}}},
        {"/swf/markers.swf", "/markers/arrow", {}},
        {"/swf/markers.swf", "/markers/reticle", {}},
        {"/swf/markers.swf", "/markers/targetFlag", {}},
        {"/swf/grabHandle.swf",
         "/ui/builder/grabDingus/buttonTranslate",
         {{"idle", 1}, {"hover", 1}, {"depressed", 1}}},
        {"/swf/grabHandle.swf",
         "/ui/builder/grabDingus/buttonTranslateMore",
         {{"idle", 1}, {"hover", 1}, {"depressed", 1}}},
        {"/swf/grabHandle.swf", "/ui/builder/grabDingus/buttonRotate", {{"idle", 1}, {"hover", 1}, {"depressed", 1}}},
        {"/swf/grabHandle.swf",
         "/ui/builder/grabDingus/buttonRotateMore",
         {{"idle", 1}, {"hover", 1}, {"depressed", 1}}},
        {"/swf/grabHandle.swf", "/ui/builder/grabDingus/buttonDelete", {{"idle", 1}, {"hover", 1}, {"depressed", 1}}},
        {"/swf/grabHandle.swf", "/ui/builder/grabDingus/hub", {}},
        {"/swf/grabHandle.swf", "/builder/rotate/dingus", {}},
        {"/swf/grabHandle.swf", "/builder/rotate/dingusEnd", {}},
        {"/swf/battleEnd.swf", "/ui/battleEnd/victory", {}},
        {"/swf/battleEnd.swf", "/ui/battleEnd/fail", {}},
        {"/swf/battleEnd.swf", "/ui/battleEnd/background", {}},
        {"/swf/battleEnd.swf", "/ui/battleEnd/medal", {{"0", 1}, {"1", 1}, {"2", 1}}},
        {"/swf/battleEnd.swf", "/ui/battleEnd/bigMedal", {{"0", 1}, {"1", 1}, {"2", 1}}},
        {"/swf/battleEnd.swf", "/ui/battleEnd/newLabel", {{"on", 1}}},
        {"/swf/battleEnd.swf",
         "/ui/battleEnd/buttonGo",
         {{"idle", 1}, {"hover", 1}, {"depressed", 1}, {"selected", 1}}},
        {"/swf/battleEnd.swf",
         "/ui/battleEnd/buttonRetry",
         {{"idle", 1}, {"hover", 1}, {"depressed", 1}, {"selected", 1}}},
        {"/swf/battleEnd.swf",
         "/ui/battleEnd/buttonQuit",
         {{"idle", 1}, {"hover", 1}, {"depressed", 1}, {"selected", 1}}},
        {"/swf/backdrops.swf", "/backdrops/jungleSky", {}},
        {"/swf/backdrops.swf", "/backdrops/jungleFar", {}},
        {"/swf/backdrops.swf", "/backdrops/jungleNear", {}},
        {"/swf/backdrops.swf", "/backdrops/jungleGround", {}},
        {"/swf/backdrops.swf", "/backdrops/iceSky", {}},
        {"/swf/backdrops.swf", "/backdrops/iceFar", {}},
        {"/swf/backdrops.swf", "/backdrops/iceNear", {}},
        {"/swf/backdrops.swf", "/backdrops/iceGround", {}},
        {"/swf/builderHud.swf", "/ui/builder/hud/bar", {}},
        {"/swf/builderHud.swf", "/ui/builder/hud/slot", {{"idle", 1}, {"hover", 1}, {"depressed", 1}, {"selected", 1}}},
        {"/swf/builderHud.swf", "/ui/builder/hud/tab", {{"idle", 1}, {"hover", 1}, {"depressed", 1}, {"selected", 1}}},
        {"/swf/builderHud.swf", "/ui/builder/hud/lock", {}},
        {"/swf/builderHud.swf", "/ui/builder/hud/unaffordable", {}},
        {"/swf/builderHud.swf", "/ui/builder/hud/confirm", {}},
        {"/swf/builderHud.swf", "/ui/builder/hud/dialArm", {}},
        {"/swf/builderHud.swf",
         "/ui/builder/hud/digit",
         {{"0", 4}, {"1", 4}, {"2", 4}, {"3", 4}, {"4", 4}, {"5", 4}, {"6", 4}, {"7", 4}, {"8", 4}, {"9", 4}}},
        {"/swf/builderHud.swf", "/ui/builder/hud/bulb", {{"off", 1}, {"bronze", 7}, {"silver", 7}, {"gold", 7}}},
        {"/swf/builderHud.swf", "/ui/builder/hud/tierHint", {{"0", 1}, {"1", 1}, {"2", 1}}},
        {"/swf/builderHud.swf", "/ui/builder/hud/bulbFlash", {{"flash", 8}}},
    };
    // Opened before the first movie is read, so that warnings from reading as well as from
    // tessellating are caught.
    LogCapture log("swfLoad");
    // Holds each movie for the whole test: the sprites looked up below are bare pointers, and the
    // second pass walks the movies again.
    std::map<std::string, StrongPtr<Swf>> movies;
    for (const Expected& e : table) {
        // The movie is loaded before the lookup, since findSwfSprite takes just the export name
        // and no movie.
        if (!movies.count(e.movie)) movies[e.movie] = Swf::get(e.movie);
        SwfSprite* sprite = findSwfSprite(e.sprite);
        ASSERT_NE(sprite, nullptr) << e.sprite;
        // The lookup is by name alone, so this makes sure the sprite comes from the movie its row
        // names and not from another with the same export.
        EXPECT_EQ(sprite->swf, movies[e.movie].get()) << e.sprite;
        // The sprite's own timeline is a single still frame; its animations are kept apart in
        // anims. The windmill has 1 frame here and 24 under "spin".
        EXPECT_EQ(sprite->frames.size(), 1u) << e.sprite;
        // With equal sizes, finding each expected name below also proves that there is no extra
        // animation.
        ASSERT_EQ(sprite->anims.size(), e.animFrames.size()) << e.sprite;
        for (const auto& anim : e.animFrames) {
            // Checked before the operator[] below, which would add an empty entry for a missing
            // name and then be dereferenced.
            ASSERT_EQ(sprite->anims.count(anim.first), 1u) << e.sprite << " " << anim.first;
            EXPECT_EQ(sprite->anims[anim.first]->frames.size(), anim.second) << e.sprite << " " << anim.first;
        }
    }
    // Proves that the table names all the movies, so the shape pass below covers them all.
    EXPECT_EQ(movies.size(), 18u);
    for (const auto& entry : movies) {
        Swf* swf = entry.second.get();
        EXPECT_FALSE(swf->exports.empty()) << entry.first;
        // The list can have empty slots, and it mixes shapes with sprites and other characters.
        for (const StrongPtr<SwfChar>& c : swf->characters) {
            if (!c || c->kind != SwfChar::kShape) continue;
            auto* shape = static_cast<SwfShape*>(c.get());
            // Called directly instead of through a render block, so the result can be read from
            // the shape itself: its failed flag and one triangle list per fill, none of which may
            // be empty.
            tessellateSwfShape(swf, shape);
            EXPECT_FALSE(shape->failed) << entry.first << " shape " << shape->id;
            ASSERT_FALSE(shape->triangles.empty()) << entry.first << " shape " << shape->id;
            for (const std::vector<unsigned>& t : shape->triangles)
                EXPECT_FALSE(t.empty()) << entry.first << " shape " << shape->id;
        }
    }
    // The message is evaluated just when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();
}

// The gun's first frame is where its nested objects come from: the barrel by
// its instance name, the two wheels unnamed, and the sighting mark, whose
// name starts with "_", gone.
TEST_F(SwfSampleArtTest, TheGunPlacesItsBarrelAndTwoWheelsAndDropsItsSightingMark) {
    // One load serves all three lookups: the gun, its barrel and its wheel are exports of the same
    // movie.
    Swf::get("/swf/ships.swf");
    SwfSprite* gun = findSwfSprite("/ships/gun");
    ASSERT_NE(gun, nullptr);
    SwfSprite* barrel = findSwfSprite("/ships/parts/barrel");
    SwfSprite* wheel = findSwfSprite("/ships/wheel");
    ASSERT_TRUE(barrel && wheel);
    // Instance name and character of each placement, in the order of the frame's actions.
    std::vector<std::pair<std::string, SwfChar*>> placed;
    // Actions that bring no character are passed over, as they place nothing new.
    for (const SwfFrameAction& a : gun->frames[0])
        if (a.hasCharacter) placed.emplace_back(a.instanceName, gun->swf->character(a.characterId));
    // Four with the sighting mark gone: barrel, the gun's own shape, and two wheels. The exact
    // count is what would show the mark if it were kept.
    ASSERT_EQ(placed.size(), 4u);
    EXPECT_EQ(placed[0], std::make_pair(std::string("barrel"), static_cast<SwfChar*>(barrel)));
    // This one is a shape and not a sprite, so its kind is compared and not an export.
    EXPECT_EQ(placed[1].second->kind, SwfChar::kShape);
    // Both wheels are the same character without an instance name; the import test below shows
    // them told apart by number.
    EXPECT_EQ(placed[2], std::make_pair(std::string(), static_cast<SwfChar*>(wheel)));
    EXPECT_EQ(placed[3], std::make_pair(std::string(), static_cast<SwfChar*>(wheel)));
}

// The builder picks a ship's pieces by their art: every point of a piece's
// silhouette hits, over its seams, rivets and bosses too, and none beyond it.
TEST_F(SwfSampleArtTest, EveryPieceIsPickedAllOverItsSilhouette) {
    Swf::get("/swf/pieces.swf");
    const struct {
        const char* sprite;
        int radius;  // 0: the 800-twip square plate, else a disc of this radius
    } pieces[] = {{"/ships/woodPlate", 0}, {"/ships/stonePlate", 0},   {"/ships/steelPlate", 0},  {"/ships/core", 0},
                  {"/ships/gunMount", 0},  {"/ships/balloonPlate", 0}, {"/ships/driveWheel", 320}};
    for (const auto& piece : pieces) {
        SCOPED_TRACE(piece.sprite);
        SwfSprite* sprite = findSwfSprite(piece.sprite);
        ASSERT_NE(sprite, nullptr);
        // Half the side of the 800-twip plate, or the disc's radius: the distance from the centre
        // to the edge.
        const int reach = piece.radius ? piece.radius : 400;
        int misses = 0, strays = 0;
        // The grid goes 60 twips past the edge so that points outside are tried as well. A plate
        // gets -460 to 460 in steps of 20, 47 points along each axis.
        for (int y = -reach - 60; y <= reach + 60; y += 20) {
            for (int x = -reach - 60; x <= reach + 60; x += 20) {
                // The larger coordinate measures distance to a square's edge as the hypotenuse
                // does for a disc, so one comparison with reach serves both.
                const double d = piece.radius ? std::hypot(x, y) : std::max(std::abs(x), std::abs(y));
                const bool hit = swfCharHitTest(sprite, Vec2(float(x), float(y)));
                // Points within 10 twips of the edge are left out, as they may go either way. On a
                // plate 380 must hit, 400 is not judged, and 420 must miss.
                if (d < reach - 10 && !hit) ++misses;
                // A disc's curves are tested by their control polygon, which reaches a little beyond it.
                const double beyond = piece.radius ? reach / std::cos(M_PI / 8) : reach;
                // For the wheel 320 / cos(22.5 degrees) is about 346.4, so a hit counts as a stray
                // beyond about 356.4; the grid's point at (360, 0) is the first on the axis to be
                // judged.
                if (d > beyond + 10 && hit) ++strays;
            }
        }
        // Counted over the whole grid, so a bad piece gives one failure with a total and not
        // hundreds of lines.
        EXPECT_EQ(misses, 0);
        EXPECT_EQ(strays, 0);
    }
}

// Thirty updates of a sixtieth of a second move thirty frames on. Both animations have 24 frames
// and loop, so they end at 30 - 24 = 6, which tests the wrap as well as the speed.
TEST_F(SwfSampleArtTest, TheAnimationsPlayAtSixtyFramesASecond) {
    Swf::get("/swf/windmill.swf");
    Swf::get("/swf/crew.swf");
    const struct {
        const char* sprite;
        const char* anim;
        int updates;
        int frame;
    } table[] = {{"/windmill", "spin", 30, 6}, {"/crew/man", "walk", 30, 6}};
    for (const auto& row : table) {
        SwfSprite* sprite = findSwfSprite(row.sprite);
        ASSERT_NE(sprite, nullptr) << row.sprite;
        CoSwfSource source;
        // The sprite is set before playAnim, as the animation's name is one of that sprite's own.
        source.setSprite(sprite);
        AnimPlayRequest request(row.anim);
        source.playAnim(request.params());
        // The source is stepped by hand with a fixed time, so the result does not depend on a
        // clock.
        for (int k = 0; k < row.updates; ++k) source.update(1.0f / 60.0f);
        EXPECT_EQ(source.currentFrameIndex(), row.frame) << row.sprite;
    }
}

// The generated templates of the sample data: read with the game's own
// "/assets" and "/objects", written to a scratch "/objects/swf".
class SwfSampleImportTest : public SwfSampleArtTest {
protected:
    // The order matters: the base fixture comes first, the scratch folders are made before they
    // are mounted, and the cache is seeded last, before a test runs the import.
    void SetUp() override {
        SwfSampleArtTest::SetUp();
        enterSwfObjectDefs();
        // The game's real object definitions, which supply the base templates under "/swfBases"
        // that the import derives from.
        fs::mount("/objects", new fs::MountImplFopen(std::string(TARNWING_SOURCE_DIR) + "/data/objects"));
        for (const char* folder : {"swfTempls", "swfCache"}) std::filesystem::create_directories(m_folder.at(folder));
        // Mounted inside "/objects", so that what the import writes under "/objects/swf" lands in
        // the scratch folder and not in the source tree.
        fs::mount("/objects/swf", new fs::MountImplFopen(m_folder.at("swfTempls")));
        fs::mount("/swfCache", new fs::MountImplFopen(m_folder.at("swfCache")));
        // What is checked here is the templates: the movies' shapes need not
        // be tessellated again for each test.
        seedSwfCache(m_folder.at("swfCache"));
    }
    void TearDown() override {
        // Keeps this test's cached tessellations for the next test to be seeded with, while the
        // scratch folder still exists.
        keepSwfCache(m_folder.at("swfCache"));
        SwfSampleArtTest::TearDown();
    }

    // The top-level template of the generated path ("/swf/ships/gun"), or null.
    TiXmlElement* generated(const std::string& path) {
        // Splits the path at its last slash. "/swf/ships/parts/barrel" gives the folder
        // "/ships/parts" and the name "barrel". The path must begin with "/swf", since four
        // characters are dropped unchecked.
        const size_t slash = path.rfind('/');
        const std::string folder = path.substr(4, slash - 4);  // after "/swf"
        // A reference to the map's slot, so filling it below also caches the document for later
        // calls.
        std::unique_ptr<TiXmlDocument>& doc = m_documents[folder];
        if (!doc) {
            doc = std::make_unique<TiXmlDocument>();
            // A document that fails to load stays in the cache without a root. Later calls for
            // that folder do not try the disk again but return null at the next check, so nothing
            // may be looked up before the import has run.
            if (!doc->LoadFile(m_folder.at("swfTempls" + folder + "/objects.xml").c_str())) return nullptr;
        }
        if (!doc->RootElement()) return nullptr;
        // Looks at top-level objects alone; a nested object of the same name does not count. The
        // element returned belongs to the cached document and lives as long as the fixture.
        for (TiXmlElement* e = doc->RootElement()->FirstChildElement("go"); e; e = e->NextSiblingElement("go"))
            if (path.substr(slash + 1) == e->Attribute("name")) return e;
        return nullptr;
    }

    // Holds both scratch folders: "swfTempls" for the templates written and "swfCache" for the
    // tessellations.
    ScratchFolder m_folder;
    // Parsed files by folder, with the leading slash and without "/swf", such as "/ships/parts".
    // They own the elements that generated() returns.
    std::map<std::string, std::unique_ptr<TiXmlDocument>> m_documents;
};

// Every "templs" path below "/swf" in the element's tree.
void collectSwfTemplPaths(const TiXmlElement* e, std::set<std::string>& out) {
    // The attribute is optional, and an element without it is still searched for children.
    const char* templs = e->Attribute("templs");
    // rfind with position 0 matches at the very start or not at all. The attribute is taken whole,
    // as one path, and the set drops repeats.
    if (templs && std::string(templs).rfind("/swf/", 0) == 0) out.insert(templs);
    // Goes down through elements of any name, so templates named by deeply nested objects are
    // found too.
    for (const TiXmlElement* c = e->FirstChildElement(); c; c = c->NextSiblingElement()) collectSwfTemplPaths(c, out);
}

// Checks the import from both ends: the bases chosen for known exports, then the paths that the
// level, ship and crew data ask for.
TEST_F(SwfSampleImportTest, EveryTemplateTheDemoLevelNamesIsMadeFromItsBaseTemplate) {
    // Comes before the first generated() call, which would otherwise cache an empty document for
    // the folder.
    importSwfAssets();

    // Each export with the base template meant for it: by name, by name from
    // a folder the base templates lack ("parts"), and the folder's default.
    std::map<std::string, std::string> bases = {
        {"/swf/ships/hull", "/swfBases/ships/hull"},   {"/swf/ships/gun", "/swfBases/ships/gun"},
        {"/swf/ships/wheel", "/swfBases/ships/wheel"}, {"/swf/ships/parts/barrel", "/swfBases/ships/barrel"},
        {"/swf/crew/man", "/swfBases/crew/man"},       {"/swf/ground/tile", "/swfBases/ground/default"},
        {"/swf/crew/gunner", "/swfBases/crew/gunner"}, {"/swf/ui/panel", "/swfBases/ui/panel"},
        {"/swf/ui/button", "/swfBases/ui/button"},     {"/swf/ui/tab", "/swfBases/ui/tab"},
        {"/swf/ui/checkBox", "/swfBases/ui/checkBox"}, {"/swf/ui/check", "/swfBases/ui/check"},
    };
    // The sample ship's art, each export with the base template of its name.
    for (const char* name : {"woodPlate", "stonePlate", "steelPlate", "core", "gunMount", "balloonPlate", "driveWheel",
                             "balloon", "chair", "shieldPlate"})
        bases[std::string("/swf/ships/") + name] = std::string("/swfBases/ships/") + name;
    // The bases show the rules of choice: "/swf/ships/parts/barrel" falls back to the barrel of
    // "ships", and "/swf/ground/tile", having no base of its name, takes the folder's "default".
    for (const auto& entry : bases) {
        TiXmlElement* templ = generated(entry.first);
        ASSERT_NE(templ, nullptr) << entry.first;
        EXPECT_EQ(std::string(templ->Attribute("templs")), entry.second) << entry.first;
        // The template names its export without the "/swf" prefix: "/swf/ships/gun" holds
        // "/ships/gun", the name findSwfSprite knows.
        const TiXmlElement* sprite = templ->FirstChildElement("swfSource")->FirstChildElement("sprite");
        EXPECT_EQ(std::string(sprite->GetText()), entry.first.substr(4)) << entry.first;
    }
    // Animations and art without a base template get none.
    for (const char* path : {"/swf/ships/wheel_turn", "/swf/ships/parts/barrel_fire", "/swf/crew/man_walk",
                             "/swf/ships/balloonPlate_open", "/swf/crew/gunner_sit", "/swf/ui/button_hover"})
        EXPECT_EQ(generated(path), nullptr) << path;
    EXPECT_FALSE(m_folder.exists("swfTempls/windmill"));

    // The gun nests its barrel by name and its two wheels by number.
    std::vector<std::pair<std::string, std::string>> nested;
    // The gun's template was already asserted to exist in the loop over the bases, so it is used
    // here without a check.
    for (TiXmlElement* e = generated("/swf/ships/gun")->FirstChildElement("go"); e; e = e->NextSiblingElement("go"))
        nested.emplace_back(e->Attribute("name"), e->Attribute("templs"));
    // Compared as a vector, so the order counts: nested objects follow the order of placement, and
    // the numbers of the unnamed ones start at 0.
    EXPECT_EQ(nested, (std::vector<std::pair<std::string, std::string>>{{"barrel", "/swf/ships/parts/barrel"},
                                                                        {"auto00000", "/swf/ships/wheel"},
                                                                        {"auto00001", "/swf/ships/wheel"}}));

    // Every "/swf/..." template the demo level names is there.
    TiXmlDocument level;
    // Read from the source tree, so this checks the level as it is committed.
    ASSERT_TRUE(level.LoadFile((std::string(TARNWING_SOURCE_DIR) + "/data/objects/levels/demo/objects.xml").c_str()));
    std::set<std::string> named;
    collectSwfTemplPaths(level.RootElement(), named);
    // Guards the loop below, which would pass without checking anything if no path were collected.
    EXPECT_GE(named.size(), 5u);
    for (const std::string& path : named) EXPECT_NE(generated(path), nullptr) << path;

    // ... and so is every one that the ship's and the crew's templates derive from.
    std::set<std::string> parents;
    // The folders whose own templates derive from generated ones; each holds an objects.xml.
    for (const char* file : {"ship", "templs/crew", "templs/ship/pieces/base/gunMount"}) {
        TiXmlDocument doc;
        ASSERT_TRUE(
            doc.LoadFile((std::string(TARNWING_SOURCE_DIR) + "/data/objects/" + file + "/objects.xml").c_str()));
        // Parents are taken from the top-level templates alone, unlike the whole-tree walk used
        // for the level.
        for (const TiXmlElement* e = doc.RootElement()->FirstChildElement("go"); e; e = e->NextSiblingElement("go")) {
            const char* templs = e->Attribute("templs");
            if (!templs) continue;
            // Here the attribute may list several parents separated by blanks, so it is split and
            // the "/swf/" names are picked out wherever they stand.
            std::istringstream names(templs);
            for (std::string name; names >> name;)
                if (name.rfind("/swf/", 0) == 0) parents.insert(name);
        }
    }
    // An exact count of distinct parents: adding or dropping a generated parent in these three
    // files means changing this number.
    EXPECT_EQ(parents.size(), 11u);
    for (const std::string& path : parents) EXPECT_NE(generated(path), nullptr) << path;
}

// The options menu's panel nests each tab and row the menu looks for by
// name, the check boxes nest their mark's place and label, the buttons and
// tabs their caption, and the credits' backdrop is there for the credits
// template.
TEST_F(SwfSampleImportTest, TheOptionsMenuNestsItsRowsAndTheirLabels) {
    importSwfAssets();
    // Lists the direct children as name and template. A missing template gives an empty list, so
    // the comparison fails with a readable message instead of following a null pointer.
    auto nestedOf = [this](const std::string& path) {
        std::vector<std::pair<std::string, std::string>> nested;
        TiXmlElement* templ = generated(path);
        if (!templ) return nested;
        for (TiXmlElement* e = templ->FirstChildElement("go"); e; e = e->NextSiblingElement("go"))
            nested.emplace_back(e->Attribute("name"), e->Attribute("templs"));
        return nested;
    };
    using Nested = std::vector<std::pair<std::string, std::string>>;
    const std::string box = "/swf/ui/options/checkBox", button = "/swf/ui/options/button", tab = "/swf/ui/options/tab";
    // The children are compared in order, so moving a row in the art shows up here as well as
    // renaming one.
    EXPECT_EQ(nestedOf("/swf/ui/options/options"), (Nested{{"tabSettings", tab},
                                                           {"tabGame", tab},
                                                           {"checkBoxMuteSound", box},
                                                           {"checkBoxMuteMusic", box},
                                                           {"checkBoxFullscreen", box},
                                                           {"buttonCredits", button},
                                                           {"buttonQuit", button},
                                                           {"buttonExitLevel", button},
                                                           {"buttonClose", "/swf/ui/options/closeButton"}}));
    // A check box has a label template of its own, while the buttons and tabs below share
    // "caption".
    EXPECT_EQ(nestedOf(box), (Nested{{"attachCheck", "/swf/ui/options/marker"}, {"label", "/swf/ui/options/label"}}));
    EXPECT_EQ(nestedOf(button), (Nested{{"label", "/swf/ui/options/caption"}}));
    EXPECT_EQ(nestedOf(tab), (Nested{{"label", "/swf/ui/options/caption"}}));
    for (const char* name :
         {"options", "tab", "checkBox", "button", "closeButton", "label", "caption", "creditsPanel"}) {
        // In this folder each export listed has a base of the same name, so the expected base is
        // built from that name.
        TiXmlElement* templ = generated(std::string("/swf/ui/options/") + name);
        ASSERT_NE(templ, nullptr) << name;
        EXPECT_EQ(std::string(templ->Attribute("templs")), std::string("/swfBases/ui/options/") + name);
    }
    TiXmlDocument credits;
    ASSERT_TRUE(
        credits.LoadFile((std::string(TARNWING_SOURCE_DIR) + "/data/objects/templs/ui/credits/objects.xml").c_str()));
    std::set<std::string> named;
    collectSwfTemplPaths(credits.RootElement(), named);
    // The whole set is compared, so the credits template may name this one piece of generated art
    // and no other.
    EXPECT_EQ(named, std::set<std::string>{"/swf/ui/options/creditsPanel"});
}

// The level select's art: every template its level names, and every one the
// menu makes by path, is made from the base template meant for it, and nests
// the children the menu looks up by name.
TEST_F(SwfSampleImportTest, TheLevelSelectFindsEveryTemplateItMakesWithTheChildrenItLooksUp) {
    // Fills the scratch templates that both halves of the test read: the paths the level names,
    // and the table of paths the menu makes.
    importSwfAssets();
    TiXmlDocument level;
    ASSERT_TRUE(level.LoadFile(
        (std::string(TARNWING_SOURCE_DIR) + "/data/objects/levels/levelSelectMenu/objects.xml").c_str()));
    std::set<std::string> named;
    collectSwfTemplPaths(level.RootElement(), named);
    // A lower bound, so the level may gain art freely, yet an empty or badly read file cannot pass
    // unnoticed.
    EXPECT_GE(named.size(), 10u);
    for (const std::string& path : named) EXPECT_NE(generated(path), nullptr) << path;

    const std::string ls = "/swf/ui/levelSelect/";
    // One generated template: its path, the base it must derive from, and its children's names. An
    // empty list means that it may have no children.
    struct Expected {
        std::string path;
        std::string base;
        std::vector<std::string> children;  // nested, in order
    };
    // Grows to 33 rows: six written out here, eight for the worlds, eight for the medals and
    // eleven for the glyphs.
    std::vector<Expected> table = {
        {ls + "theBigWheel/levelTile",
         "/swfBases/ui/levelSelect/levelTile",
         {"worldImgAttach", "attachMedal", "labelIndex"}},
        {ls + "theBigWheel/levelTileLocked", "/swfBases/ui/levelSelect/default", {}},
        {ls + "paperscroll/paper",
         "/swfBases/ui/levelSelect/paper",
         {"attachIndex", "labelName", "attachNext", "attachLevelArt", "levelArtMask"}},
        {ls + "starGateInfoBox", "/swfBases/ui/levelSelect/starGateInfoBox", {"labelHint", "label"}},
        {ls + "lenseShutter", "/swfBases/ui/levelSelect/default", {}},
        {"/swf/ui/buttonCheat", "/swfBases/ui/buttonCheat", {"label"}},
    };
    // Each world appears in two folders, and both pictures take the same base, picked by the last
    // part of the path: "lvlbugWorldImgs/ice" and "paperscroll/levelArt/ice" both derive from
    // "levelSelect/ice".
    for (const char* world : {"jungle", "village", "ice", "lab"}) {
        table.push_back({ls + "lvlbugWorldImgs/" + world, std::string("/swfBases/ui/levelSelect/") + world, {}});
        table.push_back({ls + "paperscroll/levelArt/" + world, std::string("/swfBases/ui/levelSelect/") + world, {}});
    }
    // The medals have no base of their own name, so both sets take the folder's default.
    for (const char* medal : {"none", "bronze", "silver", "gold"}) {
        table.push_back({ls + "theBigWheel/theLevelBubbles/medal/" + medal, "/swfBases/ui/levelSelect/default", {}});
        table.push_back({ls + "theBigWheel/theLenseHousing/medals/" + medal, "/swfBases/ui/levelSelect/default", {}});
    }
    // The ten digits and the dash each nest "attachNext" and have a base of their own, such as
    // "large0".
    for (const char* glyph : {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "dash"})
        table.push_back(
            {ls + "thenumbers/large" + glyph, std::string("/swfBases/ui/levelSelect/large") + glyph, {"attachNext"}});
    for (const Expected& e : table) {
        SCOPED_TRACE(e.path);
        TiXmlElement* templ = generated(e.path);
        // Stops the whole test at the first missing template, because the lines below read from
        // it; the trace names the path.
        ASSERT_NE(templ, nullptr);
        EXPECT_EQ(std::string(templ->Attribute("templs")), e.base);
        // The names alone are gathered, in order; which template each child uses is not compared
        // here.
        std::vector<std::string> children;
        for (TiXmlElement* c = templ->FirstChildElement("go"); c; c = c->NextSiblingElement("go"))
            children.push_back(c->Attribute("name"));
        EXPECT_EQ(children, e.children);
    }
}

// The dialogue's talking box nests the label, the markers its text wraps
// between and the spots the heads stand at, by the names the dialogue looks
// for; the heads and the unlock messages' backdrop take their base templates.
TEST_F(SwfSampleImportTest, TheTalkingBoxNestsItsLabelAndHeadSpots) {
    importSwfAssets();
    std::vector<std::pair<std::string, std::string>> nested;
    TiXmlElement* box = generated("/swf/ui/heads/talkingBox");
    // Asserted before the loop, which reads the children straight from this element.
    ASSERT_NE(box, nullptr);
    for (TiXmlElement* e = box->FirstChildElement("go"); e; e = e->NextSiblingElement("go"))
        nested.emplace_back(e->Attribute("name"), e->Attribute("templs"));
    const std::string marker = "/swf/ui/heads/marker";
    // Four of the five children are the same empty-looking kind by template, "marker", and differ
    // just in name and position, so the names are what the dialogue depends on.
    EXPECT_EQ(nested, (std::vector<std::pair<std::string, std::string>>{{"attachTextMin", marker},
                                                                        {"attachTextMax", marker},
                                                                        {"label", "/swf/ui/heads/label"},
                                                                        {"attachHeadLeft", marker},
                                                                        {"attachHeadRight", marker}}));
    // Goes beyond the box to the templates it nests and to the heads, each expected to have a base
    // of its own name.
    for (const char* name : {"talkingBox", "label", "marker", "skipper", "gunner", "noticeBox"}) {
        TiXmlElement* templ = generated(std::string("/swf/ui/heads/") + name);
        ASSERT_NE(templ, nullptr) << name;
        EXPECT_EQ(std::string(templ->Attribute("templs")), std::string("/swfBases/ui/heads/") + name);
    }
    TiXmlDocument hud;
    ASSERT_TRUE(
        hud.LoadFile((std::string(TARNWING_SOURCE_DIR) + "/data/objects/templs/ui/builderHud/objects.xml").c_str()));
    std::set<std::string> named;
    collectSwfTemplPaths(hud.RootElement(), named);
    // Asks for membership and not for the whole set, so the HUD's template may name other
    // generated art too.
    EXPECT_EQ(named.count("/swf/ui/heads/noticeBox"), 1u);
}

// The battle's end menus nest every part the level logic and the victory
// menu look up, by those names, each with the base template meant for it;
// the menus' templates are made from them.
TEST_F(SwfSampleImportTest, TheBattleEndMenusNestThePartsTheGameLooksUp) {
    importSwfAssets();
    const std::string be = "/swf/ui/battleEnd/";
    // Lists the two menus, the groups they nest, and then the leaves. An empty child list is
    // checked as well, so a leaf that gains a nested object fails.
    const struct {
        std::string path;
        std::vector<std::pair<std::string, std::string>> children;  // name, template, in order
    } table[] = {
        {be + "victory",
         {{"subMedals", be + "subMedals"},
          {"finalMedal", be + "finalMedal"},
          {"background", be + "background"},
          {"buttonGo", be + "buttonGo"}}},
        {be + "subMedals",
         {{"labelMaterial", be + "label"},
          {"medalMaterial", be + "medal"},
          {"labelGun", be + "label"},
          {"medalGun", be + "medal"}}},
        {be + "finalMedal",
         {{"title", be + "victoryTitle"}, {"medal", be + "bigMedal"}, {"newLabel", be + "newLabel"}}},
        {be + "fail",
         {{"title", be + "failTitle"}, {"buttonRetry", be + "buttonRetry"}, {"buttonQuit", be + "buttonQuit"}}},
        {be + "buttonGo", {{"label", be + "goCaption"}}},
        {be + "buttonRetry", {{"label", be + "retryCaption"}}},
        {be + "buttonQuit", {{"label", be + "quitCaption"}}},
        {be + "medal", {}},
        {be + "bigMedal", {}},
        {be + "newLabel", {}},
        {be + "background", {}},
        {be + "label", {}},
        {be + "victoryTitle", {}},
        {be + "failTitle", {}},
        {be + "goCaption", {}},
        {be + "retryCaption", {}},
        {be + "quitCaption", {}},
    };
    for (const auto& e : table) {
        SCOPED_TRACE(e.path);
        TiXmlElement* templ = generated(e.path);
        ASSERT_NE(templ, nullptr);
        // The base is found by swapping the prefix: the part after "/swf/ui/battleEnd/", such as
        // "victory", is put behind "/swfBases/ui/battleEnd/". No entry here falls back to a
        // default.
        EXPECT_EQ(std::string(templ->Attribute("templs")), "/swfBases/ui/battleEnd/" + e.path.substr(be.size()));
        std::vector<std::pair<std::string, std::string>> children;
        for (TiXmlElement* c = templ->FirstChildElement("go"); c; c = c->NextSiblingElement("go"))
            children.emplace_back(c->Attribute("name"), c->Attribute("templs"));
        // Name and template are compared together and in order, so "medalGun" pointing at the big
        // medal would fail though its name is right.
        EXPECT_EQ(children, e.children);
    }
    // The last link: the menu files the game opens must each name exactly the generated template
    // of their own name, "victory" or "fail".
    for (const char* menu : {"victory", "fail"}) {
        TiXmlDocument doc;
        ASSERT_TRUE(doc.LoadFile(
            (std::string(TARNWING_SOURCE_DIR) + "/data/objects/templs/pauseMenus/" + menu + "/objects.xml").c_str()));
        std::set<std::string> named;
        collectSwfTemplPaths(doc.RootElement(), named);
        EXPECT_EQ(named, std::set<std::string>{be + menu}) << menu;
    }
}

}  // namespace
