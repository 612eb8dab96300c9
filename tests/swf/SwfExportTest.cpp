// Exports: sprite names and short names, animations linked by "owner_anim"
// names across files, hidden instances, and reading a file through the
// registry by its path under "/assets".

#include "SwfTestSupport.h"
#include "core/EngError.h"
#include "fs/FsTestSupport.h"
#include "fs/MountImplFopen.h"
#include "object/ErrorCapture.h"
#include "platform/MessageBox.h"

#include <gmock/gmock.h>

#include <cstdlib>

namespace {

class SwfExportTest : public SwfTest {
protected:
    // Sprites 10, 11 and 12 (each showing shape 1), exported under the names given.
    static std::string exporting(const std::vector<std::pair<int, std::string>>& names) {
        swfw::TagStream tags;
        tags.defineShape(1, square(1));
        for (int id : {10, 11, 12}) tags.defineSprite(id, 1, timeline({{place(1, 1)}}));
        tags.exportAssets(names);
        return movie(tags);
    }
};

TEST_F(SwfExportTest, ExportedSpritesAreRegisteredUnderTheirFullNames) {
    StrongPtr<Swf> swf = read(exporting({{10, "hull"}, {11, "/ships/hull"}, {1, "square"}}));
    struct Case {
        const char* fullName;
        int id;
        const char* shortName;
    };
    for (const Case& c : {Case{"/hull", 10, "hull"}, Case{"/ships/hull", 11, "hull"}}) {
        SwfSprite* s = findSwfSprite(c.fullName);
        ASSERT_EQ(s, sprite(*swf, c.id)) << c.fullName;
        EXPECT_EQ(s->name, c.fullName);
        EXPECT_EQ(s->shortName, c.shortName);
    }
    EXPECT_EQ(findSwfSprite("/square"), nullptr) << "a shape export registers nothing";
    EXPECT_EQ(swf->exports.at("square"), 1);
    EXPECT_EQ(sprite(*swf, 12)->name, "");
}

TEST_F(SwfExportTest, AnOwnerUnderscoreNameMakesTheSpriteAnAnimationOfItsOwner) {
    ErrorCapture errors;
    StrongPtr<Swf> ship = read(exporting({{10, "ship"}, {11, "ship_fire_big"}, {12, "ghost_walk"}}), "/ship.swf");
    SwfSprite* owner = sprite(*ship, 10);
    ASSERT_EQ(owner->anims.size(), 1u);
    EXPECT_EQ(owner->anims.at("fire_big").get(), sprite(*ship, 11));
    ASSERT_EQ(errors.errors().size(), 1u);
    EXPECT_EQ(errors.errors()[0], "swfLoad owner /ghost does not exist for anim walk in /ship.swf");

    // The owner may come from a file read earlier.
    StrongPtr<Swf> more = read(exporting({{10, "ship_sink"}}), "/more.swf");
    EXPECT_EQ(owner->anims.at("sink").get(), sprite(*more, 10));
}

TEST_F(SwfExportTest, TheFileReadLastWinsAName) {
    StrongPtr<Swf> first = read(exporting({{10, "crate"}}), "/a.swf");
    StrongPtr<Swf> second = read(exporting({{11, "crate"}}), "/b.swf");
    EXPECT_EQ(findSwfSprite("/crate"), sprite(*second, 11));
    second = nullptr;
    EXPECT_EQ(findSwfSprite("/crate"), nullptr) << "a movie that goes takes its names along";
}

// Look-ups of a name are answered again from what was found before only
// while no movie has come or gone: each answer is the registry's as it is.
TEST_F(SwfExportTest, ALookUpAnswersFromTheRegistryAsItIsNow) {
    EXPECT_EQ(findSwfSprite("/crate"), nullptr) << "asked before any movie names it";
    StrongPtr<Swf> movie = read(exporting({{10, "crate"}}), "/a.swf");
    EXPECT_EQ(findSwfSprite("/crate"), sprite(*movie, 10)) << "a movie read since names it";
    EXPECT_EQ(findSwfSprite("/crate"), sprite(*movie, 10));
    resetSwfRegistriesForTests();
    EXPECT_EQ(findSwfSprite("/crate"), nullptr) << "the registries were emptied, the movie still held";
}

TEST_F(SwfExportTest, InstancesNamedWithAnUnderscoreAreDroppedFromExportedSprites) {
    swfw::TagStream tags;
    tags.defineShape(1, square(1));
    swfw::Place hidden = place(1, 1);
    hidden.name = "_hidden";
    swfw::Place shown = place(2, 1);
    shown.name = "shown";
    tags.defineSprite(10, 1, timeline({{hidden, shown}}));
    tags.defineSprite(11, 1, timeline({{hidden, shown}}));
    tags.exportAssets({{10, "marked"}});
    StrongPtr<Swf> swf = read(movie(tags));
    ASSERT_EQ(sprite(*swf, 10)->frames[0].size(), 1u);
    EXPECT_EQ(sprite(*swf, 10)->frames[0][0].instanceName, "shown");
    EXPECT_EQ(sprite(*swf, 11)->frames[0].size(), 2u) << "not exported: kept";
}

TEST_F(SwfExportTest, GetReadsTheFileUnderAssetsOnceAndAMissingFileGivesAnEmptyMovie) {
    ScratchFolder folder;
    folder.write("art/crates.swf", exporting({{10, "crate"}}));
    fs::resetForTests();
    fs::mount("/assets", new fs::MountImplFopen(folder.path()));

    StrongPtr<Swf> swf = Swf::get("/art/crates.swf");
    EXPECT_EQ(swf->name, "/art/crates.swf");
    EXPECT_NE(findSwfSprite("/crate"), nullptr);
    EXPECT_EQ(Swf::get("/art/crates.swf"), swf);

    StrongPtr<Swf> missing = Swf::get("/art/none.swf");
    EXPECT_TRUE(missing->characters.empty());
    EXPECT_TRUE(m_log.saw("/art/none.swf: the file cannot be opened"));
    fs::resetForTests();
}

// The registries made in the order the game makes them: by the first movie read.
class SwfExitTest : public SwfExportTest {
protected:
    void SetUp() override {}
    void TearDown() override {}
};

TEST_F(SwfExitTest, ACancelledFatalErrorWithMoviesReadEndsTheRunCleanly) {
    // In a process of its own, whose exit runs the static teardown.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            {
                ScratchFolder folder;
                folder.write("art/crates.swf", exporting({{10, "crate"}, {11, "barrel"}}));
                fs::mount("/assets", new fs::MountImplFopen(folder.path()));
                Swf::get("/art/crates.swf");
            }
            setBoxAnswerForTest(BoxAnswer::Cancel);
            engError("fatal");
        },
        ::testing::ExitedWithCode(EXIT_FAILURE), ::testing::Not(::testing::HasSubstr("AddressSanitizer")));
}

}  // namespace
