#include "FsTestSupport.h"

#include "LogCapture.h"
#include "fs/MountImplFopen.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace {

class VirtualPathTest : public FsTest {
protected:
    void SetUp() override {
        FsTest::SetUp();
        m_a.write("x.txt", "A/x");
        m_a.write("sub/y.txt", "A/sub/y");
        m_a.write("sub/deeper/w.txt", "A/sub/deeper/w");
        m_a.write("inner/z.txt", "A/inner/z (hidden by the nested mount)");
        m_b.write("z.txt", "B/z");
        fs::mount("/m", new fs::MountImplFopen(m_a.path()));
        fs::mount("/m/inner", new fs::MountImplFopen(m_b.path() + "/"));
        fs::alias("/al", "/m/sub");
        fs::alias("/al2", "/al/deeper");  // a target running through an earlier alias
    }
    ScratchFolder m_a, m_b;
};

TEST_F(VirtualPathTest, PathsReachTheFilesOfTheirMounts) {
    struct Case {
        const char* path;
        const char* content;
        const char* error;  // part of the report, or "" for none
    } cases[] = {
        {"/m/x.txt", "A/x", ""},
        {"m\\x.txt", "A/x", ""},
        {"//m//x.txt", "A/x", ""},
        {"/m/sub/y.txt", "A/sub/y", ""},
        {"/m/sub\\deeper/w.txt", "A/sub/deeper/w", ""},
        {"/m/inner/z.txt", "B/z", ""},
        {"/al/y.txt", "A/sub/y", ""},
        {"/al/deeper/w.txt", "A/sub/deeper/w", ""},
        {"/al2/w.txt", "A/sub/deeper/w", ""},
        {"/M/x.txt", nullptr, "Bad File at //M/x.txt, 1 0 1: no mount for path"},
        {"/nothere/a.xml", nullptr, "Bad File at //nothere/a.xml, 1 0 1: no mount for path"},
        {"/m/missing.txt", nullptr, "Bad File at /m/missing.txt, 1 0 1: os path"},
        // A missing file behind an alias is named by its canonical path.
        {"/al/q.txt", nullptr, "Bad File at /m/sub/q.txt, 1 0 1: os path"},
        {"/m", nullptr, "Bad File at /m/, 1 0 1: os path"},
        {"/m/sub", nullptr, "Bad File at /m/sub/, 1 0 1: os path"},  // a node made by the alias
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        m_errors.clear();
        StrongPtr<fs::File> f = fs::open(fs::OpenOpts(c.path));
        if (c.content) {
            ASSERT_TRUE(f);
            std::string got(64, '\0');
            got.resize(static_cast<size_t>(f->read(&got[0], 64)));
            EXPECT_EQ(got, c.content);
            EXPECT_EQ(errors(), "");
        } else {
            EXPECT_FALSE(f);
            ASSERT_EQ(m_errors.size(), 1u);
            EXPECT_EQ(m_errors[0].rfind(c.error, 0), 0u) << m_errors[0];
        }
    }
}

TEST_F(VirtualPathTest, QuietReadOfMissingFileReportsNothing) {
    fs::OpenOpts opts("/nothere/a.xml");
    opts.errorIfMissing = false;
    EXPECT_FALSE(fs::open(opts));
    opts.path = "/m/missing.txt";
    EXPECT_FALSE(fs::open(opts));
    EXPECT_EQ(errors(), "");
}

TEST_F(VirtualPathTest, PathsThatCouldEscapeTheirMountAreRefused) {
    const std::string cases[] = {
        "/m/../escape.txt",
        "/m/./x.txt",
        "/m/sub\\..\\..\\escape.txt",
        "..",
        "/al/..",
        std::string("/m/x.txt\0/../../escape.txt", 26),
    };
    for (const std::string& path : cases) {
        SCOPED_TRACE(path);
        m_errors.clear();
        EXPECT_FALSE(fs::open(fs::OpenOpts(path)));
        fs::OpenOpts w(path);
        w.read = false;
        EXPECT_FALSE(fs::open(w));
        fs::remove(path);
        EXPECT_EQ(fs::modTime(path), 0);
        ASSERT_EQ(m_errors.size(), 4u);
        EXPECT_NE(m_errors[0].find("\"..\" components"), std::string::npos) << m_errors[0];
    }
    EXPECT_TRUE(m_a.exists("x.txt"));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(m_a.path()).parent_path() / "escape.txt"));
    // Names that merely contain dots are ordinary names.
    m_errors.clear();
    EXPECT_TRUE(writeVirtual("/m/..hidden/a..b.txt", "ok"));
    EXPECT_EQ(m_a.read("..hidden/a..b.txt"), "ok");
    EXPECT_EQ(errors(), "");
}

TEST_F(VirtualPathTest, MountAndAliasReplaceEarlierEntries) {
    ScratchFolder c;
    c.write("x.txt", "C/x");
    fs::mount("/m/inner", new fs::MountImplFopen(c.path()));
    EXPECT_EQ(readVirtual("/m/inner/x.txt"), "C/x");
    fs::alias("/al", "/m/inner");
    EXPECT_EQ(readVirtual("/al/x.txt"), "C/x");
    EXPECT_EQ(readVirtual("/al/y.txt"), "<missing>");
}

TEST_F(VirtualPathTest, SizeKeepsThePosition) {
    StrongPtr<fs::File> f = fs::open(fs::OpenOpts("/m/sub/y.txt"));
    ASSERT_TRUE(f);
    char two[2];
    ASSERT_EQ(f->read(two, 2), 2);
    EXPECT_EQ(f->size(), 7);
    EXPECT_EQ(f->tell(), 2);
    f->seekFromEnd(-1);
    ASSERT_EQ(f->read(two, 1), 1);
    EXPECT_EQ(two[0], 'y');
}

TEST_F(VirtualPathTest, WriteReplacesTheFileOnlyWhenClosed) {
    fs::OpenOpts opts("/m/x.txt");
    opts.read = false;
    StrongPtr<fs::File> f = fs::open(opts);
    ASSERT_TRUE(f);
    ASSERT_TRUE(f->writeAll("new", 3));
    f->flush();
    EXPECT_EQ(m_a.read("x.txt"), "A/x");
    EXPECT_TRUE(f->close());
    EXPECT_EQ(m_a.read("x.txt"), "new");
    EXPECT_TRUE(f->close());  // a second close does nothing
    // No temporary file is left beside it.
    EXPECT_EQ(m_a.list(""), (std::vector<std::string>{"inner", "sub", "x.txt"}));
    // Releasing the last reference closes too.
    ASSERT_TRUE((f = fs::open(opts)));
    f->writeAll("newer", 5);
    f = nullptr;
    EXPECT_EQ(m_a.read("x.txt"), "newer");
}

TEST_F(VirtualPathTest, WriteCreatesMissingFolders) {
    EXPECT_TRUE(writeVirtual("/m/new/deep/er/file.bin", std::string("\0\1\2", 3)));
    EXPECT_EQ(m_a.read("new/deep/er/file.bin"), std::string("\0\1\2", 3));
    EXPECT_EQ(errors(), "");
}

TEST_F(VirtualPathTest, WriteThatCannotOpenIsReported) {
    // A folder component that is a file: no retry can help.
    EXPECT_FALSE(writeVirtual("/m/x.txt/y.txt", "z"));
    ASSERT_EQ(m_errors.size(), 1u);
    EXPECT_EQ(m_errors[0].rfind("Bad File at /m/x.txt/y.txt, 0 0 1: os path ", 0), 0u) << m_errors[0];
    m_errors.clear();
    EXPECT_FALSE(writeVirtual("/m/sub", "z"));
    EXPECT_EQ(m_errors.size(), 1u);
    EXPECT_EQ(readVirtual("/m/sub/y.txt"), "A/sub/y");
}

TEST_F(VirtualPathTest, CopyModTimeAndRemove) {
    EXPECT_TRUE(fs::copyFile("/al2/copy.txt", "/m/x.txt"));
    EXPECT_EQ(m_a.read("sub/deeper/copy.txt"), "A/x");
    EXPECT_GT(fs::modTime("/al2/copy.txt"), 1600000000);
    fs::remove("/al2/copy.txt");
    EXPECT_FALSE(m_a.exists("sub/deeper/copy.txt"));
    EXPECT_EQ(fs::modTime("/al2/copy.txt"), 0);
    fs::remove("/al2/copy.txt");  // removing a missing file is no error
    EXPECT_EQ(fs::modTime("/nothere/x"), 0);
    EXPECT_EQ(errors(), "");

    // A missing source leaves the destination alone and is reported.
    EXPECT_FALSE(fs::copyFile("/m/x.txt", "/m/none.txt"));
    EXPECT_EQ(m_a.read("x.txt"), "A/x");
    EXPECT_EQ(m_errors.size(), 1u);
}

TEST_F(VirtualPathTest, XmlRoundTripKeepsLongValuesWhole) {
    std::string longValue(5000, 'v');
    longValue += "<&>\"end";
    TiXmlDocument doc;
    TiXmlElement* root = new TiXmlElement("root");
    root->SetAttribute("attr", longValue.c_str());
    root->LinkEndChild(new TiXmlText(longValue.c_str()));
    doc.LinkEndChild(root);
    ASSERT_TRUE(fs::saveXml(doc, "/al/doc.xml"));

    TiXmlDocument back;
    ASSERT_TRUE(fs::loadXml(back, "/al/doc.xml"));
    ASSERT_TRUE(back.RootElement());
    EXPECT_EQ(back.RootElement()->GetText(), longValue);
    EXPECT_EQ(*back.RootElement()->Attribute(std::string("attr")), longValue);
    EXPECT_EQ(errors(), "");
}

TEST_F(VirtualPathTest, XmlLoadTellsMissingFromMalformed) {
    TiXmlDocument doc;
    EXPECT_FALSE(fs::loadXml(doc, "/m/none.xml"));
    EXPECT_EQ(doc.ErrorId(), TiXmlBase::TIXML_ERROR_OPENING_FILE);
    EXPECT_FALSE(fs::loadXml(doc, "/nothere/none.xml"));
    EXPECT_EQ(doc.ErrorId(), TiXmlBase::TIXML_ERROR_OPENING_FILE);
    EXPECT_EQ(errors(), "");

    m_a.write("bad.xml", "<a><b></a>");
    EXPECT_FALSE(fs::loadXml(doc, "/m/bad.xml"));
    EXPECT_TRUE(doc.Error());
    EXPECT_NE(doc.ErrorId(), TiXmlBase::TIXML_ERROR_OPENING_FILE);
}

// A report names the line and column where the parser stopped, and says so
// plainly where it ran out of text instead of naming a line 0.
TEST_F(VirtualPathTest, XmlErrorPlaceNamesTheLineOrTheEnd) {
    const struct {
        const char* text;
        std::string place;
    } cases[] = {
        {"<a>\n  <b x=\"1></b>\n</a>", "line 2, column 6"},
        {"<a>\n<b>\n", "line 3, column 1"},
        {"<a>\n<b>text", "at the end of the file"},
        {"", "at the end of the file"},
    };
    for (const auto& c : cases) {
        m_a.write("place.xml", c.text);
        TiXmlDocument doc;
        EXPECT_FALSE(fs::loadXml(doc, "/m/place.xml")) << c.text;
        EXPECT_EQ(fs::xmlErrorPlace(doc), c.place) << c.text;
    }
}

TEST_F(VirtualPathTest, FailedXmlSaveKeepsTheOldFile) {
    m_a.write("keep.xml", "<old/>");
    TiXmlDocument doc;
    doc.LinkEndChild(new TiXmlElement("new"));
    EXPECT_FALSE(fs::saveXml(doc, "/m/keep.xml/child.xml"));
    EXPECT_FALSE(m_errors.empty());
    EXPECT_EQ(m_a.read("keep.xml"), "<old/>");
}

// A process killed in the middle of replacing a file must leave the old file whole.
TEST_F(VirtualPathTest, WriteKilledMidwayLeavesTheOldFile) {
    std::string old = "<settings><maxFrameRate>60</maxFrameRate></settings>\n";
    m_a.write("config/config.xml", old);
    fs::alias("/config", "/m/config");
    fflush(nullptr);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        fs::OpenOpts opts("/config/config.xml");
        opts.read = false;
        StrongPtr<fs::File> f = fs::open(opts);
        if (f) {
            f->writeAll("<settings><maxFrame", 19);
            f->flush();
        }
        raise(SIGKILL);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(m_a.read("config/config.xml"), old);
    // The abandoned temporary is a hidden name that walks never list.
    for (const std::string& name : m_a.list("config")) {
        if (name != "config.xml") {
            EXPECT_EQ(name[0], '.') << name;
        }
    }
}

// What a killed replace leaves behind is removed at the next start; names
// that are not the mounts' own temporary files, and young ones that may
// belong to a write going on, are kept.
TEST_F(VirtualPathTest, StaleTemporaryFilesAreRemoved) {
    struct Case {
        const char* name;
        bool old;
        bool removed;
    } cases[] = {
        {"config/.config.xml.tmpAb12Cd", true, true},
        {"a/b/c/.save1.xml.tmp000000", true, true},
        {"config/.config.xml.tmpZz99Yy", false, false},  // young
        {"config/config.xml.tmpAb12Cd", true, false},    // not hidden
        {"config/.config.xml.tmpAb12", true, false},     // too short a tail
        {"config/.hidden", true, false},
        {"config/config.xml", true, false},
    };
    for (const Case& c : cases) {
        m_a.write(c.name, "");
        if (c.old) {
            const timespec times[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
            utimensat(AT_FDCWD, m_a.at(c.name).c_str(), times, 0);
        }
    }
    fs::removeStaleTempFiles(m_a.path(), 60);
    for (const Case& c : cases) EXPECT_EQ(m_a.exists(c.name), !c.removed) << c.name;
}

// The sweep never follows a folder link out of the folder it cleans (a save
// folder's config linked elsewhere, a data tree's assets on another disk),
// nor one back up; a link that stays inside leads to a folder the sweep
// reaches anyway. Only the link back up is logged: nothing is written
// through one leading out, so no temporary file lies behind it.
TEST_F(VirtualPathTest, StaleTemporaryFilesBehindFolderLinks) {
    ScratchFolder elsewhere;
    const timespec old[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
    elsewhere.write(".config.xml.tmpAb12Cd", "");
    utimensat(AT_FDCWD, elsewhere.at(".config.xml.tmpAb12Cd").c_str(), old, 0);
    m_a.write("sub/.y.txt.tmpAb12Cd", "");
    utimensat(AT_FDCWD, m_a.at("sub/.y.txt.tmpAb12Cd").c_str(), old, 0);
    std::filesystem::create_directory_symlink(elsewhere.path(), m_a.at("config"));
    std::filesystem::create_directory_symlink("..", m_a.at("sub/up"));
    std::filesystem::create_directory_symlink(m_a.at("sub"), m_a.at("inside"));
    LogCapture log("error");
    fs::removeStaleTempFiles(m_a.path(), 60);
    EXPECT_TRUE(elsewhere.exists(".config.xml.tmpAb12Cd"));
    EXPECT_FALSE(m_a.exists("sub/.y.txt.tmpAb12Cd"));
    EXPECT_FALSE(log.saw("skipped the folder link " + m_a.at("config")));
    EXPECT_TRUE(log.saw("skipped the folder link " + m_a.at("sub/up") + ": it leads back"));
}

// A link in a folder mount is followed while it leads to a place inside the
// mount's folder. One that leads out (a progress folder or file linked
// elsewhere) or nowhere is neither read, listed, written, removed nor
// renamed through, and no folder is made through it; the link itself can
// still be moved aside.
TEST_F(VirtualPathTest, LinksOutOfTheMountAreNeitherReadNorWrittenThrough) {
    ScratchFolder elsewhere;
    elsewhere.write("objects.xml", "outside");
    std::filesystem::create_directory_symlink(elsewhere.path(), m_a.at("playerData"));
    std::filesystem::create_symlink(elsewhere.at("objects.xml"), m_a.at("sub/progress.xml"));
    std::filesystem::create_directory_symlink(elsewhere.at("missing"), m_a.at("nowhere"));
    std::filesystem::create_symlink(elsewhere.at("made.txt"), m_a.at("sub/dangling.txt"));
    std::filesystem::create_directory_symlink(m_a.at("sub"), m_a.at("inside"));
    auto append = [](const std::string& path) {
        fs::OpenOpts opts(path);
        opts.read = false;
        opts.m_newFile = false;
        opts.append = true;
        StrongPtr<fs::File> f = fs::open(opts);
        return f && f->writeAll("appended", 8) && f->close();
    };
    LogCapture log("error");
    struct Case {
        const char* path;
        const char* link;  // below m_a
    };
    const Case cases[] = {
        {"/m/playerData/objects.xml", "playerData"},  {"/al/progress.xml", "sub/progress.xml"},
        {"/m/playerData/new/deep.xml", "playerData"}, {"/m/nowhere/objects.xml", "nowhere"},
        {"/al/dangling.txt", "sub/dangling.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        m_errors.clear();
        EXPECT_EQ(readVirtual(c.path), "<missing>");
        EXPECT_FALSE(writeVirtual(c.path, "written through"));
        EXPECT_FALSE(append(c.path));
        ASSERT_EQ(m_errors.size(), 2u);
        EXPECT_NE(m_errors[0].find("passes through the symbolic link " + m_a.at(c.link) + ": it leads"),
                  std::string::npos)
            << m_errors[0];
    }
    fs::remove("/m/playerData/objects.xml");
    EXPECT_TRUE(log.saw("skipped the folder link " + m_a.at("playerData") + ": it leads outside"));
    EXPECT_TRUE(log.saw("skipped the link " + m_a.at("sub/progress.xml") + ": it leads outside"));
    EXPECT_EQ(fs::filesIn("/m/playerData/"), std::vector<std::string>{});
    EXPECT_EQ(fs::filesIn("/al/"), (std::vector<std::string>{"dangling.txt", "y.txt"}));

    m_errors.clear();
    EXPECT_FALSE(fs::rename("/m/playerData/objects.xml", "/m/taken.xml"));
    EXPECT_FALSE(fs::rename("/m/x.txt", "/m/playerData/x.txt"));
    EXPECT_EQ(m_errors.size(), 2u);
    EXPECT_EQ(elsewhere.list(""), std::vector<std::string>{"objects.xml"});
    EXPECT_EQ(elsewhere.read("objects.xml"), "outside");

    // The links themselves are the player's entries: moved aside, removed.
    EXPECT_TRUE(fs::rename("/m/playerData", "/m/playerData.unreadable"));
    EXPECT_TRUE(std::filesystem::is_symlink(m_a.at("playerData.unreadable")));
    fs::remove("/al/progress.xml");
    EXPECT_FALSE(std::filesystem::is_symlink(m_a.at("sub/progress.xml")));
    EXPECT_EQ(elsewhere.read("objects.xml"), "outside");

    // A link that stays inside is followed both ways.
    m_errors.clear();
    EXPECT_EQ(readVirtual("/m/inside/y.txt"), "A/sub/y");
    EXPECT_TRUE(writeVirtual("/m/inside/new/new.txt", "through"));
    EXPECT_EQ(m_a.read("sub/new/new.txt"), "through");
    EXPECT_EQ(fs::filesIn("/m/inside/"), (std::vector<std::string>{"dangling.txt", "y.txt"}));
    EXPECT_EQ(errors(), "");
}

// The links a read-through mount passes, and those a refusing one moves aside
// as the link: fs::refusedLink names the first on the way, by the canonical
// path fs::rename takes, even when asked through an alias.
TEST_F(VirtualPathTest, RefusedLinksAreNamedByTheirCanonicalPath) {
    ScratchFolder elsewhere;
    elsewhere.write("objects.xml", "outside");
    std::filesystem::create_directory_symlink(elsewhere.path(), m_a.at("playerData"));
    std::filesystem::create_symlink(elsewhere.at("objects.xml"), m_a.at("sub/progress.xml"));
    std::filesystem::create_directory_symlink(elsewhere.at("missing"), m_a.at("sub/nowhere"));
    std::filesystem::create_directory_symlink(m_a.at("sub"), m_a.at("inside"));
    fs::mount("/r", new fs::MountImplFopen(m_a.path(), fs::LinksOut::ReadThrough));
    struct Case {
        const char* path;
        const char* link;  // the refused link's virtual path, "" for none
        const char* why;   // below m_a: the link the reason names
    } cases[] = {
        {"/m/playerData/objects.xml", "/m/playerData", "playerData"},
        {"/m/playerData", "/m/playerData", "playerData"},
        {"/al/progress.xml", "/m/sub/progress.xml", "sub/progress.xml"},
        {"/al/nowhere/new/objects.xml", "/m/sub/nowhere", "sub/nowhere"},
        {"/m/inside/progress.xml", "/m/inside/progress.xml", "inside/progress.xml"},
        {"/m/inside/y.txt", "", ""},
        {"/m/x.txt", "", ""},
        {"/m/missing/objects.xml", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const fs::RefusedLink link = fs::refusedLink(c.path);
        EXPECT_EQ(link.path, c.link);
        if (*c.why) {
            EXPECT_EQ(link.why.rfind("the link " + m_a.at(c.why) + " is not followed: it leads ", 0), 0u) << link.why;
        }
        // The same folder read through: passed for reading, never for writing.
        const std::string readThrough = "/r" + std::string(c.link).substr(std::min<size_t>(2, std::strlen(c.link)));
        EXPECT_EQ(fs::refusedLink(readThrough).path, "");
        EXPECT_EQ(fs::refusedLink(readThrough, fs::LinkUse::Write).path, *c.link ? readThrough : "");
    }
    EXPECT_EQ(fs::hiddenAsideName("/m/playerData/", ".unreadable"), "/m/.playerData.unreadable");
    EXPECT_EQ(errors(), "");
}

// A tree its installer made (the data tree, the system's fonts) is read and
// listed through its links, out of its folder too; it is never written,
// removed or renamed through one that leads out, and nothing behind it changes.
TEST_F(VirtualPathTest, AReadThroughMountReadsThroughLinksOutButNeverWritesThroughThem) {
    ScratchFolder disk;
    disk.write("assets/shaders/main.vert", "shader");
    disk.write("fonts/DejaVuSans.ttf", "font");
    ScratchFolder tree;
    tree.write("data/own.txt", "own");
    std::filesystem::create_directory_symlink(disk.at("assets"), tree.at("data/assets"));
    std::filesystem::create_symlink(disk.at("fonts/DejaVuSans.ttf"), tree.at("data/DejaVuSans.ttf"));
    std::filesystem::create_directory_symlink(tree.at("data"), tree.at("data/assets/up"));  // back into the walk
    std::filesystem::create_symlink(disk.at("missing.txt"), tree.at("data/dangling.txt"));
    fs::mount("/d", new fs::MountImplFopen(tree.path(), fs::LinksOut::ReadThrough));
    LogCapture log("error");
    EXPECT_EQ(readVirtual("/d/data/assets/shaders/main.vert"), "shader");
    EXPECT_EQ(readVirtual("/d/data/DejaVuSans.ttf"), "font");
    EXPECT_EQ(readVirtual("/d/data/dangling.txt"), "<missing>");
    EXPECT_EQ(fs::filesIn("/d/data/"), (std::vector<std::string>{"DejaVuSans.ttf", "dangling.txt", "own.txt"}));
    std::vector<fs::GlobRet> found;
    fs::glob("/d/data", ".vert", found);
    ASSERT_EQ(found.size(), 1u) << "the walk follows the link out, and not the one back in";
    EXPECT_EQ(found[0].folder + found[0].name, "/assets/shaders/main.vert");
    EXPECT_TRUE(log.saw("skipped the folder link " + tree.at("data/assets/up") + ": it leads back"));
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(errors(), "");

    for (const char* path : {"/d/data/assets/shaders/main.vert", "/d/data/assets/new/made.txt",
                             "/d/data/DejaVuSans.ttf", "/d/data/dangling.txt"}) {
        SCOPED_TRACE(path);
        m_errors.clear();
        EXPECT_FALSE(writeVirtual(path, "written through"));
        ASSERT_EQ(m_errors.size(), 1u);
        EXPECT_NE(m_errors[0].find("passes through the symbolic link " + tree.at("data/")), std::string::npos)
            << m_errors[0];
        fs::remove(path);
    }
    m_errors.clear();
    EXPECT_FALSE(fs::rename("/d/data/assets/shaders/main.vert", "/d/data/main.vert"));
    EXPECT_FALSE(fs::rename("/d/data/own.txt", "/d/data/assets/own.txt"));
    EXPECT_EQ(m_errors.size(), 2u);
    EXPECT_EQ(disk.read("assets/shaders/main.vert"), "shader");
    EXPECT_EQ(disk.read("fonts/DejaVuSans.ttf"), "font");
    EXPECT_FALSE(disk.exists("assets/new"));
    EXPECT_FALSE(disk.exists("missing.txt"));
    EXPECT_TRUE(tree.exists("data/own.txt"));
    // What its own folders hold is written as ever.
    EXPECT_TRUE(writeVirtual("/d/data/swfCache/ground.bin", "cache"));
    EXPECT_EQ(tree.read("data/swfCache/ground.bin"), "cache");
}

// A RefuseLinkedWrites refuses every link on the way below the mount's
// folder, even one that stays inside it, or the file being a link: the write
// fails with a report. Without it such a write goes through.
TEST_F(VirtualPathTest, RefuseLinkedWritesKeepsWritesOffLinks) {
    std::filesystem::create_directory_symlink(m_a.at("sub/deeper"), m_a.at("linked"));
    std::filesystem::create_symlink(m_a.at("x.txt"), m_a.at("sub/file.txt"));
    struct Case {
        const char* path;
        const char* written;  // the file that changes without the guard, below m_a
    };
    const Case cases[] = {
        {"/m/linked/new.txt", "sub/deeper/new.txt"},
        {"/m/linked/deeper/new2.txt", "sub/deeper/deeper/new2.txt"},
        {"/al/file.txt", nullptr},  // replaces the link itself
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        {
            fs::ReportToLog toLog;
            fs::RefuseLinkedWrites insideOnly;
            m_errors.clear();
            EXPECT_FALSE(writeVirtual(c.path, "refused"));
            EXPECT_NE(errors().find("symbolic link"), std::string::npos) << errors();
        }
        if (c.written) {
            EXPECT_FALSE(m_a.exists(c.written));
        }
        EXPECT_EQ(m_a.read("x.txt"), "A/x");
    }
    EXPECT_TRUE(writeVirtual("/m/linked/new.txt", "through"));
    EXPECT_EQ(m_a.read("sub/deeper/new.txt"), "through");
}

// Sizes and positions are 64-bit: a file past 2 GiB (sparse, so it costs no
// disk) reads at its end.
TEST_F(VirtualPathTest, FilesPast2GiBHaveTheirTrueSizeAndPositions) {
    const int64_t size = (int64_t(3) << 30) + 5;
    m_a.write("big.bin", "");
    ASSERT_EQ(truncate(m_a.at("big.bin").c_str(), size - 2), 0);
    { std::ofstream(m_a.at("big.bin"), std::ios::binary | std::ios::app) << "ok"; }
    StrongPtr<fs::File> f = fs::open(fs::OpenOpts("/m/big.bin"));
    ASSERT_TRUE(f);
    EXPECT_EQ(f->size(), size);
    f->seekFromEnd(-2);
    EXPECT_EQ(f->tell(), size - 2);
    char tail[2] = {0, 0};
    EXPECT_EQ(f->read(tail, 2), 2);
    EXPECT_EQ(std::string(tail, 2), "ok");
    f->seek(size - 1);
    EXPECT_EQ(f->tell(), size - 1);
    EXPECT_EQ(errors(), "");
}

// A write that runs out of room (here: a file size limit in a child process)
// is reported, and the file it was to replace stays as it was.
TEST_F(VirtualPathTest, WriteThatFailsMidwayIsReportedAndKeepsTheOldFile) {
    fflush(nullptr);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit{100, 100};
        setrlimit(RLIMIT_FSIZE, &limit);
        bool written = writeVirtual("/m/x.txt", std::string(100000, 'w'));
        bool copied = fs::copyFile("/m/x.txt", "/m/sub/y.txt");  // fits under the limit
        bool bigCopy = true;
        if (writeVirtual("/m/big.txt", std::string(90, 'b'))) {
            limit = {50, 50};
            setrlimit(RLIMIT_FSIZE, &limit);
            bigCopy = fs::copyFile("/m/x.txt", "/m/big.txt");
        }
        int code = (written ? 1 : 0) | (copied ? 0 : 2) | (bigCopy ? 4 : 0) | (m_errors.size() == 2 ? 0 : 8);
        _exit(code);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(m_a.read("x.txt"), "A/sub/y");
    EXPECT_EQ(m_a.read("big.txt"), std::string(90, 'b'));
}

TEST(FsInit, MountTableReachesTheRootSaveAndProjectFolders) {
    ScratchFolder tmp;
    std::string oldVelmor = getenv("VELMOR_DIR") ? getenv("VELMOR_DIR") : "";
    std::string oldXdg = getenv("XDG_DATA_HOME") ? getenv("XDG_DATA_HOME") : "";
    setenv("VELMOR_DIR", tmp.at("proj/game").c_str(), 1);
    setenv("XDG_DATA_HOME", tmp.at("xdg").c_str(), 1);
    fs::resetForTests();
    EXPECT_EQ(fs::rootDir(), tmp.at("proj/game/"));
    EXPECT_EQ(fs::parentDir(), tmp.at("proj/"));
    fs::init();

    struct Case {
        const char* vpath;
        const char* ospath;
    } cases[] = {
        {"/objects/x.xml", "proj/game/data/objects/x.xml"},
        {"/assets/sfx/y.wav", "proj/game/data/assets/sfx/y.wav"},
        {"/config/config.xml", "xdg/tarnwing/save/config/config.xml"},
        {"/save/playerData", "xdg/tarnwing/save/playerData"},
        {"/spritePack/z/pack.png", "proj/code/temp/spritePackWindows/z/pack.png"},
        {"/projRoot/assets/swfSprites/s.swf", "proj/swfSprites/windows/s.swf"},
        {"/thumbnails/t.png", "proj/game/save/thumbnails/t.png"},
        {"/swfCache/c.bin", "proj/game/data/swfCache/c.bin"},
        {"/shaderCache/main.bin", "proj/game/data/shaderCache/main.bin"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vpath);
        fs::OpenOpts opts(c.vpath);
        opts.read = false;
        StrongPtr<fs::File> f = fs::open(opts);
        ASSERT_TRUE(f);
        f->writeAll(c.vpath, 3);
        EXPECT_TRUE(f->close());
        EXPECT_TRUE(tmp.exists(c.ospath));
    }

    setenv("VELMOR_DIR", (tmp.path() + "/").c_str(), 1);
    EXPECT_EQ(fs::rootDir(), tmp.path() + "/");
    unsetenv("VELMOR_DIR");
    std::string exe = std::filesystem::read_symlink("/proc/self/exe").parent_path().string() + "/";
    EXPECT_EQ(fs::rootDir(), exe);

    if (oldVelmor.empty())
        unsetenv("VELMOR_DIR");
    else
        setenv("VELMOR_DIR", oldVelmor.c_str(), 1);
    if (oldXdg.empty())
        unsetenv("XDG_DATA_HOME");
    else
        setenv("XDG_DATA_HOME", oldXdg.c_str(), 1);
    fs::resetForTests();
}

}  // namespace
