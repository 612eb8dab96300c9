// Compiled sprite files: what the loader makes of good files — masks,
// rectangles, animations, packs, the read-once cache — and that every kind of
// damaged file gives a null sprite (or leaves its animation out) with one
// error line naming the file.

#include "SpriteTestSupport.h"

#include "render/SpriteFileReader.h"

#include <cstring>
#include <functional>

namespace {

using spritefile::Anim;
using spritefile::File;
using spritefile::Image;

// The mask holds one bit per pixel, row by row, lowest bit first: pixel (x, y) of this 3 x 2 image
// is bit y * 3 + x. 0b00001110 sets bits 1, 2 and 3, which are (1, 0), (2, 0) and (0, 1), the
// three ones in the expected table.
TEST_F(SpriteFileTest, HitMaskBitsAndAlphaAt) {
    File file;
    file.base = record(maskImage(), "/mask.png");
    install("/t/mask.png", file);
    Sprite* s = Sprite::find("/t/mask.png");
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->m_texture->m_hitMask.size(), 1u);
    EXPECT_EQ(s->m_texture->m_hitMask[0], 0b00001110);
    const float expected[2][3] = {{0, 1, 1}, {1, 0, 0}};
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) EXPECT_EQ(s->m_texture->alphaAt(x, y), expected[y][x]) << x << "," << y;
    }
    // Outside the image nothing is opaque (and nothing past the mask is read).
    EXPECT_EQ(s->m_texture->alphaAt(3, 0), 0);
    // Column 3 does not exist, but its plain index, 0 * 3 + 3, is bit 3, which is set for (0, 1).
    // The check above therefore passes only if x is tested against the width before the bit is
    // looked up.
    EXPECT_EQ(s->m_texture->alphaAt(0, 2), 0);
    EXPECT_EQ(s->m_texture->alphaAt(-1, 0), 0);
}

// A sprite file past 4 GiB is refused whole: a size cut to 32 bits would read
// only its first bytes (here a whole good file) and take them for the file.
TEST_F(SpriteFileTest, AFilePast4GiBIsRefusedNotReadInPart) {
    File file;
    file.base = record(maskImage(), "/huge.png");
    install("/t/huge.png", file);
    // The shift is done in 64 bits because 1 << 32 does not fit an int.
    m_scratch.growSparse("t/huge.png", int64_t(1) << 32);
    EXPECT_EQ(Sprite::find("/t/huge.png"), nullptr);
    ASSERT_EQ(errors().size(), 1u);
    // 2^32 is 4294967296. Only its leading digits are compared, so the last three may differ with
    // the exact file size.
    EXPECT_NE(errors()[0].find("assets/t/huge.png: 4294967"), std::string::npos) << errors()[0];
}

// With a texture of its own the sprite's rectangle starts at (0, 0), so the registration point
// comes through as stored. The pack test below shows the same point being shifted.
TEST_F(SpriteFileTest, OwnTextureGivesTheWholeRectangleAndRegistrationPoint) {
    File file;
    file.base = record(Image::filled(64, 32, 255, 255, 255, 255), "/wide.png", 32, 16);
    install("/t/wide.png", file);
    Sprite* s = Sprite::find("/t/wide.png");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->m_name, "/t/wide.png");
    EXPECT_EQ(s->m_texture->m_width, 64);
    EXPECT_EQ(s->m_texture->m_height, 32);
    // Copied into a vector so that the four values are compared, not the array's address. The
    // order is left, top, right, bottom.
    EXPECT_EQ(std::vector<float>(s->m_rect, s->m_rect + 4), (std::vector<float>{0, 0, 64, 32}));
    EXPECT_EQ(s->m_reg, Vec2(32, 16));
    // The animation table exists even though this file has no animations, and it points back to
    // the sprite that owns the path. The sub-sprite table, in contrast, is null for a file without
    // one.
    ASSERT_NE(s->m_anims, nullptr);
    EXPECT_EQ(s->m_anims->m_baseSprite, s);
    EXPECT_EQ(s->m_subSprites, nullptr);
}

// Frame times are cumulative end times, not durations. {0.1, 0.2, 0.5} means frames lasting 0.1,
// 0.1 and 0.3; played backwards they last 0.3, 0.1 and 0.1, so they end at 0.3, 0.4 and 0.5. The
// last entry is the total length either way, and an empty list stays empty.
TEST(SpriteAnimTest, ReversedFrameTimesAreTheBackwardEndTimes) {
    struct Case {
        std::vector<float> times, reversed;
    } cases[] = {
        {{0.1f, 0.2f, 0.5f}, {0.3f, 0.4f, 0.5f}},
        {{0.04f}, {0.04f}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        SpriteAnim anim;
        anim.m_frameTimes = c.times;
        anim.buildReversed();
        ASSERT_EQ(anim.m_frameTimesReversed.size(), c.reversed.size());
        // Compared with a float tolerance, since the reversed times may carry rounding from
        // arithmetic on the stored ones.
        for (size_t i = 0; i < c.reversed.size(); ++i) EXPECT_FLOAT_EQ(anim.m_frameTimesReversed[i], c.reversed[i]);
    }
}

TEST_F(SpriteFileTest, FrameOrderRepeatsSharedFramesAndReversesThem) {
    // Three stored frames, of which the order plays two.
    File file = animatedFile("walk", 3, {0.1f, 0.2f, 0.3f, 0.5f}, {0, 1, 1, 0});
    file.anims[0].loopDuration = 2.5f;
    file.anims[0].maintainLast = true;
    file.anims[0].loop = false;
    // An event and its entry in eventTimes are stored separately: the 3 comes back as m_time and
    // the 0.12 as the matching element of m_eventTimes.
    file.anims[0].events = {{3, "step"}};
    file.anims[0].eventTimes = {0.12f};
    install("/t/walk.png", file);
    Sprite* base = Sprite::find("/t/walk.png");
    ASSERT_NE(base, nullptr);
    ASSERT_EQ(base->m_anims->m_anims.count("walk"), 1u);
    const SpriteAnim& walk = *base->m_anims->m_anims.at("walk");
    ASSERT_EQ(walk.m_frames.size(), 4u);
    // These compare identity, not content: the order 0, 1, 1, 0 must give the same sprite object
    // wherever a frame repeats, not a copy for each time it is played.
    EXPECT_EQ(walk.m_frames[0], walk.m_frames[3]);
    EXPECT_EQ(walk.m_frames[1], walk.m_frames[2]);
    EXPECT_NE(walk.m_frames[0], walk.m_frames[1]);
    EXPECT_EQ(walk.m_framesReversed.front(), walk.m_frames.back());
    // The last frame runs from 0.3 to 0.5, so played backwards it comes first and ends at 0.2. The
    // final reversed time is the total, 0.5.
    EXPECT_FLOAT_EQ(walk.m_frameTimesReversed[0], 0.2f);
    EXPECT_FLOAT_EQ(walk.m_frameTimesReversed[3], 0.5f);
    for (const auto& frame : walk.m_frames) {
        EXPECT_EQ(frame->m_anims, base->m_anims);  // every sprite of the file shares the table
        EXPECT_TRUE(frame->m_name.empty());
    }
    EXPECT_FALSE(walk.m_loop);
    EXPECT_TRUE(walk.m_maintainLast);
    EXPECT_FLOAT_EQ(walk.m_loopDuration, 2.5f);
    ASSERT_EQ(walk.m_events.size(), 1u);
    EXPECT_EQ(walk.m_events[0]->m_name, "step");
    EXPECT_EQ(walk.m_events[0]->m_time, 3);
    EXPECT_EQ(walk.m_eventTimes, std::vector<float>{0.12f});
    // Stored frame 2 is never named by the order, and that is not an error.
    EXPECT_TRUE(errors().empty());
}

// A record that names the pack "ships" takes its pixels from /spritePack/ships/pack.png. The
// rectangle is found there by the record's image name, /ship/hull.png, not by the path the sprite
// was asked for, /t/hull.png.
TEST_F(SpriteFileTest, PackSpritesShareThePackTextureAtTheirSubRectangle) {
    File pack;
    pack.hasSubSprites = true;
    pack.subSprites = {{"/ship/hull.png", 4, 8, 20, 16}, {"/ship/gun.png", 24, 4, 30, 12}};
    pack.base = record(Image::filled(32, 32, 255, 0, 255, 255), "/spritePack/ships/pack.png");
    install("/spritePack/ships/pack.png", pack);
    File hull;
    hull.base = record(Image(16, 8), "/ship/hull.png", 8, 4);
    hull.base.pack = "ships";
    install("/t/hull.png", hull);

    // The hull is asked for before the pack, so resolving it has to bring the pack in. The later
    // lookup of the pack must then give the same texture object.
    Sprite* s = Sprite::find("/t/hull.png");
    ASSERT_NE(s, nullptr);
    Sprite* packSprite = Sprite::find("/spritePack/ships/pack.png");
    ASSERT_NE(packSprite, nullptr);
    EXPECT_EQ(s->m_texture, packSprite->m_texture);
    EXPECT_EQ(std::vector<float>(s->m_rect, s->m_rect + 4), (std::vector<float>{4, 8, 20, 16}));
    // The stored point (8, 4) is relative to the hull image; adding the sub-rectangle's corner (4,
    // 8) gives (12, 12) in the pack texture.
    EXPECT_EQ(s->m_reg, Vec2(12, 12));
    ASSERT_NE(packSprite->m_subSprites, nullptr);
    EXPECT_EQ(packSprite->m_subSprites->m_subSprites.size(), 2u);
}

TEST_F(SpriteFileTest, APathIsReadOnceAndAMissingOneIsNotTriedAgain) {
    File file;
    file.base = record(maskImage(), "/once.png");
    install("/t/once.png", file);
    Sprite* first = Sprite::find("/t/once.png");
    ASSERT_NE(first, nullptr);
    // With the file gone, only the cache can supply the sprite, and it must be the same object.
    std::remove(m_scratch.at("t/once.png").c_str());
    EXPECT_EQ(Sprite::find("/t/once.png"), first);

    EXPECT_EQ(Sprite::find("/t/later.png"), nullptr);
    EXPECT_EQ(errors().size(), 1u);
    // Installing a file does not reset the cache, so the null result for this path stands. A test
    // that reuses a path has to call clearCacheForTests first, as the loops below do.
    install("/t/later.png", file);
    EXPECT_EQ(Sprite::find("/t/later.png"), nullptr);
    EXPECT_EQ(errors().size(), 1u);  // remembered, not reported again
}

// Every prefix of a good file is a truncated file.
TEST_F(SpriteFileTest, EveryTruncationGivesANullSpriteAndOneLine) {
    // Sub-sprites, a frame order and an event are all filled in so that cuts can fall inside the
    // optional sections too.
    File file = animatedFile("walk", 2, {0.1f, 0.2f, 0.3f}, {0, 1, 0});
    file.hasSubSprites = true;
    file.subSprites = {{"/x.png", 0, 0, 2, 2}};
    file.anims[0].events = {{1, "step"}};
    file.anims[0].eventTimes = {0.04f};
    const std::vector<uint8_t> bytes = spritefile::encode(file);
    // Every length below 64 is tried, then every seventh, which keeps the run short. The full
    // length is excluded because that file is good.
    for (size_t n = 0; n < bytes.size(); n += (n < 64 ? 1 : 7)) {
        SCOPED_TRACE(n);
        // The same path is used each time round, and a remembered null would otherwise answer
        // without reading the new bytes.
        Sprite::clearCacheForTests();
        // A fresh capture for each cut, so the count of one line below belongs to this cut alone.
        LogCapture log("error");
        install("/t/cut.png", std::vector<uint8_t>(bytes.begin(), bytes.begin() + long(n)));
        EXPECT_EQ(Sprite::find("/t/cut.png"), nullptr);
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_NE(log.lines()[0].find("assets/t/cut.png"), std::string::npos) << log.lines()[0];
    }
}

// Builders of damaged files: the start of a good file, then the bad value.
std::vector<uint8_t> headerThen(const std::function<void(SpriteByteWriter&)>& rest) {
    SpriteByteWriter w;
    w.i32(0);  // no sub-sprites
    // The callback appends to the same writer, so what it writes first is read as the start of the
    // base record.
    rest(w);
    return w.data;
}

// The numbers that open a record: size, registration point (0, 0), scale 1, compression.
void recordNumbers(SpriteByteWriter& w, int width, int height, int compression = 0) {
    w.i32(width);
    w.i32(height);
    w.f32(0);
    w.f32(0);
    w.f32(1);
    w.i32(compression);
}

// Writes a record up to its two strings, image name then pack name, and stops there. For a record
// with its own pixels the caller goes on with the mask byte count, the mask and the levels.
void recordHead(SpriteByteWriter& w, int width, int height, const std::string& pack = "", int compression = 0) {
    recordNumbers(w, width, height, compression);
    w.str("/img.png");
    w.str(pack);
}

// The head of a 3 x 2 record and its good one-byte hit mask: the levels come next.
void maskedHead(SpriteByteWriter& w) {
    recordHead(w, 3, 2);
    w.i32(1);
    w.byte(0x0e);
}

// Each case pairs the bytes with a fragment of the expected message, so a file refused for some
// other reason fails the test. To add a case, keep everything before the bad value well formed;
// otherwise an earlier check reports first.
TEST_F(SpriteFileTest, DamagedFilesGiveANullSpriteAndOneLine) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* says;
    };
    SpriteByteWriter good;
    // A complete good record, spliced into the animation cases so that reading gets past the base
    // image to the animation count.
    spritefile::writeRecord(good, record(maskImage(), "/img.png"));
    std::vector<Case> cases = {
        {"empty file", {}, "ends early"},
        {"sub-sprite count past the end",
         [] {
             SpriteByteWriter w;
             // A non-zero flag announces a sub-sprite table, whose count comes next.
             w.i32(1);
             w.i32(1000000);
             return w.data;
         }(),
         "sub-sprites with only"},
        {"negative sub-sprite count",
         [] {
             SpriteByteWriter w;
             w.i32(1);
             w.i32(-1);
             return w.data;
         }(),
         "negative"},
        {"string of 1000 bytes", headerThen([](SpriteByteWriter& w) {
             recordNumbers(w, 3, 2);
             w.i32(1000);
             // All 1000 bytes are really present, so it is the length itself that is refused, not
             // a string that runs off the end.
             w.data.resize(w.data.size() + 1000, 'a');
         }),
         "string length of 1000"},
        {"negative string length", headerThen([](SpriteByteWriter& w) {
             recordNumbers(w, 3, 2);
             w.i32(-5);
         }),
         "string length of -5"},
        {"mask shorter than the image", headerThen([](SpriteByteWriter& w) {
             recordHead(w, 30, 2);
             w.i32(7);  // 60 pixels need 8 bytes
             w.data.resize(w.data.size() + 7, 0xff);
             // One 1 x 1 level follows, so the file does not simply end at the mask and the short
             // mask is what gets reported.
             w.i32(1);
             w.i32(1);
             w.i32(1);
             w.i32(0);
         }),
         "hit mask of 7 bytes"},
        {"mask count past the end", headerThen([](SpriteByteWriter& w) {
             recordHead(w, 3, 2);
             w.i32(50);
             w.byte(0);
         }),
         "hit-mask bytes with only"},
        {"level larger than the bytes left", headerThen([](SpriteByteWriter& w) {
             maskedHead(w);
             w.i32(1);
             w.i32(1000);
             w.i32(1000);
             w.data.resize(w.data.size() + 64, 0);
         }),
         "level with 64 bytes left"},
        {"level too large to count", headerThen([](SpriteByteWriter& w) {
             maskedHead(w);
             w.i32(1);
             // The product of these sizes cut to 32 bits is 1, so a careless multiplication would
             // take this for a tiny level that fits.
             w.i32(0x7fffffff);
             w.i32(0x7fffffff);
         }),
         "2147483647x2147483647 level"},
        {"level of no pixels", headerThen([](SpriteByteWriter& w) {
             maskedHead(w);
             w.i32(1);
             w.i32(0);
             w.i32(5);
         }),
         "level of 0x5"},
        {"negative level count", headerThen([](SpriteByteWriter& w) {
             maskedHead(w);
             w.i32(-1);
         }),
         "negative levels count"},
        {"no levels", headerThen([](SpriteByteWriter& w) {
             maskedHead(w);
             w.i32(0);
         }),
         "0 pixel levels"},
        {"negative image size", headerThen([](SpriteByteWriter& w) { recordHead(w, -3, 2, "somePack"); }),
         "image size of -3x2"},
        {"unknown compression", headerThen([](SpriteByteWriter& w) { recordHead(w, 3, 2, "", 7); }),
         "unknown compression 7"},
        {"compressed level of the wrong size", headerThen([](SpriteByteWriter& w) {
             recordHead(w, 4, 4, "", 1);
             w.i32(2);
             w.byte(0xff);
             w.byte(0xff);
             w.i32(1);
             w.i32(4);
             w.i32(4);
             // A compressed level states its byte count after its width and height. The nine bytes
             // do follow, so the complaint is that nine is wrong for a 4 x 4 level, not that data
             // is missing.
             w.i32(9);
             w.data.resize(w.data.size() + 9, 0);
         }),
         "9 compressed bytes"},
        {"negative animation count", headerThen([&good](SpriteByteWriter& w) {
             w.bytes(good.data.data(), good.data.size());
             w.i32(-2);
         }),
         "negative animations count"},
        {"animation count past the end", headerThen([&good](SpriteByteWriter& w) {
             w.bytes(good.data.data(), good.data.size());
             w.i32(3);
         }),
         "3 animations with only"},
        {"frame count past the end", headerThen([&good](SpriteByteWriter& w) {
             w.bytes(good.data.data(), good.data.size());
             w.i32(1);
             w.str("walk");
             w.i32(0x7fffffff);
             w.data.resize(w.data.size() + 40, 0);
         }),
         "frames with only"},
        {"sub-sprite outside the pack image",
         [] {
             SpriteByteWriter w;
             w.i32(1);
             w.i32(1);
             w.str("/a.png");
             // The right edge, 4, lies one past the 3-pixel width. The table precedes the image
             // record in the file, so the rectangle can be judged only once that record has been
             // read.
             for (float f : {0.0f, 0.0f, 4.0f, 2.0f}) w.f32(f);
             spritefile::writeRecord(w, record(maskImage(), "/spritePack/p/pack.png"));
             w.i32(0);
             return w.data;
         }(),
         "outside the 3x2 image"},
        {"base image in a missing pack", headerThen([](SpriteByteWriter& w) {
             recordHead(w, 3, 2, "nowhere");
             w.i32(0);
         }),
         "names the pack /spritePack/nowhere/pack.png, which is missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sprite::clearCacheForTests();
        LogCapture log("error");
        install("/t/bad.png", c.bytes);
        EXPECT_EQ(Sprite::find("/t/bad.png"), nullptr);
        // One line holds for the missing pack too: it is reported under the file that named it,
        // with no second line for the pack itself.
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_NE(log.lines()[0].find("sprite file assets/t/bad.png: "), std::string::npos) << log.lines()[0];
        EXPECT_NE(log.lines()[0].find(c.says), std::string::npos) << log.lines()[0];
    }
}

TEST_F(SpriteFileTest, PackRecordsThatCannotBeResolved) {
    // A pack whose sub-sprite table lacks the record's image.
    File pack;
    pack.hasSubSprites = true;
    pack.subSprites = {{"/other.png", 0, 0, 2, 2}};
    pack.base = record(Image::filled(4, 4, 255, 0, 255, 255), "/spritePack/p/pack.png");
    install("/spritePack/p/pack.png", pack);
    File stray;
    stray.base = record(Image(2, 2), "/missing.png");
    stray.base.pack = "p";
    install("/t/stray.png", stray);
    EXPECT_EQ(Sprite::find("/t/stray.png"), nullptr);
    ASSERT_EQ(errors().size(), 1u);
    EXPECT_NE(errors()[0].find("has no sub-sprite /missing.png"), std::string::npos) << errors()[0];

    // A pack whose own image names the pack: found loading, not followed again.
    File self = pack;
    self.base.pack = "self";
    install("/spritePack/self/pack.png", self);
    EXPECT_EQ(Sprite::find("/spritePack/self/pack.png"), nullptr);
    // The cache and the capture are not reset within this test, so error lines add up and this one
    // is the second.
    ASSERT_EQ(errors().size(), 2u);
    EXPECT_NE(errors()[1].find("which is missing"), std::string::npos) << errors()[1];

    // A pack name that would leave the assets folder.
    File escape = stray;
    // Placed after /spritePack/, the first ".." climbs to the assets folder and the second climbs
    // out of it.
    escape.base.pack = "../../etc";
    install("/t/escape.png", escape);
    EXPECT_EQ(Sprite::find("/t/escape.png"), nullptr);
    EXPECT_TRUE(m_log.saw("error", "leaves the assets folder"));
    EXPECT_TRUE(m_log.lines("engError").empty());
}

// Here the file's layout can still be followed and only one animation's values do not fit
// together, so that animation is dropped and the sprite survives. A missing pack shows the
// difference: named by the base image it costs the whole sprite, named by a frame only the
// animation.
TEST_F(SpriteFileTest, ABadAnimationIsLeftOutAndTheRestLoads) {
    struct Case {
        const char* name;
        File file;
        const char* says;
    };
    File packFrame = animatedFile("bad", 1, {0.1f});
    packFrame.anims[0].frames[0].pack = "gone";
    Case cases[] = {
        {"frame order past the frames", animatedFile("bad", 2, {0.1f, 0.2f}, {0, 2}), "names frame 2 of 2"},
        {"negative frame order", animatedFile("bad", 2, {0.1f, 0.2f}, {-1, 0}), "names frame -1 of 2"},
        {"zero frames with frame times", animatedFile("bad", 0, {0.1f, 0.2f}), "2 frame times for 0 played"},
        {"more times than frames", animatedFile("bad", 2, {0.1f, 0.2f, 0.3f}), "3 frame times for 2 played"},
        {"frame in a missing pack", packFrame, "which is missing"},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sprite::clearCacheForTests();
        LogCapture log("error");
        // The good animation comes after the bad one, so the loader must carry on past the
        // failure, at the right place in the file, to find it.
        c.file.anims.push_back(animatedFile("good", 1, {0.1f}).anims[0]);
        install("/t/anim.png", c.file);
        Sprite* s = Sprite::find("/t/anim.png");
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->m_anims->m_anims.count("bad"), 0u);
        EXPECT_EQ(s->m_anims->m_anims.count("good"), 1u);
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_NE(log.lines()[0].find("animation bad left out"), std::string::npos) << log.lines()[0];
        EXPECT_NE(log.lines()[0].find(c.says), std::string::npos) << log.lines()[0];
    }
}

// Sprite paths are taken relative to the assets folder, so this one climbs out at its first step.
// The refusal is an ordinary "error" line, and nothing may reach "engError".
TEST_F(SpriteFileTest, PathsThatLeaveTheAssetsFolderAreRefusedWithoutAFatalError) {
    EXPECT_EQ(Sprite::find("/../config/config.xml"), nullptr);
    ASSERT_EQ(errors().size(), 1u);
    EXPECT_NE(errors()[0].find("leaves the assets folder"), std::string::npos);
    EXPECT_TRUE(m_log.lines("engError").empty());
}

}  // namespace
