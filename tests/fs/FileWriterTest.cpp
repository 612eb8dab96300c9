#include "fs/FileWriter.h"

#include "FsTestSupport.h"
#include "fs/MountImplFopen.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include <sys/resource.h>

namespace {

class FileWriterTest : public FsTest {
protected:
    void SetUp() override {
        FsTest::SetUp();
        fs::mount("/w", new fs::MountImplFopen(m_dir.path()));
    }

    // What the writer told, in the order it told it.
    struct Told {
        std::string what;
        bool written;
        std::string cause;
    };
    fs::WriteDone tell(const std::string& what) {
        return [this, what](bool written, const std::string& cause) { m_told.push_back({what, written, cause}); };
    }

    ScratchFolder m_dir;
    std::vector<Told> m_told;
};

// Each version of the file is long and of one letter only, so a file that
// holds a part of one (or of two) shows.
std::string versionBytes(int version) { return std::string(256 * 1024, char('a' + version % 26)); }

bool isWholeVersion(const std::string& bytes, int upTo) {
    for (int v = 0; v <= upTo; ++v)
        if (bytes == versionBytes(v)) return true;
    return false;
}

// A child process runs its test again from the start and so makes a scratch
// folder of its own, which an exit would leave behind: it goes first.
[[noreturn]] void exitWriterChild(const ScratchFolder& own, int code) {
    const char* shared = std::getenv("TARNWING_WRITER_TEST_FOLDER");
    std::error_code ignored;
    if (!shared || own.path() != shared) std::filesystem::remove_all(own.path(), ignored);
    std::exit(code);
}

// In a child process: the next version, handed where files may grow to half
// a version, so that it fails part way. Exits 0 when the failure was told.
[[noreturn]] void landAVersionThatFailsPartWay(const ScratchFolder& own) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlim_t half = rlim_t(versionBytes(1).size() / 2);
    const rlimit limit{half, half};
    setrlimit(RLIMIT_FSIZE, &limit);
    fs::mount("/part", new fs::MountImplFopen(std::getenv("TARNWING_WRITER_TEST_FOLDER")));
    bool toldFailed = false;
    fs::writeFileLater("/part/ship.xml", versionBytes(1),
                       [&toldFailed](bool written, const std::string&) { toldFailed = !written; });
    fs::drainWrites();
    exitWriterChild(own, toldFailed ? 0 : 1);
}

}  // namespace

TEST_F(FileWriterTest, SavesOfOneFileLandInOrderAndTheLastOneStays) {
    m_dir.write("ship.xml", versionBytes(0));
    const int kVersions = 20;
    for (int v = 1; v <= kVersions; ++v) fs::writeFileLater("/w/ship.xml", versionBytes(v), tell(std::to_string(v)));
    EXPECT_EQ(fs::writesPending(), size_t(kVersions));
    // While they land, the file is always one whole version.
    for (int look = 0; look < 200 && fs::writesPending() > 0; ++look) {
        const std::string seen = m_dir.read("ship.xml");
        ASSERT_TRUE(isWholeVersion(seen, kVersions)) << "a file of " << seen.size() << " bytes";
        fs::finishWrites();
    }
    fs::drainWrites();
    EXPECT_EQ(fs::writesPending(), 0u);
    EXPECT_TRUE(m_dir.read("ship.xml") == versionBytes(kVersions));
    ASSERT_EQ(m_told.size(), size_t(kVersions));
    for (int v = 1; v <= kVersions; ++v) {
        EXPECT_EQ(m_told[size_t(v - 1)].what, std::to_string(v));
        EXPECT_TRUE(m_told[size_t(v - 1)].written) << m_told[size_t(v - 1)].cause;
    }
    // No temporary file is left beside it.
    EXPECT_EQ(m_dir.list(""), (std::vector<std::string>{"ship.xml"}));
    EXPECT_EQ(errors(), "");
}

TEST_F(FileWriterTest, AFailedWriteIsToldWithItsCauseInItsTurnAndTheOldFileStays) {
    m_dir.write("kept.xml/inside", "mine");  // a folder where the file must go
    m_dir.write("good.xml", "old");
    fs::writeFileLater("/w/good.xml", "first", tell("first"));
    fs::writeFileLater("/w/kept.xml", "lost", tell("folder"));
    fs::writeFileLater("/nowhere/x.xml", "lost", tell("no mount"));
    fs::writeFileLater("/w/good.xml", "last", tell("last"));
    fs::drainWrites();
    ASSERT_EQ(m_told.size(), 4u);
    EXPECT_EQ(m_told[0].what, "first");
    EXPECT_TRUE(m_told[0].written);
    EXPECT_EQ(m_told[1].what, "folder");
    EXPECT_FALSE(m_told[1].written);
    EXPECT_NE(m_told[1].cause.find(std::strerror(EISDIR)), std::string::npos) << m_told[1].cause;
    EXPECT_EQ(m_told[2].what, "no mount");
    EXPECT_FALSE(m_told[2].written);
    EXPECT_NE(m_told[2].cause.find("no mount for path"), std::string::npos) << m_told[2].cause;
    EXPECT_EQ(m_told[3].what, "last");
    EXPECT_TRUE(m_told[3].written);
    EXPECT_EQ(m_dir.read("kept.xml/inside"), "mine");
    EXPECT_EQ(m_dir.read("good.xml"), "last");
    // The writer's reports are the caller's to tell: none goes elsewhere.
    EXPECT_EQ(errors(), "");
}

TEST_F(FileWriterTest, WritesStillHandedLandBeforeTheProcessEnds) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const int kVersions = 8;
    // The child runs the test again from its start, in a scratch folder of
    // its own: it finds this one by name (and keeps the name it inherits).
    setenv("TARNWING_WRITER_TEST_FOLDER", m_dir.path().c_str(), 0);
    EXPECT_EXIT(
        {
            fs::mount("/exit", new fs::MountImplFopen(std::getenv("TARNWING_WRITER_TEST_FOLDER")));
            for (int v = 1; v <= kVersions; ++v) fs::writeFileLater("/exit/ship.xml", versionBytes(v), nullptr);
            exitWriterChild(m_dir, 0);
        },
        ::testing::ExitedWithCode(0), "");
    unsetenv("TARNWING_WRITER_TEST_FOLDER");
    const std::string landed = m_dir.read("ship.xml");
    EXPECT_TRUE(landed == versionBytes(kVersions)) << "a file of " << landed.size() << " bytes";
}

TEST_F(FileWriterTest, AWriteThatFailsPartWayLeavesTheOldFileWhole) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    m_dir.write("ship.xml", versionBytes(0));
    setenv("TARNWING_WRITER_TEST_FOLDER", m_dir.path().c_str(), 0);
    EXPECT_EXIT(landAVersionThatFailsPartWay(m_dir), ::testing::ExitedWithCode(0), "");
    unsetenv("TARNWING_WRITER_TEST_FOLDER");
    EXPECT_TRUE(m_dir.read("ship.xml") == versionBytes(0)) << "a file of " << m_dir.read("ship.xml").size() << " bytes";
    EXPECT_EQ(m_dir.list(""), (std::vector<std::string>{"ship.xml"})) << "the temporary file is taken away";
}
