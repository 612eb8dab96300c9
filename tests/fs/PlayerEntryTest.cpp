#include "fs/FsTestSupport.h"

#include "LogCapture.h"
#include "fs/MountImplFopen.h"

#include <filesystem>

class PlayerEntryTest : public FsTest {
protected:
    void SetUp() override {
        FsTest::SetUp();
        fs::mount("/s", new fs::MountImplFopen(m_save.path()));
    }
    ScratchFolder m_save;
};

// What stands where a file is read is opened only when it is a regular file,
// and never waited on: a FIFO would hold the read until someone writes into
// it, a device may never end. A player's file is also refused past its bound.
TEST_F(PlayerEntryTest, AReadOpensOnlyARegularFileAndNeverWaitsOnWhatStandsThere) {
    FifoWatchdog watchdog(m_save.path());
    for (const SpecialEntry& entry : specialEntries()) {
        SCOPED_TRACE(entry.what);
        std::filesystem::remove_all(m_save.at("entry"));
        if (!entry.make(m_save.at("entry"))) continue;
        fs::OpenOpts opts("/s/entry");
        opts.maxBytes = fs::kMaxPlayerFileBytes;
        m_errors.clear();
        EXPECT_FALSE(fs::open(opts));
        ASSERT_EQ(m_errors.size(), 1u);
        EXPECT_NE(m_errors[0].find(std::string("(") + entry.why), std::string::npos) << m_errors[0];
        opts.errorIfMissing = false;
        EXPECT_FALSE(fs::open(opts));
        EXPECT_EQ(m_errors.size(), 1u) << "a quiet read stays quiet";

        const fs::RefusedLink refused = fs::refusedEntry("/s/entry", fs::PlayerEntry::File);
        EXPECT_EQ(refused.path, "/s/entry");
        EXPECT_EQ(refused.why.rfind(entry.why, 0), 0u) << refused.why;
    }
    // A file within the bound, and nothing at all, are not in the way.
    std::filesystem::remove_all(m_save.at("entry"));
    EXPECT_EQ(fs::refusedEntry("/s/entry", fs::PlayerEntry::File).path, "");
    m_save.write("entry", "<gos/>");
    EXPECT_EQ(fs::refusedEntry("/s/entry", fs::PlayerEntry::File).path, "");
    // Where a folder belongs, a folder is not in the way, and a file is.
    const fs::RefusedLink file = fs::refusedEntry("/s/entry/", fs::PlayerEntry::Folder);
    EXPECT_EQ(file.path, "/s/entry");
    EXPECT_EQ(file.why, "it is a file, not a folder");
    std::filesystem::remove_all(m_save.at("entry"));
    std::filesystem::create_directory(m_save.at("entry"));
    EXPECT_EQ(fs::refusedEntry("/s/entry/", fs::PlayerEntry::Folder).path, "");
    // What is no folder where a folder above the entry belongs is in the way too.
    std::filesystem::remove_all(m_save.at("entry"));
    ASSERT_EQ(mkfifo(m_save.at("entry").c_str(), 0644), 0);
    const fs::RefusedLink above = fs::refusedEntry("/s/entry/ship/objects.xml", fs::PlayerEntry::File);
    EXPECT_EQ(above.path, "/s/entry");
    EXPECT_EQ(above.why, "/s/entry: it is a FIFO, not a folder");
}

// A folder link that leads back into the save folder is passed by the walk
// and set aside, hidden, by what needs its name. The next start's sweep of
// the save folder does not name it again.
TEST_F(PlayerEntryTest, AFolderLinkSetAsideIsNotToldAgainAtTheNextStart) {
    std::filesystem::create_directories(m_save.at("objects"));
    std::filesystem::create_directory_symlink(m_save.path(), m_save.at("objects/playerData"));
    LogCapture log("error");
    EXPECT_TRUE(fs::setAside("/s/objects/playerData", fs::hiddenAsideName("/s/objects/playerData", ".unreadable"),
                             {"player data", "it is a folder link that the game does not follow", "", ""}));
    ASSERT_TRUE(std::filesystem::is_symlink(m_save.at("objects/.playerData.unreadable")));
    EXPECT_EQ(log.lines().size(), 1u);
    fs::removeStaleTempFiles(m_save.path(), 60);
    EXPECT_EQ(log.lines().size(), 1u) << log.lines().back();
}
