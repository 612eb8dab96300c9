// The sprite step of the data build on scratch trees: settings inheritance,
// the pack list and packer, source-name parsing, freshness, and compiled files
// that read back as the source PNG premultiplied (packs on the right pixels).

#include "LogCapture.h"
#include "RenderTestSupport.h"
#include "engine/Config.h"
#include "fs/FsTestSupport.h"
#include "fs/MountImplFopen.h"
#include "render/ImageCodec.h"
#include "render/PackNode.h"
#include "render/SpriteBuild.h"
#include "render/SpriteByteWriter.h"
#include "render/SpriteConfig.h"
#include "render/SpriteFileReader.h"

#include <gtest/gtest.h>

#include <sys/time.h>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <functional>
#include <set>

namespace {

// Gives the same image for the same arguments. Byte i is seed + 7i + 13(i / 4), cut to 8 bits, so
// with seed 7 the first pixel is 7, 14, 21, 28 and the second 48, 55, 62, 69. Channels and
// neighbouring pixels differ, which shows up a swapped channel or a shifted row, and alpha varies
// too, so premultiplying changes the colours.
RgbaImage makeImage(int w, int h, uint8_t seed) {
    RgbaImage image;
    image.width = w;
    image.height = h;
    image.rgba.resize(size_t(w) * size_t(h) * 4);
    for (size_t i = 0; i < image.rgba.size(); ++i) image.rgba[i] = uint8_t(seed + i * 7 + (i / 4) * 13);
    return image;
}

// Gives a test three scratch folders mounted where the build step looks: sources, compiled files
// and pack images. The tests write and read real files through m_tree, while the code under test
// sees the mounted paths, so "src/a.png" here is "/assetsSrc/a.png" in settings paths and log
// lines.
class SpriteBuildTest : public ::testing::Test {
protected:
    // Old mounts are dropped before the new ones are made, so nothing left by another test is
    // searched. The empty .keep files make the three folders exist before they are mounted.
    void SetUp() override {
        fs::resetForTests();
        m_tree.write("src/.keep", "");
        m_tree.write("assets/.keep", "");
        m_tree.write("packs/.keep", "");
        fs::mount("/assetsSrc", new fs::MountImplFopen(m_tree.at("src")));
        fs::mount("/assets", new fs::MountImplFopen(m_tree.at("assets")));
        fs::mount("/spritePack", new fs::MountImplFopen(m_tree.at("packs")));
        resetSpriteBuildForTests();
    }
    // Repeats both resets, so neither the scratch mounts nor what the build step remembers reaches
    // the next test.
    void TearDown() override {
        resetSpriteBuildForTests();
        fs::resetForTests();
    }

    // Puts a source in the tree with a fixed, very old time (1000000 seconds is January 1970).
    // Whatever a build writes carries the present time and so counts as newer, unless a test sets
    // times itself. The time is set after the write, since writing would move it to now.
    void put(const std::string& rel, const std::string& bytes, long time = 1000000) {
        m_tree.write(rel, bytes);
        setTime(rel, time);
    }
    void setTime(const std::string& rel, long time) {
        // The first entry is the access time and the second the modification time; both are set,
        // in whole seconds.
        timeval times[2] = {{time, 0}, {time, 0}};
        // A failed ASSERT leaves only this helper, not the test that called it, so the test runs
        // on with the failure already recorded.
        ASSERT_EQ(utimes(m_tree.at(rel).c_str(), times), 0) << rel;
    }
    // If the encoding fails, the helper returns before put, so no file appears at that path.
    void putPng(const std::string& rel, const RgbaImage& image, long time = 1000000) {
        std::vector<uint8_t> png;
        ASSERT_TRUE(imageCodec::encodePng(image, png));
        put(rel, std::string(png.begin(), png.end()), time);
    }
    RgbaImage readPng(const std::string& rel) {
        const std::string bytes = m_tree.read(rel);
        RgbaImage out;
        EXPECT_TRUE(imageCodec::decodePng(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), out)) << rel;
        return out;
    }
    // Reads a compiled file; the bytes stay in m_bytes for the level pointers.
    SpriteFileData readCompiled(const std::string& rel) {
        // One buffer serves every call: reading a second file replaces these bytes, so the level
        // pointers of an earlier result must not be used after it.
        m_bytes = m_tree.read(rel);
        SpriteFileData data;
        SpriteFileReader reader(reinterpret_cast<const uint8_t*>(m_bytes.data()), m_bytes.size());
        // EXPECT rather than ASSERT, because a fatal check needs a function that returns void.
        // After a failure the caller gets whatever was read so far.
        EXPECT_TRUE(reader.read(data)) << rel << ": " << reader.error();
        return data;
    }
    // The paths the build asked to keep. SpriteCompileTest::build empties it first, so there it
    // tells of the last run only.
    std::set<std::string> m_kept;
    // The returned function writes into this fixture's m_kept, so it must not be called after the
    // test is over.
    DataBuildKeepFn keep() {
        return [this](const std::string& p) { m_kept.insert(p); };
    }

    ScratchFolder m_tree;
    LogCapture m_log;
    std::string m_bytes;
};

std::string settings(const std::string& body) { return "<settings>" + body + "</settings>"; }

// The chain is frame, then animation, then all.xml. Each of the three sets its own frame rate (5,
// 20 and 10 a second, so 0.2, 0.05 and 0.1 seconds a frame), while the scale of 2 has to come down
// from the top and the loop flag from the middle. The file that does not exist, above an empty
// one, shows the defaults: 25 frames a second, no loop, last frame held, scale 1.
TEST_F(SpriteBuildTest, SettingsInheritFromTheFileAbove) {
    put("src/all.xml", settings("<frameRate>10</frameRate><scale>2</scale>"));
    put("src/a_fly.xml", settings("<frameRate>20</frameRate><loop>true</loop>"
                                  "<events><entry><frame>5</frame><name>step</name></entry></events>"));
    put("src/a_fly_1.xml", settings("<frameRate>5</frameRate>"));
    put("src/none.xml", settings(""));
    StrongPtr<SpriteConfig> dir(new SpriteConfig("/assetsSrc/all.xml", nullptr));
    StrongPtr<SpriteConfig> anim(new SpriteConfig("/assetsSrc/a_fly.xml", dir.get()));
    StrongPtr<SpriteConfig> frame(new SpriteConfig("/assetsSrc/a_fly_1.xml", anim.get()));
    StrongPtr<SpriteConfig> bare(new SpriteConfig("/assetsSrc/none.xml", nullptr));
    StrongPtr<SpriteConfig> missing(new SpriteConfig("/assetsSrc/missing.xml", bare.get()));

    struct Case {
        const char* what;
        float frameSeconds;
        bool loop, maintainLast;
        float scale;
    };
    const std::pair<SpriteConfig*, Case> cases[] = {
        {dir.get(), {"all.xml", 0.1f, false, true, 2}},
        {anim.get(), {"animation over all.xml", 0.05f, true, true, 2}},
        {frame.get(), {"frame over animation", 0.2f, true, true, 2}},
        {missing.get(), {"nothing set anywhere", 0.04f, false, true, 1}},
    };
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(1.0f / c.first->frameRate(), c.second.frameSeconds) << c.second.what;
        EXPECT_EQ(c.first->loop(), c.second.loop) << c.second.what;
        EXPECT_EQ(c.first->maintainLast(), c.second.maintainLast) << c.second.what;
        EXPECT_FLOAT_EQ(c.first->scale(), c.second.scale) << c.second.what;
    }
    ASSERT_EQ(frame->events().size(), 1u);
    // Event times are kept in frames, not seconds. The event is inherited from the animation, so
    // its frame 5 is divided by the animation's rate of 20 to give 0.25 seconds; the frame's own
    // rate of 5 would give 1.
    EXPECT_FLOAT_EQ(frame->events()[0]->m_time / anim->frameRate(), 0.25f);
    EXPECT_TRUE(missing->events().empty());
}

// The file asks for dxt5, yet the setting reads as 0 and is written back as "none". The other
// settings have to survive the round trip, with the event time still in frames.
TEST_F(SpriteBuildTest, CompressIsAlwaysNoneAndWriteReadsBackUnchanged) {
    put("src/a.png.xml", settings("<compress>dxt5</compress><registrationPoint>3, 4</registrationPoint>"
                                  "<events><entry><frame>2</frame><name>hit</name></entry></events>"
                                  "<frames><entry>0</entry><entry>2</entry></frames><loopDuration>1.5</loopDuration>"));
    StrongPtr<SpriteConfig> c(new SpriteConfig("/assetsSrc/a.png.xml", nullptr));
    EXPECT_EQ(c->compress(), 0);
    ASSERT_TRUE(c->write());
    EXPECT_NE(m_tree.read("src/a.png.xml").find("<compress>none</compress>"), std::string::npos);
    // A second object reads the file just written; checking the first would only show what it
    // still held in memory.
    StrongPtr<SpriteConfig> again(new SpriteConfig("/assetsSrc/a.png.xml", nullptr));
    EXPECT_EQ(again->registrationPoint(), Vec2(3, 4));
    EXPECT_EQ(again->frames(), (std::vector<int>{0, 2}));
    EXPECT_FLOAT_EQ(again->loopDuration(), 1.5f);
    ASSERT_EQ(again->events().size(), 1u);
    EXPECT_EQ(again->events()[0]->m_name, "hit");
    EXPECT_FLOAT_EQ(again->events()[0]->m_time, 2);
}

// A rate of 0 or below, or not a number, would make frame times infinite.
TEST_F(SpriteBuildTest, AFrameRateThatIsNotAbove0CountsAsUnset) {
    // Zero, a negative, a word and two texts that number parsing can accept as floats. Each has to
    // fall back to the 12 of all.xml, not to the default of 25, which shows that a refused value
    // behaves as if the element were absent.
    for (const char* text : {"0", "-5", "abc", "nan", "inf"}) {
        put("src/all.xml", settings("<frameRate>12</frameRate>"));
        put("src/x.xml", settings(std::string("<frameRate>") + text + "</frameRate>"));
        StrongPtr<SpriteConfig> dir(new SpriteConfig("/assetsSrc/all.xml", nullptr));
        StrongPtr<SpriteConfig> c(new SpriteConfig("/assetsSrc/x.xml", dir.get()));
        EXPECT_FLOAT_EQ(c->frameRate(), 12) << text;
        EXPECT_TRUE(m_log.saw("error", "/assetsSrc/x.xml line 1: frameRate")) << text;
    }
}

// In "1e39, 2" the first number is written in plain digits but is beyond the largest float, about
// 3.4e38. The whole point is then dropped, not just one coordinate: the result is the inherited 5,
// 6 and not 5, 2.
TEST_F(SpriteBuildTest, ASettingThatIsNotFiniteIsLoggedAndCountsAsUnset) {
    const struct {
        const char* element;
        const char* text;
    } cases[] = {
        {"scale", "nan"},
        {"scale", "inf"},
        {"loopDuration", "-Infinity"},
        {"registrationPoint", "1e39, 2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.element) + " " + c.text);
        put("src/all.xml", settings("<scale>2</scale><loopDuration>3</loopDuration>"
                                    "<registrationPoint>5, 6</registrationPoint>"));
        // Each x.xml holds one bad setting and one event with a bad frame, so the checks below
        // hold for every case: what x.xml does not set comes from all.xml or is the default.
        put("src/x.xml", settings(std::string("<") + c.element + ">" + c.text + "</" + c.element +
                                  "><events><entry><frame>nan</frame><name>step</name></entry></events>"));
        StrongPtr<SpriteConfig> dir(new SpriteConfig("/assetsSrc/all.xml", nullptr));
        StrongPtr<SpriteConfig> x(new SpriteConfig("/assetsSrc/x.xml", dir.get()));
        EXPECT_EQ(x->scale(), 2.0f);
        EXPECT_EQ(x->loopDuration(), 0.0f);  // the file's own, not inherited: unset is 0
        EXPECT_EQ(x->registrationPoint(), Vec2(5, 6));
        EXPECT_TRUE(m_log.saw("error", std::string("/assetsSrc/x.xml line 1: ") + c.element + " \"" + c.text +
                                           "\" is not a finite number; it counts as unset"));
        // An event at a time that is not finite stays at its start.
        ASSERT_EQ(x->events().size(), 1u);
        EXPECT_EQ(x->events()[0]->m_time, 0.0f);
        EXPECT_TRUE(m_log.saw("error", "/assetsSrc/x.xml line 1: frame \"nan\" is not a finite number"));
    }
}

// A frame of -1 means the name has no third part, so it is a base image or the settings of a whole
// animation. A third part that is not a number counts as frame 0, anything after it is ignored,
// and a number too large stops at kMaxSpriteFrame. For "hull.png.xml" the extension is the last
// one and the sprite name ends at the first dot.
TEST_F(SpriteBuildTest, SourceNamesSplitIntoSpriteAnimationFrameAndExtension) {
    struct Case {
        const char* name;
        const char* sprite;
        const char* anim;
        int frame;
        const char* ext;
    } cases[] = {
        {"hull.png", "hull", "", -1, "png"},
        {"hull.png.xml", "hull", "", -1, "xml"},
        {"hull_walk_0.png", "hull", "walk", 0, "png"},
        {"hull_walk_12.xml", "hull", "walk", 12, "xml"},
        {"hull_walk.xml", "hull", "walk", -1, "xml"},
        {"hull_walk_x.png", "hull", "walk", 0, "png"},
        {"hull_walk_3_extra.png", "hull", "walk", 3, "png"},
        {"noext", "noext", "", -1, ""},
        {"hull_walk_99999999999999.png", "hull", "walk", kMaxSpriteFrame, "png"},
    };
    for (const Case& c : cases) {
        const SpriteFileName parsed = parseSpriteFileName(c.name);
        EXPECT_EQ(parsed.sprite, c.sprite) << c.name;
        EXPECT_EQ(parsed.anim, c.anim) << c.name;
        EXPECT_EQ(parsed.frame, c.frame) << c.name;
        EXPECT_EQ(parsed.ext, c.ext) << c.name;
    }
    // Names of any length: no fixed buffer cuts them.
    const std::string longName = std::string(600, 'a') + "_" + std::string(600, 'b') + "_7.png";
    const SpriteFileName parsed = parseSpriteFileName(longName);
    EXPECT_EQ(parsed.sprite, std::string(600, 'a'));
    EXPECT_EQ(parsed.anim, std::string(600, 'b'));
    EXPECT_EQ(parsed.frame, 7);
}

TEST_F(SpriteBuildTest, PackListLinesAndRefusedPackNames) {
    std::map<std::string, std::string> list;
    // The zero byte is added as a string of its own, because a literal turned into a std::string
    // would end there and lose the rest of the list.
    const std::string text = std::string("/ui/a.png,hud\r\n\r\n/ui/b.png,\n/nocomma\n/ui/c.png,..\n/ui/d.png,x/y\n") +
                             "/ui/e.png,.\n/ui/f.png,a\\b\n/ui/g.png,n" + std::string(1, '\0') + "ul\n/ui/a.png,hud2";
    parseSpritePackList(text, "/assetsSrc/spritePackWindows.csv", list);
    const std::map<std::string, std::string> expected = {{"/ui/a.png", "hud2"}, {"/ui/b.png", ""}, {"/ui/c.png", ""},
                                                         {"/ui/d.png", ""},     {"/ui/e.png", ""}, {"/ui/f.png", ""},
                                                         {"/ui/g.png", ""}};
    EXPECT_EQ(list, expected);
    EXPECT_EQ(m_log.lines("error").size(), 6u);
    EXPECT_TRUE(m_log.saw("error", "spritePackWindows.csv line 4: no comma"));
    // The empty name is refused here although a list line may leave it empty: in the list it means
    // "no pack", which is not a name a folder could be made from.
    for (const char* bad : {"", ".", "..", "a/b", "a\\b"}) EXPECT_FALSE(isSafePackName(bad)) << bad;
    // The length is given so that the zero byte is part of the name; without it the string would
    // be just "a".
    EXPECT_FALSE(isSafePackName(std::string("a\0b", 3)));
    EXPECT_TRUE(isSafePackName("hud"));
}

// Builds a pack of images of these sizes and checks its PNG: every image
// inside, none overlapping, a clear 4-pixel border, every other pixel magenta.
void checkPack(SpriteBuildTest& t, ScratchFolder& tree, const std::vector<std::pair<int, int>>& sizes, int side) {
    // Each image goes through a real PNG file, since buildSpritePack takes paths and reads the
    // sources itself; the unpacked copies stay in images to compare with the result.
    std::vector<std::string> paths;
    std::map<std::string, RgbaImage> images;
    std::string csv;
    for (size_t i = 0; i < sizes.size(); ++i) {
        const std::string path = "/p/i" + std::to_string(i) + ".png";
        // A seed of its own for each image lets the pixel comparison notice two images of one size
        // that changed places.
        RgbaImage image = makeImage(sizes[i].first, sizes[i].second, uint8_t(i * 31));
        // Alpha runs from 1 to 250 (the first pixel gets 1 + 3 = 4), so an image pixel can be
        // mistaken neither for the clear border, with alpha 0, nor for a free pixel, with alpha
        // 255.
        for (size_t a = 3; a < image.rgba.size(); a += 4) image.rgba[a] = uint8_t(1 + a % 250);
        std::vector<uint8_t> png;
        ASSERT_TRUE(imageCodec::encodePng(image, png));
        tree.write("src" + path, std::string(png.begin(), png.end()));
        images[path] = image;
        paths.push_back(path);
    }
    // Emptied so that the one entry expected after the build is the one this call added.
    g_packSaveInfos.clear();
    std::remove(tree.at("packs/hud/pack.png").c_str());  // the last case's pack would be fresh
    buildSpritePack("hud", paths, [](const std::string&) {});
    ASSERT_EQ(g_packSaveInfos.size(), 1u);
    const std::string bytes = tree.read("packs/hud/pack.png");
    RgbaImage pack;
    ASSERT_TRUE(imageCodec::decodePng(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), pack));
    EXPECT_EQ(pack.width, side);
    EXPECT_EQ(pack.height, side);
    // Every pixel of the pack is claimed at most once: first by the images and their borders, then
    // whatever is still -1 must be free space.
    std::vector<int> owner(size_t(side) * size_t(side), -1);  // -1 free, -2 border, else image
    const auto& subs = g_packSaveInfos[0]->m_subSprites->m_subSprites;
    ASSERT_EQ(subs.size(), sizes.size());
    int index = 0;
    for (const auto& named : subs) {
        const SubSprite& s = *named.second;
        const RgbaImage& image = images.at(named.first);
        // Right and bottom lie just past the image, so the plain difference is its size: 4 to 60
        // is 56 pixels.
        ASSERT_EQ(int(s.m_right - s.m_left), image.width) << named.first;
        ASSERT_EQ(int(s.m_bottom - s.m_top), image.height) << named.first;
        // These four checks have to pass before the loops below, which go 4 pixels out on every
        // side and index owner and the pack without a test of their own.
        ASSERT_GE(s.m_left, 4);
        ASSERT_GE(s.m_top, 4);
        ASSERT_LE(s.m_right + 4, side);
        ASSERT_LE(s.m_bottom + 4, side);
        for (int y = int(s.m_top) - 4; y < int(s.m_bottom) + 4; ++y) {
            for (int x = int(s.m_left) - 4; x < int(s.m_right) + 4; ++x) {
                int& o = owner[size_t(y) * size_t(side) + size_t(x)];
                // Borders may not share pixels either, so two neighbouring images are at least 8
                // pixels apart.
                ASSERT_EQ(o, -1) << named.first << " overlaps at " << x << "," << y;
                const bool inside = x >= s.m_left && x < s.m_right && y >= s.m_top && y < s.m_bottom;
                o = inside ? index : -2;
                const uint8_t* p = pack.at(x, y);
                if (inside) {
                    const uint8_t* q = image.at(x - int(s.m_left), y - int(s.m_top));
                    // A pack image holds the source pixels unchanged; premultiplying shows only in
                    // the compiled file, as expectPremultiplied and the pack test check there.
                    ASSERT_TRUE(std::equal(p, p + 4, q)) << named.first << " at " << x << "," << y;
                } else {
                    ASSERT_EQ(p[3], 0) << "border at " << x << "," << y;
                }
            }
        }
        ++index;
    }
    // What no image or border claimed has to be opaque magenta, 255, 0, 255 with alpha 255.
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            if (owner[size_t(y) * size_t(side) + size_t(x)] != -1) continue;
            const uint8_t* p = pack.at(x, y);
            ASSERT_TRUE(p[0] == 255 && p[1] == 0 && p[2] == 255 && p[3] == 255) << "free at " << x << "," << y;
        }
    }
    (void)t;
}

// Each image takes 8 pixels more than its size both ways. An 8 x 8 one fills a side of 16 exactly,
// while 10 + 8 = 18 already needs 32. Two of 56 take 64 each, side by side in 128, and the pack
// stays square although only half its height is used. The seven mixed ones cover 3801 pixels with
// their borders, less than the 4096 of a side of 64, but do not fit together there and need 80.
TEST_F(SpriteBuildTest, PackerTable) {
    struct Case {
        std::vector<std::pair<int, int>> sizes;
        int side;
    } cases[] = {
        {{{8, 8}}, 16},
        {{{10, 10}}, 32},
        {{{56, 56}, {56, 56}}, 128},
        {{{30, 5}, {5, 30}, {17, 17}, {1, 1}, {40, 12}, {3, 9}, {12, 40}}, 80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.side);
        checkPack(*this, m_tree, c.sizes, c.side);
    }
}

// Checks PackNode without files. Each image takes 56 + 8 = 64 pixels: the first lies at 4 to 60
// and the second, inserted after it, at 68 to 124 to its right, not below it.
TEST_F(SpriteBuildTest, TwoLargeImagesTakeTheTopRow) {
    StrongPtr<PackNode> root(new PackNode(0, 0, 128, 128));
    StrongPtr<PackSprite> a(new PackSprite()), b(new PackSprite());
    a->m_image = makeImage(56, 56, 1);
    b->m_image = makeImage(56, 56, 2);
    a->m_path = "/a.png";
    b->m_path = "/b.png";
    ASSERT_TRUE(root->insert(a.get()));
    ASSERT_TRUE(root->insert(b.get()));
    SubSpriteMap map;
    root->collect(map);
    const SubSprite& sa = *map.m_subSprites.at("/a.png");
    const SubSprite& sb = *map.m_subSprites.at("/b.png");
    EXPECT_EQ(std::vector<float>({sa.m_left, sa.m_top, sa.m_right, sa.m_bottom}), std::vector<float>({4, 4, 60, 60}));
    EXPECT_EQ(std::vector<float>({sb.m_left, sb.m_top, sb.m_right, sb.m_bottom}), std::vector<float>({68, 4, 124, 60}));
    StrongPtr<PackNode> small(new PackNode(0, 0, 112, 112));
    // In a root of 112 the first image leaves strips 48 wide to the right and below, too narrow
    // for another 64, so the second insert returns false.
    EXPECT_TRUE(small->insert(a.get()));
    EXPECT_FALSE(small->insert(b.get()));
}

// For the tests that run the whole step. It adds a GL window and a build that starts afresh each
// time, so what a second build does again depends on the files alone.
class SpriteCompileTest : public SpriteBuildTest {
protected:
    void SetUp() override {
        // If no window opens, the ASSERT ends SetUp before anything is mounted and the test
        // framework skips the test body, though TearDown still runs.
        ASSERT_TRUE(openGlWindow(320, 240));
        SpriteBuildTest::SetUp();
    }
    // Runs the step as a new start of the game would.
    bool build() {
        resetSpriteBuildForTests();
        m_kept.clear();
        return buildSprites(keep());
    }
};

// Compares the first level with its source, so it suits only a record that holds its own pixels at
// full size: an image in a pack has no levels, and a texture size setting changes the stored size.
void expectPremultiplied(const RgbaImage& source, const SpriteRecordData& record) {
    ASSERT_EQ(record.width, source.width);
    ASSERT_EQ(record.height, source.height);
    // Has to come before levels[0] is touched, since the list may be empty.
    ASSERT_FALSE(record.levels.empty());
    const SpriteLevelData& level = record.levels[0];
    ASSERT_EQ(level.width, source.width);
    ASSERT_EQ(level.height, source.height);
    for (int i = 0; i < source.width * source.height; ++i) {
        const uint8_t* s = &source.rgba[size_t(i) * 4];
        const uint8_t* c = level.bytes + size_t(i) * 4;
        // The product is divided in whole numbers, rounding down: colour 200 at alpha 128 is 25600
        // / 255, stored as 100. A build that rounded to nearest would fail here.
        for (int k = 0; k < 3; ++k) ASSERT_EQ(c[k], s[3] * s[k] / 255) << "pixel " << i << " channel " << k;
        ASSERT_EQ(c[3], s[3]) << "pixel " << i;
    }
}

// Covers one base image with two animations: "fly", with no settings file, shows the defaults, and
// "turn" sets its own frame order and loop.
TEST_F(SpriteCompileTest, AnImageWithFramesCompilesAndReadsBackPremultiplied) {
    const RgbaImage base = makeImage(5, 3, 7);
    putPng("src/ships/ship.png", base);
    std::vector<RgbaImage> frames;
    for (int i = 0; i < 3; ++i) {
        frames.push_back(makeImage(6, 4, uint8_t(40 * i)));
        putPng("src/ships/ship_fly_" + std::to_string(i) + ".png", frames.back());
    }
    // Frames are stored in the file of their base image. There is no lone.png, so nothing may be
    // written for this one.
    putPng("src/ships/lone_walk_1.png", makeImage(2, 2, 1));
    // Frame 1 is named twice, so the animation plays four steps out of three images.
    put("src/ships/ship_turn.xml", settings("<frames><entry>0</entry><entry>1</entry><entry>2</entry>"
                                            "<entry>1</entry></frames><loop>true</loop>"));
    putPng("src/ships/ship_turn_0.png", frames[0]);
    putPng("src/ships/ship_turn_1.png", frames[1]);
    putPng("src/ships/ship_turn_2.png", frames[2]);

    EXPECT_TRUE(build());
    EXPECT_FALSE(m_tree.exists("assets/ships/lone_walk_1.png")) << "a frame without its base image";
    EXPECT_TRUE(m_kept.count("/assets/ships/ship.png"));
    // The registration point is the centre, stored beside the image for the next build.
    EXPECT_NE(m_tree.read("src/ships/ship.png.xml").find("<registrationPoint>2, 1<"), std::string::npos);

    const SpriteFileData data = readCompiled("assets/ships/ship.png");
    EXPECT_FALSE(data.hasSubSprites);
    EXPECT_EQ(data.base.path, "/ships/ship.png");
    // Half of 5 x 3 in whole numbers: 5 / 2 = 2 and 3 / 2 = 1.
    EXPECT_EQ(data.base.regX, 2);
    EXPECT_EQ(data.base.regY, 1);
    expectPremultiplied(base, data.base);
    // The whole mipmap chain down to 1 x 1.
    ASSERT_EQ(data.base.levels.size(), 3u);
    // Each level halves the one before, rounding down but not below 1: 5 x 3, then 2 x 1, then 1 x
    // 1.
    EXPECT_EQ(data.base.levels[2].width, 1);
    EXPECT_EQ(data.base.levels[2].height, 1);
    // The expected mask is worked out from the source pixels, not from the premultiplied ones that
    // are stored.
    EXPECT_EQ(data.base.hitMask, spriteHitMask(base.rgba.data(), 5, 3));

    ASSERT_EQ(data.anims.size(), 2u);
    const SpriteAnimData& fly = data.anims[0];
    EXPECT_EQ(fly.name, "fly");
    ASSERT_EQ(fly.frames.size(), 3u);
    for (int i = 0; i < 3; ++i) expectPremultiplied(frames[size_t(i)], fly.frames[size_t(i)]);
    EXPECT_FALSE(fly.loop);
    EXPECT_TRUE(fly.maintainLast);
    ASSERT_EQ(fly.frameTimes.size(), 3u);
    // A frame time is when the frame ends, counted from the start of the animation. At the default
    // 25 frames a second these are 0.04, 0.08 and 0.12.
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(fly.frameTimes[size_t(i)], 0.04f * float(i + 1));
    const SpriteAnimData& turn = data.anims[1];
    EXPECT_TRUE(turn.loop);
    EXPECT_EQ(turn.frameOrder, (std::vector<int>{0, 1, 2, 1}));
    ASSERT_EQ(turn.frameTimes.size(), 4u);
    // There is a time for each step of the order, not for each image: the fourth step ends at 4 x
    // 0.04 = 0.16.
    EXPECT_FLOAT_EQ(turn.frameTimes[3], 0.16f);
    EXPECT_TRUE(turn.fault.empty());
}

// A missing frame number is left out with a line, never compiled as the folder.
TEST_F(SpriteCompileTest, AFrameGapIsSkipped) {
    putPng("src/ship.png", makeImage(2, 2, 1));
    putPng("src/ship_fly_0.png", makeImage(2, 2, 2));
    putPng("src/ship_fly_2.png", makeImage(2, 2, 3));
    // The order also names the missing frame 1, which gives a log line of its own besides the one
    // for the gap.
    put("src/ship_fly.xml", settings("<frames><entry>2</entry><entry>1</entry><entry>0</entry></frames>"));
    // A frame number past the cap would grow the frame list to its size.
    putPng("src/ship_fly_2000000000.png", makeImage(2, 2, 4));
    build();
    EXPECT_TRUE(m_log.saw("error", "ship_fly_2000000000.png: frame numbers stop below"));
    EXPECT_TRUE(m_log.lines("engError").empty());
    EXPECT_TRUE(m_log.saw("error", "no image for frame 1"));
    EXPECT_TRUE(m_log.saw("error", "frames names frame 1, which has no image"));
    const SpriteFileData data = readCompiled("assets/ship.png");
    ASSERT_EQ(data.anims.size(), 1u);
    EXPECT_EQ(data.anims[0].frames.size(), 2u);
    // With frame 1 left out, the stored images are the old frames 0 and 2, now at places 0 and 1.
    // The order 2, 1, 0 loses its middle entry and is renumbered to match: 1, 0.
    EXPECT_EQ(data.anims[0].frameOrder, (std::vector<int>{1, 0}));
    EXPECT_EQ(data.anims[0].frameTimes.size(), 2u);
    EXPECT_TRUE(data.anims[0].fault.empty());
}

TEST_F(SpriteCompileTest, OnlyNewerSourcesAreCompiledAgain) {
    putPng("src/ship.png", makeImage(4, 4, 1));
    // With a registration point given, the build has none to work out and store. A settings file
    // it wrote would carry the present time, far later than the times this test sets.
    put("src/ship.png.xml", settings("<registrationPoint>1, 1</registrationPoint>"));
    putPng("src/ship_fly_0.png", makeImage(4, 4, 2));
    putPng("src/other.png", makeImage(4, 4, 3));
    put("src/other.png.xml", settings("<registrationPoint>1, 1</registrationPoint>"));
    build();
    setTime("assets/ship.png", 2000000);
    setTime("assets/other.png", 2000000);
    // The marker stands in for the compiled contents: it survives as long as the build leaves the
    // file alone.
    m_tree.write("assets/ship.png", "marker");
    m_tree.write("assets/other.png", "marker");
    // Writing the marker moved the file times to now, so they are set again: 2000000 is later than
    // the sources at 1000000 and earlier than the changes at 3000000 below.
    setTime("assets/ship.png", 2000000);
    setTime("assets/other.png", 2000000);

    put("src/all.xml", settings("<frameRate>5</frameRate>"), 3000000);
    build();
    EXPECT_EQ(m_tree.read("assets/ship.png"), "marker") << "all.xml alone recompiles nothing";

    // Only the time changes, not the contents, and it is the time of a frame, not of the base
    // image: a sprite is as new as the newest of its images.
    setTime("src/ship_fly_0.png", 3000000);
    build();
    EXPECT_NE(m_tree.read("assets/ship.png"), "marker") << "a touched frame recompiles its sprite";
    EXPECT_EQ(m_tree.read("assets/other.png"), "marker");
    EXPECT_TRUE(m_kept.count("/assets/other.png")) << "a fresh file is kept all the same";
}

TEST_F(SpriteCompileTest, PackImagesLandOnTheirRectangles) {
    const RgbaImage a = makeImage(10, 6, 5), b = makeImage(3, 12, 9);
    putPng("src/ui/a.png", a);
    putPng("src/ui/b.png", b);
    putPng("src/ui/c.png", makeImage(2, 2, 1));
    // Besides two good lines, one names an image that does not exist and one a pack name that
    // would lead out of the folder. Neither stops the build, and c.png is compiled on its own.
    put("src/spritePackWindows.csv", "/ui/a.png,hud\n/ui/b.png,hud\n/ui/gone.png,hud\n/ui/c.png,../escape\n");
    // No line of the list names this pack, so the build must not report it as one to keep.
    put("packs/old/pack.png", "left over");

    EXPECT_TRUE(build());
    EXPECT_TRUE(m_kept.count("/spritePack/hud/pack.png"));
    EXPECT_TRUE(m_kept.count("/assets/spritePack/hud/pack.png"));
    EXPECT_FALSE(m_kept.count("/spritePack/old/pack.png"));
    // From the pack folder, "../escape" would land in the root of the scratch tree.
    EXPECT_FALSE(m_tree.exists("escape"));

    const SpriteFileData pack = readCompiled("assets/spritePack/hud/pack.png");
    ASSERT_TRUE(pack.hasSubSprites);
    ASSERT_EQ(pack.subSprites.size(), 2u);
    // Points into m_bytes through pack, so the files of the single images are read only after the
    // loops below are done with it.
    const SpriteLevelData& level = pack.base.levels[0];
    for (const SubSpriteData& s : pack.subSprites) {
        const RgbaImage& source = s.name == "/ui/a.png" ? a : b;
        for (int y = 0; y < source.height; ++y) {
            for (int x = 0; x < source.width; ++x) {
                // The matching pack pixel is found from the rectangle's corner, 4 bytes a pixel.
                // With the corner at 4, 4 in a level 32 wide, pixel 0, 0 starts at byte (4 x 32 +
                // 4) x 4 = 528.
                const uint8_t* p = source.at(x, y);
                const uint8_t* q =
                    level.bytes + (size_t(int(s.top) + y) * size_t(level.width) + size_t(int(s.left) + x)) * 4;
                for (int k = 0; k < 3; ++k) ASSERT_EQ(q[k], p[3] * p[k] / 255) << s.name << " " << x << "," << y;
                ASSERT_EQ(q[3], p[3]);
            }
        }
    }
    const SpriteFileData inPack = readCompiled("assets/ui/a.png");
    // The image still gets a compiled file of its own, but that only names the pack and holds no
    // pixels.
    EXPECT_EQ(inPack.base.pack, "hud");
    EXPECT_TRUE(inPack.base.levels.empty());
    EXPECT_EQ(readCompiled("assets/ui/c.png").base.pack, "");
}

// The source is 5 x 3. Rounding up to powers of two gives 8 x 4, and the limit then caps each side
// on its own: at 4 the 8 becomes 4 while a side of 3 stays, and at 2 both sides become 2.
TEST_F(SpriteCompileTest, TextureSettingsSetTheStoredSizeButNotTheRecordedOne) {
    const struct {
        const char* settings;
        int width, height;  // of the stored pixels; the record keeps 5 x 3
    } cases[] = {
        {"", 5, 3},
        {"<squareTextures>true</squareTextures>", 8, 4},  // each side to its power of two, not made equal
        {"<maxTextureSize>4</maxTextureSize>", 4, 3},
        {"<squareTextures>true</squareTextures><maxTextureSize>4</maxTextureSize>", 4, 4},
        {"<squareTextures>false</squareTextures><maxTextureSize>2</maxTextureSize>", 2, 2},
    };
    m_tree.write("config/.keep", "");
    fs::mount("/config", new fs::MountImplFopen(m_tree.at("config")));
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.settings);
        m_tree.write("config/config.xml", std::string("<settings>") + c.settings + "</settings>");
        // Set before the build, which takes the texture settings from here.
        g_config = new Config("/config/config.xml");
        // A new name for each case, because an image already compiled under other settings would
        // count as fresh and be skipped.
        const std::string name = "c" + std::to_string(n++) + ".png";
        putPng("src/" + name, makeImage(5, 3, 9));
        EXPECT_TRUE(build());
        // Cleared before the checks: a failed ASSERT leaves the test at once and would otherwise
        // leave these settings to the tests after it.
        g_config = nullptr;
        const SpriteFileData data = readCompiled("assets/" + name);
        EXPECT_EQ(data.base.width, 5);
        EXPECT_EQ(data.base.height, 3);
        ASSERT_FALSE(data.base.levels.empty());
        EXPECT_EQ(data.base.levels[0].width, c.width);
        EXPECT_EQ(data.base.levels[0].height, c.height);
    }
}

// The checksum PNG uses for its chunks, bit by bit: it starts from all ones, takes the low bit
// first and is inverted at the end. In a chunk it covers the type and the data but not the length
// before them.
uint32_t crc32Of(const std::string& bytes) {
    uint32_t crc = 0xffffffffu;
    for (unsigned char c : bytes) {
        crc ^= c;
        // The mask 0 - (crc & 1) is all ones when the low bit is set and 0 otherwise, so the
        // constant is mixed in only for a set bit, without a branch.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// PNG stores its numbers with the highest byte first: 13 becomes 0, 0, 0, 13.
std::string bigEndian(uint32_t v) { return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; }

// A well-formed PNG whose header declares the size, with a valid checksum,
// followed by nothing else of the image.
std::string pngDeclaring(uint32_t width, uint32_t height) {
    // The last five bytes include zeros, so their count is given; a plain literal would be cut at
    // the first. With two sizes of 4 bytes they make the 13 bytes of data declared below, which
    // leaves out the four letters of the type.
    const std::string chunk = "IHDR" + bigEndian(width) + bigEndian(height) + std::string("\x08\x06\0\0\0", 5);
    return std::string("\x89PNG\r\n\x1a\n", 8) + bigEndian(13) + chunk + bigEndian(crc32Of(chunk));
}

// One broken source costs only the sprites made from it: it is logged with its
// path and why, the rest is built, and nothing stops the game.
TEST_F(SpriteCompileTest, ABrokenSourceImageIsLoggedAndOnlyItsSpritesAreMissing) {
    std::vector<uint8_t> encoded;
    ASSERT_TRUE(imageCodec::encodePng(makeImage(200, 200, 3), encoded));
    const std::string png(encoded.begin(), encoded.end());
    struct Case {
        const char* name;
        std::string bytes;
        const char* why;
    };
    // The cases fail at different depths. Twenty bytes end inside the header, after the signature,
    // the chunk's length and type, and the width; half a file has a sound header and fails in the
    // pixel data. The huge one must be refused by its declared size, since no pixels follow: at 4
    // bytes each they would take 1.6 GB.
    const Case cases[] = {
        {"empty", "", "the file is empty"},
        {"text", "<settings>not an image</settings>", "not a PNG file"},
        {"cut", png.substr(0, png.size() / 2), "a damaged or cut-short PNG file"},
        {"header", png.substr(0, 20), "a PNG file cut short"},
        {"huge", pngDeclaring(20000, 20000), "its header declares 20000 x 20000 pixels; at most 16384 a side are read"},
    };
    // Each once with its own registration point and once without, which the
    // build works out from the image first.
    for (const Case& c : cases) {
        put(std::string("src/plain/") + c.name + ".png", c.bytes);
        put(std::string("src/placed/") + c.name + ".png", c.bytes);
        put(std::string("src/placed/") + c.name + ".png.xml", settings("<registrationPoint>1, 1</registrationPoint>"));
    }
    putPng("src/plain/good.png", makeImage(4, 4, 1));
    putPng("src/anim/ship.png", makeImage(4, 4, 1));
    // The base image is good and only the frame is cut, yet the whole sprite has to be left out.
    put("src/anim/ship_fly_0.png", png.substr(0, png.size() / 2));
    putPng("src/ui/a.png", makeImage(6, 6, 2));
    put("src/ui/bad.png", "not an image");
    put("src/spritePackWindows.csv", "/ui/a.png,hud\n/ui/bad.png,hud\n");

    // Broken sources do not turn the result into false; they show only in the log and in the files
    // that are missing.
    EXPECT_TRUE(build());
    // The message after the check is put together only when the check fails, so front is not
    // called on an empty list.
    EXPECT_TRUE(m_log.lines("engError").empty()) << m_log.lines("engError").front();
    for (const Case& c : cases) {
        for (const std::string folder : {"plain", "placed"}) {
            const std::string path = "/assetsSrc/" + folder + "/" + c.name + ".png";
            EXPECT_TRUE(m_log.saw("error", path + ": " + c.why + "; the sprite is not built")) << path;
            EXPECT_FALSE(m_tree.exists("assets/" + folder + "/" + c.name + ".png")) << path;
        }
    }
    EXPECT_TRUE(m_log.saw("error", "/assetsSrc/anim/ship_fly_0.png: a damaged or cut-short PNG file"));
    EXPECT_FALSE(m_tree.exists("assets/anim/ship.png")) << "a sprite with a broken frame";
    EXPECT_TRUE(m_log.saw("error", "/ui/bad.png: not a PNG file; left out of sprite pack hud"));
    EXPECT_FALSE(m_tree.exists("assets/ui/bad.png"));
    const SpriteFileData pack = readCompiled("assets/spritePack/hud/pack.png");
    // A broken image costs the pack only its own place: the pack is still made from the other one.
    ASSERT_EQ(pack.subSprites.size(), 1u);
    EXPECT_EQ(pack.subSprites[0].name, "/ui/a.png");
    EXPECT_EQ(readCompiled("assets/ui/a.png").base.pack, "hud");
    EXPECT_EQ(readCompiled("assets/plain/good.png").base.width, 4);
}

// Compares the count of blocks the image library holds before and after each decode. A failure
// part way through the data is the hard case, because the decoder has already taken memory by
// then.
TEST_F(SpriteBuildTest, AFailedDecodeGivesBackEverythingTheImageLibraryTook) {
    std::vector<uint8_t> encoded;
    ASSERT_TRUE(imageCodec::encodePng(makeImage(200, 200, 3), encoded));
    const std::string png(encoded.begin(), encoded.end());
    // Damaged image data in a sound chunk (its checksum made again), which
    // only the decoder itself finds out.
    std::string damaged = png;
    // In a PNG chunk the 4 bytes before the type are the length of the data, and the 4 bytes after
    // the data are the checksum.
    const size_t idat = png.find("IDAT");
    ASSERT_NE(idat, std::string::npos);
    // Each char is made unsigned before it is widened; a byte above 127 could otherwise turn
    // negative and fill the higher bits with ones.
    const uint32_t length = uint32_t(uint8_t(png[idat - 4])) << 24 | uint32_t(uint8_t(png[idat - 3])) << 16 |
                            uint32_t(uint8_t(png[idat - 2])) << 8 | uint32_t(uint8_t(png[idat - 1]));
    // The first quarter of the data stays sound, so decoding gets under way before it meets the
    // damage: of 1000 bytes, those from 250 on are changed.
    for (size_t i = idat + 4 + length / 4; i < idat + 4 + length; ++i) damaged[i] = char(damaged[i] ^ 0x5a);
    // The checksum is made over the type and the damaged data, hence length + 4 bytes from the
    // type on. With the old one the chunk would be refused before its data was decoded.
    damaged.replace(idat + 4 + length, 4, bigEndian(crc32Of(damaged.substr(idat, length + 4))));
    for (const std::string& bytes : {damaged, png.substr(0, png.size() / 2), png.substr(0, 100)}) {
        const size_t before = imageCodec::libraryBlocksForTests();
        RgbaImage out;
        std::string why;
        EXPECT_FALSE(imageCodec::decodePng(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), out, &why));
        EXPECT_EQ(why, "a damaged or cut-short PNG file");
        EXPECT_EQ(imageCodec::libraryBlocksForTests(), before) << bytes.size() << " bytes";
    }
    // After a success the count has to be back as well: the pixels handed out live in the image's
    // own vector, not in the library's memory.
    const size_t before = imageCodec::libraryBlocksForTests();
    RgbaImage out;
    EXPECT_TRUE(imageCodec::decodePng(encoded.data(), encoded.size(), out));
    EXPECT_EQ(out.width, 200);
    EXPECT_EQ(imageCodec::libraryBlocksForTests(), before);
}

// Only packing gives the table a pack is compiled with: a compiled pack that
// is missing, or older than its pack image (its compile failed or was cut
// short), has the pack built and compiled again.
TEST_F(SpriteCompileTest, APackWhoseCompiledFileIsMissingOrOlderIsCompiledAgain) {
    putPng("src/ui/a.png", makeImage(4, 4, 5));
    put("src/spritePackWindows.csv", "/ui/a.png,hud\n");
    const std::string compiled = "assets/spritePack/hud/pack.png";
    struct Case {
        const char* what;
        std::function<void()> damage;
    };
    // The second case needs both steps: the file exists but is unreadable, and its time is put
    // before that of the pack image, which the build has just written with the present time.
    const Case cases[] = {
        {"lost", [&] { std::filesystem::remove(m_tree.at(compiled)); }},
        {"older than the pack image",
         [&] {
             m_tree.write(compiled, "cut short");
             setTime(compiled, 500000);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a pack that is whole, which the next line confirms, so the damage
        // is the only reason for the second build to make it again.
        build();
        ASSERT_TRUE(readCompiled(compiled).hasSubSprites);
        c.damage();
        build();
        ASSERT_TRUE(m_tree.exists(compiled));
        const SpriteFileData pack = readCompiled(compiled);
        EXPECT_TRUE(pack.hasSubSprites);
        EXPECT_EQ(pack.subSprites.size(), 1u);
    }
}

// A record names the pack its image is in: when the pack list moves an image
// into or out of a pack, its compiled file is made again.
TEST_F(SpriteCompileTest, AnImageWhosePackChangedIsCompiledAgain) {
    putPng("src/ui/a.png", makeImage(4, 4, 5));
    putPng("src/ui/b.png", makeImage(4, 4, 6));
    put("src/spritePackWindows.csv", "/ui/a.png,hud\n/ui/b.png,hud\n");
    build();
    ASSERT_EQ(readCompiled("assets/ui/a.png").base.pack, "hud");
    struct Case {
        const char* list;
        const char* aPack;
        const char* bPack;
    };
    // A missing line and a line with nothing after the comma mean the same: a.png is out of its
    // pack by the first way in the first list, b.png by the second way in the second and by the
    // first way in the third.
    const Case cases[] = {
        {"/ui/b.png,hud\n", "", "hud"},              // a taken out of its pack
        {"/ui/a.png,hud\n/ui/b.png,\n", "hud", ""},  // a back in, b out
        {"/ui/a.png,tray\n", "tray", ""},            // a moved to another pack
    };
    // Each list is newer than everything built before it.
    long time = long(std::time(nullptr));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        // The times run 100 seconds further ahead for each list, so it stays newer than the files
        // the earlier builds wrote, which carry the present time.
        put("src/spritePackWindows.csv", c.list, time += 100);
        build();
        for (const auto& [rel, pack] : {std::pair{"assets/ui/a.png", c.aPack}, std::pair{"assets/ui/b.png", c.bPack}}) {
            const SpriteFileData data = readCompiled(rel);
            EXPECT_EQ(data.base.pack, pack) << rel;
            // Levels are empty exactly when a pack is named: leaving a pack has to bring the
            // pixels back into the image's own file, and joining one has to take them out.
            EXPECT_EQ(data.base.levels.empty(), *pack != '\0') << rel << ": pixels only outside a pack";
        }
    }
}

// A data tree that cannot be written (read-only or full) still starts: each
// output that cannot be written is one "error" line, never the fatal box, and
// the next build tries again.
TEST_F(SpriteCompileTest, OutputsThatCannotBeWrittenAreLoggedNotFatal) {
    putPng("src/ui/a.png", makeImage(4, 4, 5));
    putPng("src/ui/b.png", makeImage(4, 4, 6));
    put("src/spritePackWindows.csv", "/ui/a.png,hud\n");
    // A folder where b's settings file would go, and a file where the output
    // folders would go: no write there can succeed, not even as root.
    std::filesystem::create_directories(m_tree.at("src/ui/b.png.xml"));
    m_tree.write("blocked", "a file, not a folder");
    // Both output mounts now lead below a plain file, so the folders they need cannot be created;
    // the sources stay where they were.
    fs::mount("/assets", new fs::MountImplFopen(m_tree.at("blocked/assets")));
    fs::mount("/spritePack", new fs::MountImplFopen(m_tree.at("blocked/packs")));
    build();
    EXPECT_TRUE(m_log.lines("engError").empty());
    EXPECT_TRUE(m_log.saw("error", "sprite pack /spritePack/hud/pack.png could not be written"));
    EXPECT_TRUE(m_log.saw("error", "/assets/ui/b.png could not be written; it is compiled again next time"));
    // b.png has no registration point, so the build works one out and tries to store it where the
    // folder is in the way.
    EXPECT_TRUE(m_log.saw("error", "/assetsSrc/ui/b.png.xml could not be written"));
}

// The step never writes outside the data tree through a folder link: not a
// settings file beside a source reached through a link (the walk of a mount
// that refuses links out passes one by, without a line), and not an output
// whose folder is a link.
TEST_F(SpriteCompileTest, NothingIsWrittenThroughAFolderLink) {
    // A second scratch folder, outside the data tree; both links lead into it, so anything written
    // through them would show up here.
    ScratchFolder elsewhere;
    putPng("src/a.png", makeImage(4, 4, 5));
    putPng("src/away/b.png", makeImage(4, 4, 6));
    elsewhere.write("away/.keep", "");
    std::vector<uint8_t> png;
    ASSERT_TRUE(imageCodec::encodePng(makeImage(4, 4, 7), png));
    // A real image that would compile if it were reached, so that only the link can be the reason
    // it is left out.
    elsewhere.write("outdir/c.png", std::string(png.begin(), png.end()));
    // One link on each side: this one would lead the walk of the sources out of the tree, the next
    // one the writing of outputs.
    std::filesystem::create_directory_symlink(elsewhere.at("outdir"), m_tree.at("src/outdir"));
    std::filesystem::create_directory_symlink(elsewhere.at("away"), m_tree.at("assets/away"));
    build();
    EXPECT_TRUE(m_log.lines("engError").empty());
    EXPECT_FALSE(elsewhere.exists("outdir/c.png.xml"));
    EXPECT_FALSE(m_tree.exists("assets/outdir"));
    EXPECT_FALSE(m_log.saw("error", "skipped the folder link " + m_tree.at("src/outdir")));
    // The .keep file made the folder exist and has to remain the only thing in it: not even a
    // partial or temporary file may be left there.
    EXPECT_EQ(elsewhere.list("away"), std::vector<std::string>{".keep"});
    EXPECT_TRUE(m_log.saw("error", "/assets/away/b.png could not be written"));
    // An ordinary image of the same build still has to be compiled, so a refused link costs only
    // what lies behind it.
    EXPECT_TRUE(m_tree.exists("assets/a.png"));
}

// The source folder holds only its .keep file. The result is false and no path is reported to
// keep, so false is what tells this apart from a build after which every file not reported is left
// over, as the old pack here would seem to be.
TEST_F(SpriteCompileTest, WithoutSourcesNothingIsBuiltOrCleaned) {
    put("packs/p/pack.png", "pack");
    EXPECT_FALSE(build());
    EXPECT_TRUE(m_kept.empty());
}

}  // namespace
