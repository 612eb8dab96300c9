// The game's sample SWF art, as the game reads it: the committed movies are
// what tools/swfwriter makes, every export that the base templates and the
// demo level rely on is found by name with its animations, every shape
// tessellates, and the animations play through the source at 60 frames per
// second.

#include "LogCapture.h"
#include "SampleMovies.h"
#include "fs/FileSystem.h"
#include "fs/MountImplFopen.h"
#include "render/AnimPlayParams.h"
#include "swf/CoSwfSource.h"
#include "swf/Swf.h"
#include "swf/SwfShape.h"
#include "swf/SwfSprite.h"
#include "swf/SwfTessellator.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>

namespace {

std::string readSourceFile(const std::string& relative) {
    std::ifstream in(std::string(TARNWING_SOURCE_DIR) + "/" + relative, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class SwfSampleArtTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetSwfRegistriesForTests();
        fs::resetForTests();
        fs::mount("/assets", new fs::MountImplFopen(std::string(TARNWING_SOURCE_DIR) + "/data/assets"));
    }
    void TearDown() override {
        resetSwfRegistriesForTests();
        fs::resetForTests();
    }
};

// A movie remade from the tool and not committed (or committed and not
// remade) shows up here, not as art that quietly differs from its code.
TEST_F(SwfSampleArtTest, TheCommittedMoviesAreWhatTheToolMakes) {
    const auto movies = sampleart::sampleMovies();
    ASSERT_EQ(movies.size(), 4u);
    for (const auto& movie : movies) {
        const std::string committed = readSourceFile(movie.first);
        ASSERT_FALSE(committed.empty()) << movie.first;
        EXPECT_TRUE(committed == movie.second) << movie.first << " differs from make_sample_swf's output";
    }
    // The tool makes the same bytes every time.
    EXPECT_EQ(sampleart::sampleMovies(), movies);
}

TEST_F(SwfSampleArtTest, EveryMovieReadsWholeWithTheExportsTheTemplatesNameAndEveryShapeTessellates) {
    struct Expected {
        const char* movie;
        const char* sprite;
        std::map<std::string, size_t> animFrames;  ///< animation name to frame count
    };
    const Expected table[] = {
        {"/swf/windmill.swf", "/windmill", {{"spin", 24}}},
        {"/swf/ships.swf", "/ships/hull", {}},
        {"/swf/ships.swf", "/ships/gun", {}},
        {"/swf/ships.swf", "/ships/parts/barrel", {{"recoil", 12}, {"rest", 90}}},
        {"/swf/ships.swf", "/ships/wheel", {{"turn", 12}}},
        {"/swf/crew.swf", "/crew/man", {{"walk", 24}}},
        {"/swf/ground.swf", "/ground/tile", {}},
    };
    LogCapture log("swfLoad");
    std::map<std::string, StrongPtr<Swf>> movies;
    for (const Expected& e : table) {
        if (!movies.count(e.movie)) movies[e.movie] = Swf::get(e.movie);
        SwfSprite* sprite = findSwfSprite(e.sprite);
        ASSERT_NE(sprite, nullptr) << e.sprite;
        EXPECT_EQ(sprite->swf, movies[e.movie].get()) << e.sprite;
        EXPECT_EQ(sprite->frames.size(), 1u) << e.sprite;
        ASSERT_EQ(sprite->anims.size(), e.animFrames.size()) << e.sprite;
        for (const auto& anim : e.animFrames) {
            ASSERT_EQ(sprite->anims.count(anim.first), 1u) << e.sprite << " " << anim.first;
            EXPECT_EQ(sprite->anims[anim.first]->frames.size(), anim.second) << e.sprite << " " << anim.first;
        }
    }
    EXPECT_EQ(movies.size(), 4u);
    for (const auto& entry : movies) {
        Swf* swf = entry.second.get();
        EXPECT_FALSE(swf->exports.empty()) << entry.first;
        for (const StrongPtr<SwfChar>& c : swf->characters) {
            if (!c || c->kind != SwfChar::kShape) continue;
            auto* shape = static_cast<SwfShape*>(c.get());
            tessellateSwfShape(swf, shape);
            EXPECT_FALSE(shape->failed) << entry.first << " shape " << shape->id;
            ASSERT_FALSE(shape->triangles.empty()) << entry.first << " shape " << shape->id;
            for (const std::vector<unsigned>& t : shape->triangles)
                EXPECT_FALSE(t.empty()) << entry.first << " shape " << shape->id;
        }
    }
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();
}

// The gun's first frame is where its nested objects come from: the barrel by
// its instance name, the two wheels unnamed, and the sighting mark, whose
// name starts with "_", gone.
TEST_F(SwfSampleArtTest, TheGunPlacesItsBarrelAndTwoWheelsAndDropsItsSightingMark) {
    Swf::get("/swf/ships.swf");
    SwfSprite* gun = findSwfSprite("/ships/gun");
    ASSERT_NE(gun, nullptr);
    SwfSprite* barrel = findSwfSprite("/ships/parts/barrel");
    SwfSprite* wheel = findSwfSprite("/ships/wheel");
    ASSERT_TRUE(barrel && wheel);
    std::vector<std::pair<std::string, SwfChar*>> placed;
    for (const SwfFrameAction& a : gun->frames[0])
        if (a.hasCharacter) placed.emplace_back(a.instanceName, gun->swf->character(a.characterId));
    ASSERT_EQ(placed.size(), 4u);
    EXPECT_EQ(placed[0], std::make_pair(std::string("barrel"), static_cast<SwfChar*>(barrel)));
    EXPECT_EQ(placed[1].second->kind, SwfChar::kShape);
    EXPECT_EQ(placed[2], std::make_pair(std::string(), static_cast<SwfChar*>(wheel)));
    EXPECT_EQ(placed[3], std::make_pair(std::string(), static_cast<SwfChar*>(wheel)));
}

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
        source.setSprite(sprite);
        AnimPlayRequest request(row.anim);
        source.playAnim(request.params());
        for (int k = 0; k < row.updates; ++k) source.update(1.0f / 60.0f);
        EXPECT_EQ(source.frameIndex(), row.frame) << row.sprite;
    }
}

}  // namespace
