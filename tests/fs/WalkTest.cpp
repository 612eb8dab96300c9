#include "FsTestSupport.h"

#include "fs/MountImplFopen.h"
#include "fs/MountImplPack.h"

#include "LogCapture.h"

#include <algorithm>
#include <filesystem>
#include <functional>

namespace {

class WalkTest : public FsTest {
protected:
    void SetUp() override {
        FsTest::SetUp();
        m_root.write("data/sfx/a.wav", "");
        m_root.write("data/sfx/b.WAV", "");
        m_root.write("data/sfx/m.ogg", "");
        m_root.write("data/sfx/xpng", "");
        m_root.write("data/sfx/.hidden.wav", "");
        m_root.write("data/sfx/.git/c.wav", "");
        m_root.write("data/sfx/sub/c.wav", "");
        m_root.write("data/sfx/skip/d.wav", "");
        fs::mount("/root", new fs::MountImplFopen(m_root.path()));
        fs::alias("/sfx", "/root/data/sfx");
    }

    // Every name met, folders with a trailing "/", in walk order; folders
    // named "skip" are not walked.
    std::vector<std::string> walkAll(const std::string& path) {
        std::vector<std::string> seen;
        std::function<fs::WalkInfo(std::string)> info = [&](std::string prefix) {
            return fs::WalkInfo([&seen, prefix](const std::string& n) { seen.push_back(prefix + n); },
                                [&info, &seen, prefix](const std::string& n) {
                                    seen.push_back(prefix + n + "/");
                                    return n == "skip" ? fs::WalkInfo(true) : info(prefix + n + "/");
                                });
        };
        fs::walk(path, info(""));
        return seen;
    }
    static std::vector<std::string> flat(const std::vector<fs::GlobRet>& r) {
        std::vector<std::string> out;
        for (const fs::GlobRet& g : r) out.push_back(g.folder + g.name);
        return out;
    }

    ScratchFolder m_root;
};

TEST_F(WalkTest, GlobMatchesEndingsCaseSensitively) {
    struct Case {
        const char* extensions;
        std::vector<std::string> expected;
    } cases[] = {
        {".wav", {"/a.wav", "/sub/c.wav"}},
        {".wav.ogg", {"/a.wav", "/m.ogg", "/sub/c.wav"}},
        {"png", {"/xpng"}},
        {"xml.png", {}},
        {"", {"/a.wav", "/b.WAV", "/m.ogg", "/sub/c.wav", "/xpng"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extensions);
        std::vector<fs::GlobRet> results;
        results.push_back(fs::GlobRet{"/kept/", "earlier"});
        fs::glob("/sfx", c.extensions, results);
        std::vector<std::string> expected = c.expected;
        expected.insert(expected.begin(), "/kept/earlier");
        std::vector<std::string> got = flat(results);
        // The skip folder is walked by glob; leave it out of the comparison.
        got.erase(std::remove(got.begin(), got.end(), "/skip/d.wav"), got.end());
        EXPECT_EQ(got, expected);
    }
}

TEST_F(WalkTest, WalkListsTheMountThenChildNodes) {
    fs::alias("/sfx/zz", "/root/data/sfx/sub");   // a child node, met after the folder listing
    fs::alias("/sfx/sub", "/root/data/sfx/sub");  // also an OS folder: met twice
    std::vector<std::string> expected = {"a.wav", "b.WAV", "m.ogg",     "skip/", "sub/",    "sub/c.wav",
                                         "xpng",  "sub/",  "sub/c.wav", "zz/",   "zz/c.wav"};
    EXPECT_EQ(walkAll("/sfx"), expected);
    EXPECT_EQ(walkAll("/sfx/"), expected);
    EXPECT_EQ(walkAll("/sfx///"), expected);
    // Below the last node only the mount lists.
    EXPECT_EQ(walkAll("/root/data/sfx/sub"), (std::vector<std::string>{"c.wav"}));
    EXPECT_EQ(walkAll("/sfx/sub"), (std::vector<std::string>{"c.wav"}));
}

TEST_F(WalkTest, SkippedChildNodeIsNotWalked) {
    fs::alias("/sfx/skip", "/root/data/sfx/sub");
    std::vector<std::string> seen = walkAll("/sfx");
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "skip/"), 2);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "skip/c.wav"), 0);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "skip/d.wav"), 0);
}

TEST_F(WalkTest, MissingAndUnmountedFoldersListNothing) {
    EXPECT_TRUE(walkAll("/sfx/none").empty());
    EXPECT_TRUE(walkAll("/nothere").empty());
    EXPECT_EQ(errors(), "");
    EXPECT_TRUE(walkAll("/sfx/../..").empty());
    EXPECT_EQ(m_errors.size(), 1u);
}

TEST_F(WalkTest, PackFoldersWalkAndSkipLikeOsFolders) {
    ScratchFolder tmp;
    StrongPtr<fs::MountImplPack> pack(new fs::MountImplPack(tmp.at("p.pack")));
    fs::mount("/sfx/pack", pack.get());
    pack->setFrozen(false);
    for (const char* p : {"/sfx/pack/z.wav", "/sfx/pack/skip/s.wav", "/sfx/pack/in/y.wav"}) writeVirtual(p, "");
    EXPECT_EQ(walkAll("/sfx/pack"), (std::vector<std::string>{"z.wav", "in/", "in/y.wav", "skip/"}));
    std::vector<fs::GlobRet> results;
    fs::glob("/sfx", ".wav", results);
    std::vector<std::string> got = flat(results);
    EXPECT_NE(std::find(got.begin(), got.end(), "/pack/in/y.wav"), got.end());
    EXPECT_NE(std::find(got.begin(), got.end(), "/pack/skip/s.wav"), got.end());
}

}  // namespace

TEST_F(WalkTest, FilesInListsOnlyTheFolderItself) {
    EXPECT_EQ(fs::filesIn("/sfx/"), (std::vector<std::string>{"a.wav", "b.WAV", "m.ogg", "xpng"}));
    EXPECT_TRUE(fs::filesIn("/sfx/none/").empty());
}

// A folder link is followed only to a folder inside its mount that the walk is
// not already in: one leading out of the mount could hand the data build
// files from anywhere, one leading back up would nest the tree without end.
// Each skipped link is one "error" line, however many walks meet it.
TEST_F(WalkTest, FolderLinksOutOfTheMountOrBackUpAreNotFollowed) {
    ScratchFolder outside;
    outside.write("secret.wav", "");
    m_root.write("data/other/e.wav", "");
    struct Case {
        const char* link;
        std::string target;
        std::vector<std::string> extra;  // what the link adds to the walk
        size_t lines;
    };
    const Case cases[] = {
        // Out: passed by without a line, as passing it by fails nothing.
        {"out", outside.path(), {}, 0}, {"up", "..", {}, 1},           {"here", ".", {}, 1},
        {"top", m_root.path(), {}, 1},  {"sub/loop", "../sub", {}, 1}, {"sibling", "../other", {"/sibling/e.wav"}, 0},
        {"dangling", "nowhere", {}, 0},  // no folder: met as a file that no ".wav" matches
    };
    const std::vector<std::string> own = {"/a.wav", "/skip/d.wav", "/sub/c.wav"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        const std::string path = m_root.at(std::string("data/sfx/") + c.link);
        std::filesystem::create_directory_symlink(c.target, path);
        LogCapture log("error");
        std::vector<std::string> expected = own;
        expected.insert(expected.end(), c.extra.begin(), c.extra.end());
        std::sort(expected.begin(), expected.end());
        for (int walk = 0; walk < 2; ++walk) {
            std::vector<fs::GlobRet> results;
            fs::glob("/sfx", ".wav", results);
            std::vector<std::string> found = flat(results);
            std::sort(found.begin(), found.end());
            EXPECT_EQ(found, expected);
        }
        size_t lines = 0;
        for (const std::string& line : log.lines()) lines += line.find(path + ":") != std::string::npos;
        EXPECT_EQ(lines, c.lines);
        std::filesystem::remove(path);
    }
}
