#include "fs/FsTestSupport.h"
#include "fs/MountImplFopen.h"

class RenameTest : public FsTest {
protected:
    void SetUp() override {
        FsTest::SetUp();
        fs::mount("/a", new fs::MountImplFopen(m_a.path()));
        fs::mount("/b", new fs::MountImplFopen(m_b.path()));
        fs::alias("/a/linked", "/a/real");
    }
    ScratchFolder m_a, m_b;
};

TEST_F(RenameTest, FilesAndFoldersMoveWithinAMount) {
    m_a.write("one.txt", "1");
    m_a.write("dir/x.txt", "x");
    EXPECT_TRUE(fs::rename("/a/one.txt", "/a/two.txt"));
    EXPECT_EQ(m_a.read("two.txt"), "1");
    EXPECT_FALSE(m_a.exists("one.txt"));

    EXPECT_TRUE(fs::isFolder("/a/dir"));
    EXPECT_TRUE(fs::isFolder("/a/dir/"));
    EXPECT_TRUE(fs::rename("/a/dir/", "/a/moved"));
    EXPECT_EQ(m_a.read("moved/x.txt"), "x");
    EXPECT_FALSE(fs::isFolder("/a/dir"));
    EXPECT_FALSE(fs::isFolder("/a/two.txt"));
    EXPECT_TRUE(m_errors.empty()) << errors();
}

TEST_F(RenameTest, AFolderNeverReplacesOneWithFilesAndMountsAreNotCrossed) {
    m_a.write("src/x.txt", "x");
    m_a.write("dst/keep.txt", "keep");
    EXPECT_FALSE(fs::rename("/a/src", "/a/dst"));
    EXPECT_EQ(m_a.read("dst/keep.txt"), "keep");
    EXPECT_FALSE(fs::rename("/a/src/x.txt", "/b/x.txt"));
    EXPECT_TRUE(m_a.exists("src/x.txt"));
    EXPECT_FALSE(fs::rename("/a/src/x.txt", "/a/../x.txt"));
    EXPECT_EQ(m_errors.size(), 3u) << errors();
}

TEST_F(RenameTest, AFreeNameSkipsFilesAndFoldersAlike) {
    m_a.write("kept.bad", "1");
    m_a.write("kept.bad-2/x.txt", "x");
    EXPECT_EQ(fs::freeName("/a/kept.bad"), "/a/kept.bad-3");
    EXPECT_EQ(fs::freeName("/a/fresh"), "/a/fresh");
}
