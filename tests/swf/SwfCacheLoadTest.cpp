// A movie's cache on disk: written after tessellation, read back by the next
// load while fresh, ignored when the movie is newer or the cache is broken.

#include "SwfTestSupport.h"
#include "fs/FileSystem.h"
#include "fs/FsTestSupport.h"
#include "fs/MountImplFopen.h"
#include "swf/SwfTessellator.h"

#include <chrono>
#include <filesystem>

namespace {

class SwfCacheLoadTest : public SwfTest {
protected:
    void SetUp() override {
        SwfTest::SetUp();
        m_folder.write("assets/m.swf", movieBytes());
        std::filesystem::create_directories(m_folder.at("swfCache"));
        fs::resetForTests();
        fs::mount("/assets", new fs::MountImplFopen(m_folder.at("assets")));
        fs::mount("/swfCache", new fs::MountImplFopen(m_folder.at("swfCache")));
    }
    static std::string movieBytes() {
        swfw::TagStream tags;
        tags.defineShape(1, square(1));
        tags.defineShape(1, square(2, 300));
        tags.defineSprite(10, 1, timeline({{place(1, 1)}}));
        return movie(tags);
    }
    static StrongPtr<Swf> load() {
        StrongPtr<Swf> swf(new Swf);
        swf->load("/m.swf");
        return swf;
    }
    void age(const std::string& rel, int seconds) {
        const auto t = std::filesystem::last_write_time(m_folder.at(rel));
        std::filesystem::last_write_time(m_folder.at(rel), t - std::chrono::seconds(seconds));
    }
    ScratchFolder m_folder;
};

TEST_F(SwfCacheLoadTest, AWrittenCacheGivesTheNextLoadItsTessellationsAndScales) {
    StrongPtr<Swf> first = load();
    EXPECT_TRUE(first->cacheMissing);
    for (int id : {1, 2}) {
        SwfTessellator(first.get(), shape(*first, id)).run();
        shape(*first, id)->tessellated = true;
    }
    shape(*first, 1)->referenced = true;
    sprite(*first, 10)->displayScale = 0.5f;
    ASSERT_TRUE(first->writeCache());

    StrongPtr<Swf> second = load();
    EXPECT_FALSE(second->cacheMissing);
    const SwfShape* cached = shape(*second, 1);
    ASSERT_TRUE(cached->tessellated);
    ASSERT_EQ(cached->triangles.size(), 1u);
    EXPECT_FALSE(cached->triangles[0].empty());
    EXPECT_EQ(cached->triangles, shape(*first, 1)->triangles);
    ASSERT_EQ(cached->vertices.size(), shape(*first, 1)->vertices.size());
    for (size_t i = 0; i < cached->vertices.size(); ++i) {
        EXPECT_EQ(cached->vertices[i].x(), shape(*first, 1)->vertices[i].x());
        EXPECT_EQ(cached->vertices[i].y(), shape(*first, 1)->vertices[i].y());
    }
    EXPECT_FALSE(shape(*second, 2)->tessellated);  // never referenced: not cached
    EXPECT_EQ(sprite(*second, 10)->displayScale, 0.5f);

    // A newer movie makes the cache stale.
    age("swfCache/m.swf", 10);
    StrongPtr<Swf> third = load();
    EXPECT_TRUE(third->cacheMissing);
    EXPECT_FALSE(shape(*third, 1)->tessellated);
}

// A movie or cache past 4 GiB is refused whole: a size cut to 32 bits would
// read only its first bytes (here a whole good file) and take them for the file.
TEST_F(SwfCacheLoadTest, FilesPast4GiBAreRefusedNotReadInPart) {
    StrongPtr<Swf> first = load();
    for (int id : {1, 2}) {
        SwfTessellator(first.get(), shape(*first, id)).run();
        shape(*first, id)->tessellated = true;
    }
    ASSERT_TRUE(first->writeCache());
    struct Case {
        const char* grown;
        bool movieRead;
    };
    for (const Case& c : {Case{"swfCache/m.swf", true}, Case{"assets/m.swf", false}}) {
        SCOPED_TRACE(c.grown);
        m_folder.growSparse(c.grown, int64_t(1) << 32);
        LogCapture log("swfLoad");
        StrongPtr<Swf> again = load();
        EXPECT_TRUE(log.saw("more than a file of ours can be"));
        EXPECT_EQ(shape(*again, 1) != nullptr, c.movieRead);
        EXPECT_EQ(again->cacheMissing, c.movieRead) << "an unread movie asks for no cache";
    }
}

TEST_F(SwfCacheLoadTest, ABrokenOrMismatchedCacheIsNotTrusted) {
    struct Case {
        const char* what;
        std::string bytes;
        bool logged;
    } cases[] = {
        {"empty", "", false},
        {"cut short", std::string("\x03\0\0\0\x05\0\0", 7), true},
        // Another version is out of date, not broken: no message.
        {"version 2", std::string("\x02\0\0\0\0\0\0\0\x0c\0\0\0\0\0\0\0", 16), false},
        // Shape 1 with one vertex and two fills where the movie has one.
        {"fill count",
         std::string("\x03\0\0\0\0\0\0\0\x24\0\0\0"
                     "\x01\0\0\0"
                     "\0\0\0\0\0\0\0\0"
                     "\x02\0\0\0\0\0\0\0\0\0\0\0"
                     "\x01\0\0\0\x01\0\0\0\x0c\0\0\0",
                     48),
         false},
    };
    for (const Case& c : cases) {
        const size_t before = m_log.lines().size();
        m_folder.write("swfCache/m.swf", c.bytes);
        age("assets/m.swf", 10);
        StrongPtr<Swf> swf = load();
        EXPECT_TRUE(swf->cacheMissing) << c.what;
        EXPECT_FALSE(shape(*swf, 1)->tessellated) << c.what;
        EXPECT_EQ(m_log.lines().size() > before, c.logged) << c.what;
    }
}

}  // namespace
