#include "fs/FsTestSupport.h"

#include "LogCapture.h"
#include "fs/MountImplFopen.h"

#include <sys/stat.h>

#include <filesystem>
#include <functional>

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

// Setting aside renames to the first name at which no entry of any kind
// stands: what an archive left dated 0, a link leading nowhere, a FIFO or a
// folder (an empty one, which a plain rename of a folder would replace) is
// kept as it was, whatever is moved aside.
TEST_F(RenameTest, SettingAsideNeverReplacesAnEntryOfAnyKind) {
    using std::filesystem::file_type;
    struct Moved {
        const char* what;
        file_type type;
        std::function<void(const std::string& path)> make;
    };
    const Moved moved[] = {
        {"a file", file_type::regular, [](const std::string& p) { std::ofstream(p) << "theirs"; }},
        {"an empty folder", file_type::directory, [](const std::string& p) { std::filesystem::create_directory(p); }},
        {"a dangling link", file_type::symlink,
         [](const std::string& p) { std::filesystem::create_symlink(p + ".nowhere", p); }},
    };
    for (const TakenEntry& t : takenEntries()) {
        for (const Moved& m : moved) {
            SCOPED_TRACE(std::string(m.what) + " set aside where " + t.what + " stands");
            ScratchFolder folder;
            fs::mount("/s", new fs::MountImplFopen(folder.path()));
            t.make(folder.at(".entry.bad"));
            m.make(folder.at("entry"));
            LogCapture log("error");
            EXPECT_TRUE(fs::setAside("/s/entry", "/s/.entry.bad", {"entry", "it is broken", "goes on", "stays"}));
            EXPECT_EQ(std::filesystem::symlink_status(folder.at(".entry.bad")).type(), t.type) << "kept as it was";
            if (t.type == file_type::regular) {
                EXPECT_EQ(folder.read(".entry.bad"), "kept before");
            }
            EXPECT_EQ(std::filesystem::symlink_status(folder.at(".entry.bad-2")).type(), m.type);
            if (m.type == file_type::regular) {
                EXPECT_EQ(folder.read(".entry.bad-2"), "theirs");
            }
            EXPECT_EQ(std::filesystem::symlink_status(folder.at("entry")).type(), file_type::not_found);
            EXPECT_EQ(log.lines(), std::vector<std::string>{
                                       "entry cannot be used (it is broken); kept as /s/.entry.bad-2, goes on"});
        }
    }
    // Past a second taken name, the third.
    m_a.write("kept.bad", "1");
    std::filesystem::create_symlink(m_a.at("nowhere"), m_a.at("kept.bad-2"));
    m_a.write("kept", "new");
    LogCapture log("error");
    EXPECT_TRUE(fs::setAside("/a/kept", "/a/kept.bad", {"kept", "why", "then", "stays"}));
    EXPECT_EQ(m_a.read("kept.bad-3"), "new");
    EXPECT_EQ(m_a.read("kept.bad"), "1");
    EXPECT_TRUE(std::filesystem::is_symlink(m_a.at("kept.bad-2")));
    EXPECT_TRUE(m_errors.empty()) << errors();
}

// A folder the game works in is made where nothing stood a moment before:
// whatever has the name (a file, a dangling link, a FIFO, an empty folder)
// is kept as it was, and the folder made under the next free name.
TEST_F(RenameTest, AFreshFolderIsMadeOnlyWhereNoEntryStood) {
    for (const TakenEntry& t : takenEntries()) {
        SCOPED_TRACE(t.what);
        ScratchFolder folder;
        fs::mount("/s", new fs::MountImplFopen(folder.path()));
        std::filesystem::create_directory(folder.at("ships"));
        t.make(folder.at("ships/.work"));
        EXPECT_EQ(fs::makeFreshFolder("/s/ships/.work"), "/s/ships/.work-2/");
        EXPECT_EQ(std::filesystem::symlink_status(folder.at("ships/.work")).type(), t.type) << "kept as it was";
        EXPECT_EQ(folder.list("ships/.work-2"), std::vector<std::string>()) << "a new, empty folder";
        // The folders above it are made where missing.
        EXPECT_EQ(fs::makeFreshFolder("/s/new/.work/"), "/s/new/.work/");
        EXPECT_TRUE(std::filesystem::is_directory(folder.at("new/.work")));
    }
    EXPECT_TRUE(m_errors.empty()) << errors();
}

// Removing a folder removes what is in it and never what a link in it leads
// to: a link to a folder, to a file, or to nowhere goes as the link.
TEST_F(RenameTest, RemovingAFolderNeverFollowsALinkInIt) {
    m_a.write("progress/objects.xml", "the progress");
    m_a.write("ship/objects.xml", "a ship");
    m_a.write("ship/deeper/more.xml", "more");
    std::filesystem::create_directory_symlink(m_a.at("progress"), m_a.at("ship/toFolder"));
    std::filesystem::create_directory_symlink("../progress", m_a.at("ship/deeper/toFolderRelative"));
    std::filesystem::create_symlink(m_a.at("progress/objects.xml"), m_a.at("ship/toFile"));
    std::filesystem::create_symlink(m_a.at("gone"), m_a.at("ship/toNowhere"));
    ASSERT_EQ(mkfifo(m_a.at("ship/fifo").c_str(), 0644), 0);
    EXPECT_TRUE(fs::removeTree("/a/ship/"));
    EXPECT_EQ(m_a.list(""), std::vector<std::string>{"progress"});
    EXPECT_EQ(m_a.list("progress"), std::vector<std::string>{"objects.xml"});
    EXPECT_EQ(m_a.read("progress/objects.xml"), "the progress");
    // A link itself goes as the link; nothing there is no failure.
    std::filesystem::create_directory_symlink(m_a.at("progress"), m_a.at("pointer"));
    EXPECT_TRUE(fs::removeTree("/a/pointer"));
    EXPECT_TRUE(fs::removeTree("/a/pointer"));
    EXPECT_EQ(m_a.list(""), std::vector<std::string>{"progress"});
    EXPECT_EQ(m_a.read("progress/objects.xml"), "the progress");
    EXPECT_TRUE(m_errors.empty()) << errors();
}
