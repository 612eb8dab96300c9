/*
 * Tests a mount that keeps its files inside one pack file, comparing both the raw bytes on disk
 * and what the virtual paths return. A pack starts frozen, so a test that writes first calls
 * setFrozen(false). Written data waits in a temporary file until the stream is closed, then can be
 * read through the same mount at once. A newly opened pack sees it only after writeToc has run.
 * Damaged packs are built by hand, byte by byte, and must read as empty with one reported error.
 */
#include "FsTestSupport.h"

#include "fs/MountImplFopen.h"
#include "fs/MountImplPack.h"

#include <cstdint>
#include <cstdlib>

namespace {

// Builds pack bytes in the file format, little-endian.
struct Bytes {
    std::string s;
    // Appends the lowest byte first, whatever the byte order of the machine: 0x12345678 becomes 78
    // 56 34 12. Returning the object lets a whole pack be written as one chain, in file order.
    Bytes& u32(uint32_t v) {
        for (int i = 0; i < 4; ++i) s += static_cast<char>(v >> (8 * i));
        return *this;
    }
    Bytes& i64(int64_t v) {
        // The low half goes first, which keeps all eight bytes little-endian. The high half is
        // shifted as an unsigned value, so -1 gives eight ff bytes.
        u32(static_cast<uint32_t>(v));
        return u32(static_cast<uint32_t>(static_cast<uint64_t>(v) >> 32));
    }
    // A name in the directory: its length as four bytes, then its characters with no closing NUL.
    Bytes& str(const std::string& v) {
        u32(static_cast<uint32_t>(v.size()));
        s += v;
        return *this;
    }
    // Adds bytes without a length, for file data and for names whose stated length is meant to
    // differ from what follows.
    Bytes& raw(const std::string& v) {
        s += v;
        return *this;
    }
};

class PackTest : public FsTest {
protected:
    void SetUp() override {
        FsTest::SetUp();
        // Copied into a string because setenv below may invalidate the pointer getenv returned. An
        // unset variable is kept as "", which TearDown turns back into unset.
        m_oldTmp = getenv("TMPDIR") ? getenv("TMPDIR") : "";
        setenv("TMPDIR", m_tmp.path().c_str(), 1);
    }
    void TearDown() override {
        if (m_oldTmp.empty())
            unsetenv("TMPDIR");
        else
            setenv("TMPDIR", m_oldTmp.c_str(), 1);
        FsTest::TearDown();
    }
    // Opens the named pack, creating it if missing, and mounts it at /pk. A later call takes /pk
    // over, which the loop over damaged packs relies on. The returned pointer is for calls on the
    // pack itself, such as setFrozen and writeToc.
    StrongPtr<fs::MountImplPack> mountPack(const std::string& name = "p.pack") {
        StrongPtr<fs::MountImplPack> pack(new fs::MountImplPack(m_dir.at(name)));
        fs::mount("/pk", pack.get());
        return pack;
    }
    std::vector<std::string> walkAll(const std::string& path) {
        std::vector<std::string> seen;
        // Builds the callbacks for one folder, and calls itself for each subfolder with a longer
        // prefix: "sub" gives "sub/", then "sub/deep/", then "sub/deep/x.bin". The prefix is
        // captured by value because the callbacks outlive the call that made them; seen and info
        // live until the walk returns.
        std::function<fs::WalkInfo(std::string)> info = [&](std::string prefix) {
            return fs::WalkInfo([&seen, prefix](const std::string& n) { seen.push_back(prefix + n); },
                                [&info, &seen, prefix](const std::string& n) {
                                    seen.push_back(prefix + n + "/");
                                    return info(prefix + n + "/");
                                });
        };
        fs::walk(path, info(""));
        return seen;
    }

    // Packs and temporary files get separate folders, so a listing of m_tmp shows nothing but what
    // open write streams put there.
    ScratchFolder m_dir, m_tmp;
    std::string m_oldTmp;
};

TEST_F(PackTest, MissingPackIsCreatedEmpty) {
    StrongPtr<fs::MountImplPack> pack = mountPack();
    // A new pack is just the four header bytes. Offset 0 stands for "no directory yet" and is not
    // reported as damage.
    EXPECT_EQ(m_dir.read("p.pack"), Bytes().u32(0).s);
    EXPECT_TRUE(pack->frozen());
    EXPECT_EQ(readVirtual("/pk/a.txt"), "<missing>");
    EXPECT_TRUE(walkAll("/pk").empty());
    EXPECT_EQ(errors(), "");
}

TEST_F(PackTest, WrittenFileGivesTheExactLayout) {
    StrongPtr<fs::MountImplPack> pack = mountPack();
    ASSERT_TRUE(pack->setFrozen(false));
    ASSERT_TRUE(writeVirtual("/pk/a/b/c.txt", "hello"));
    ASSERT_TRUE(pack->writeToc());
    // The time is set during the write and can't be known beforehand, so it is read back and used
    // in the expected bytes. The lower bound rules out 0, the answer for a file that isn't there.
    int64_t t = fs::modTime("/pk/a/b/c.txt");
    EXPECT_GT(t, 1600000000);
    Bytes expected;
    // The header holds the offset of the directory: 4 header bytes plus the 5 of "hello" make 9.
    expected.u32(9).raw("hello");
    expected.u32(0).u32(1).str("a");                           // root: no files, folder a
    expected.u32(0).u32(1).str("b");                           // a: no files, folder b
    // Offset 4 counts from the start of the pack, not of the data. The last 0 is b's folder count;
    // a and the root end there too, since a folder's contents follow its name directly.
    expected.u32(1).str("c.txt").u32(4).u32(5).i64(t).u32(0);  // b: c.txt
    EXPECT_EQ(m_dir.read("p.pack"), expected.s);
    EXPECT_EQ(errors(), "");
}

TEST_F(PackTest, RoundTripThroughReopen) {
    {
        StrongPtr<fs::MountImplPack> pack = mountPack();
        ASSERT_TRUE(pack->setFrozen(false));
        ASSERT_TRUE(writeVirtual("/pk/a.xml", "first"));
        // The length is given because the string would otherwise end at its leading NUL and be
        // empty.
        ASSERT_TRUE(writeVirtual("/pk/B.xml", std::string("\0bin\xff", 5)));
        ASSERT_TRUE(writeVirtual("/pk/sub/deep/x.bin", std::string(100000, 'x')));
        ASSERT_TRUE(writeVirtual("/pk/a.xml", "second"));
        ASSERT_TRUE(pack->writeToc());
        ASSERT_TRUE(pack->setFrozen(true));
    }
    // Together with the closed scope above, this makes the reads below depend on what reached the
    // disk, not on the first pack's memory.
    fs::resetForTests();
    StrongPtr<fs::MountImplPack> pack = mountPack();
    EXPECT_EQ(readVirtual("/pk/a.xml"), "second");
    EXPECT_EQ(readVirtual("/pk/B.xml"), std::string("\0bin\xff", 5));
    EXPECT_EQ(readVirtual("/pk/sub/deep/x.bin"), std::string(100000, 'x'));
    // Backslashes separate folders too, even mixed with slashes in one path.
    EXPECT_EQ(readVirtual("/pk\\sub\\deep/x.bin").size(), 100000u);
    // Both copies of a.xml stay in the data.
    std::string raw = m_dir.read("p.pack");
    EXPECT_NE(raw.find("first"), std::string::npos);
    EXPECT_NE(raw.find("second"), std::string::npos);
    // Files before folders, each in byte order.
    EXPECT_EQ(walkAll("/pk"), (std::vector<std::string>{"B.xml", "a.xml", "sub/", "sub/deep/", "sub/deep/x.bin"}));
    EXPECT_EQ(errors(), "");
}

TEST_F(PackTest, ReadersTakeTurnsOnTheSharedHandle) {
    StrongPtr<fs::MountImplPack> pack = mountPack();
    pack->setFrozen(false);
    writeVirtual("/pk/one", "abcdefgh");
    writeVirtual("/pk/two", "12345678");
    StrongPtr<fs::File> one = fs::open(fs::OpenOpts("/pk/one"));
    StrongPtr<fs::File> two = fs::open(fs::OpenOpts("/pk/two"));
    ASSERT_TRUE(one && two);
    std::string a, b;
    char c[3];
    // Eight bytes in steps of three come as 3, 3 and 2. Alternating the two readers would mix
    // their contents if one reader's position moved the other's.
    for (int i = 0; i < 3; ++i) {
        a.append(c, static_cast<size_t>(one->read(c, 3)));
        b.append(c, static_cast<size_t>(two->read(c, 3)));
    }
    EXPECT_EQ(a, "abcdefgh");
    EXPECT_EQ(b, "12345678");
    // Reads stop at the end of the entry; size keeps the position.
    EXPECT_EQ(one->read(c, 3), 0);
    one->seek(6);
    EXPECT_EQ(one->size(), 8);
    EXPECT_EQ(one->read(c, 3), 2);
    EXPECT_EQ(std::string(c, 2), "gh");
    // Three back from the end of 8 is position 5, the 'f'.
    one->seekFromEnd(-3);
    EXPECT_EQ(one->read(c, 1), 1);
    EXPECT_EQ(c[0], 'f');
}

TEST_F(PackTest, FrozenPackRefusesWritesLoudly) {
    StrongPtr<fs::MountImplPack> pack = mountPack();
    fs::OpenOpts w("/pk/x.txt");
    w.read = false;
    EXPECT_FALSE(fs::open(w));
    EXPECT_FALSE(pack->writeToc());
    ASSERT_EQ(m_errors.size(), 2u);
    EXPECT_NE(m_errors[0].find("Bad file at /x.txt in pack file"), std::string::npos) << m_errors[0];
    EXPECT_NE(m_errors[0].find("frozen"), std::string::npos);
    EXPECT_NE(m_errors[1].find("frozen"), std::string::npos);
    EXPECT_EQ(m_dir.read("p.pack"), Bytes().u32(0).s);

    // Freezing while a write stream is open makes its close fail, reported.
    ASSERT_TRUE(pack->setFrozen(false));
    ASSERT_TRUE(pack->setFrozen(false));  // same state: nothing happens
    StrongPtr<fs::File> f = fs::open(w);
    ASSERT_TRUE(f);
    f->writeAll("data", 4);
    pack->setFrozen(true);
    // Drops the two earlier refusals, so the count below covers the close alone.
    m_errors.clear();
    EXPECT_FALSE(f->close());
    EXPECT_EQ(m_errors.size(), 1u);
    // The entry joins the pack only at a successful close, so the refused file does not exist and
    // its time is 0.
    EXPECT_EQ(fs::modTime("/pk/x.txt"), 0);
}

TEST_F(PackTest, WriteStreamUsesAPrivateTemporaryFile) {
    StrongPtr<fs::MountImplPack> pack = mountPack();
    pack->setFrozen(false);
    fs::OpenOpts w("/pk/x.txt");
    w.read = false;
    StrongPtr<fs::File> f = fs::open(w);
    ASSERT_TRUE(f);
    std::vector<std::string> temps = m_tmp.list("");
    ASSERT_EQ(temps.size(), 1u);
    EXPECT_EQ(temps[0].rfind("tarnwing", 0), 0u);
    EXPECT_EQ(temps[0].size(), 14u);  // prefix + six random characters
    f->writeAll("x", 1);
    EXPECT_TRUE(f->close());
    EXPECT_TRUE(m_tmp.list("").empty());
}

// An update appends after the live directory and names its own directory in
// the header last: until then the pack on disk still reads as before.
TEST_F(PackTest, UpdateLeavesTheOldPackReadableUntilTheNewDirectoryIsWritten) {
    {
        StrongPtr<fs::MountImplPack> pack = mountPack();
        pack->setFrozen(false);
        writeVirtual("/pk/old.txt", "old");
        pack->writeToc();
    }
    fs::resetForTests();
    StrongPtr<fs::MountImplPack> pack = mountPack();
    pack->setFrozen(false);
    ASSERT_TRUE(writeVirtual("/pk/new.txt", std::string(5000, 'n')));
    ASSERT_TRUE(writeVirtual("/pk/old.txt", "changed"));
    // Removing a name the pack does not hold is no error; the check at the end of the test relies
    // on it.
    fs::remove("/pk/gone.txt");

    // What a restart would see now.
    StrongPtr<fs::MountImplPack> before(new fs::MountImplPack(m_dir.at("p.pack")));
    fs::mount("/before", before.get());
    // The old data sits at 4 to 6 and its directory at 7 to 41. New data has to start at 42 or
    // later, or this second reader would find a broken directory.
    EXPECT_EQ(readVirtual("/before/old.txt"), "old");
    EXPECT_EQ(readVirtual("/before/new.txt"), "<missing>");

    ASSERT_TRUE(pack->writeToc());
    ASSERT_TRUE(writeVirtual("/pk/later.txt", "later"));  // must not overwrite the new directory
    StrongPtr<fs::MountImplPack> after(new fs::MountImplPack(m_dir.at("p.pack")));
    fs::mount("/after", after.get());
    EXPECT_EQ(readVirtual("/after/old.txt"), "changed");
    EXPECT_EQ(readVirtual("/after/new.txt"), std::string(5000, 'n'));
    // Its data was written after the last writeToc, so no directory on disk names it.
    EXPECT_EQ(readVirtual("/after/later.txt"), "<missing>");
    EXPECT_EQ(errors(), "");
}

TEST_F(PackTest, CopiesCrossBetweenPacksAndFolders) {
    ScratchFolder folder;
    folder.write("in.bin", std::string(70000, 'i'));
    fs::mount("/f", new fs::MountImplFopen(folder.path()));
    StrongPtr<fs::MountImplPack> pack = mountPack();
    pack->setFrozen(false);
    // The destination comes first, the source second.
    ASSERT_TRUE(fs::copyFile("/pk/sub/in.bin", "/f/in.bin"));
    ASSERT_TRUE(fs::copyFile("/f/out/back.bin", "/pk/sub/in.bin"));
    EXPECT_EQ(folder.read("out/back.bin"), std::string(70000, 'i'));
    pack->setFrozen(true);
    EXPECT_FALSE(fs::copyFile("/pk/again.bin", "/f/in.bin"));
    EXPECT_EQ(m_errors.size(), 1u);
}

TEST_F(PackTest, RemoveDropsTheEntryOnlyWhenWritable) {
    StrongPtr<fs::MountImplPack> pack = mountPack();
    pack->setFrozen(false);
    writeVirtual("/pk/a.txt", "a");
    pack->setFrozen(true);
    fs::remove("/pk/a.txt");
    EXPECT_EQ(m_errors.size(), 1u);
    EXPECT_EQ(readVirtual("/pk/a.txt"), "a");
    pack->setFrozen(false);
    fs::remove("/pk/a.txt");
    EXPECT_EQ(readVirtual("/pk/a.txt"), "<missing>");
}

TEST_F(PackTest, DamagedPacksAreReportedAndReadAsEmpty) {
    Bytes file;  // one good file entry: name "f", data at 4, 1 byte
    // Valid only behind a header of 5 and one data byte: 4 + 1 ends exactly where the directory
    // starts.
    file.str("f").u32(4).u32(1).i64(0);
    std::string deep;
    {
        Bytes d;
        // Each level is well formed, with no files and one folder, so depth alone is what gets
        // refused.
        for (int i = 0; i < 100; ++i) d.u32(0).u32(1).str("d");
        d.u32(0).u32(0);
        deep = d.s;
    }
    // The offsets probe both ends of the data area, 4 to 5. Offset 4 with size 2 ends at 6, past
    // it. Offset 0xffffffff with size 2 would wrap to 1 in 32 bits and seem to fit. Offset 0 with
    // size 1 ends early enough but starts in the header. A name of 1000 bytes is refused for its
    // length, one of 500 only because the bytes run out.
    struct Case {
        const char* name;
        std::string bytes;
        const char* why;
    } cases[] = {
        {"empty file", "", "header cut short"},
        {"truncated header", "\x05\x00", "header cut short"},
        {"offset past the end", Bytes().u32(1000).u32(0).u32(0).s, "outside the file"},
        {"offset inside the header", Bytes().u32(2).u32(0).u32(0).s, "outside the file"},
        {"directory cut short", Bytes().u32(5).raw("x").u32(1).str("abcdefghijklmnop").s, "cut short"},
        {"huge file count", Bytes().u32(5).raw("x").u32(0x7fffffff).u32(0).s, "file count"},
        {"negative file count", Bytes().u32(5).raw("x").u32(0xffffffff).u32(0).s, "file count"},
        {"huge folder count", Bytes().u32(5).raw("x").u32(0).u32(0x40000000).s, "folder count"},
        {"entry past the data", Bytes().u32(5).raw("x").u32(1).str("f").u32(4).u32(2).i64(0).u32(0).s,
         "outside the data area"},
        {"entry offset wraps", Bytes().u32(5).raw("x").u32(1).str("f").u32(0xffffffff).u32(2).i64(0).u32(0).s,
         "outside the data area"},
        {"entry in the header", Bytes().u32(5).raw("x").u32(1).str("f").u32(0).u32(1).i64(0).u32(0).s,
         "outside the data area"},
        {"name too long", Bytes().u32(5).raw("x").u32(1).u32(1000).raw(std::string(40, 'a')).s, "name of 1000 bytes"},
        {"name past the end", Bytes().u32(5).raw("x").u32(1).u32(500).raw(std::string(30, 'a')).s, "cut short"},
        {"dot-dot name", Bytes().u32(5).raw("x").u32(1).str("..").u32(4).u32(1).i64(0).u32(0).s, "unusable name"},
        {"name with a slash", Bytes().u32(5).raw("x").u32(1).str("../../etc/passwd").u32(4).u32(1).i64(0).u32(0).s,
         "unusable name"},
        {"folder named with a backslash", Bytes().u32(5).raw("x").u32(0).u32(1).str("a\\b").u32(0).u32(0).s,
         "unusable name"},
        {"name with NUL", Bytes().u32(5).raw("x").u32(1).str(std::string("a\0b", 3)).u32(4).u32(1).i64(0).u32(0).s,
         "unusable name"},
        {"empty name", Bytes().u32(5).raw("x").u32(1).str("").u32(4).u32(1).i64(0).u32(0).s, "unusable name"},
        {"duplicate file", Bytes().u32(5).raw("x").u32(2).raw(file.s).raw(file.s).u32(0).s, "listed twice"},
        {"nesting too deep", Bytes().u32(5).raw("x").raw(deep).s, "nested deeper"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_errors.clear();
        m_dir.write("bad.pack", c.bytes);
        StrongPtr<fs::MountImplPack> pack = mountPack("bad.pack");
        ASSERT_EQ(m_errors.size(), 1u);
        EXPECT_EQ(m_errors[0].rfind("Bad pack file " + m_dir.at("bad.pack") + ": ", 0), 0u) << m_errors[0];
        EXPECT_NE(m_errors[0].find(c.why), std::string::npos) << m_errors[0];
        EXPECT_FALSE(pack->damage().empty());
        // Several cases hold an entry f, and in "duplicate file" the first one is sound. A damaged
        // pack still shows none of its entries.
        EXPECT_EQ(readVirtual("/pk/f"), "<missing>");
        EXPECT_TRUE(walkAll("/pk").empty());
        // Nothing is written over a pack we could not read.
        EXPECT_FALSE(pack->setFrozen(false));
        EXPECT_EQ(m_dir.read("bad.pack"), c.bytes);
    }
    // The same layout with sound values reads.
    m_errors.clear();
    m_dir.write("good.pack", Bytes().u32(5).raw("x").raw(Bytes().u32(1).raw(file.s).u32(0).s).s);
    // The returned pointer is dropped at once, so the mount itself has to keep the pack alive for
    // the read below.
    mountPack("good.pack");
    EXPECT_EQ(readVirtual("/pk/f"), "x");
    EXPECT_EQ(errors(), "");
}

TEST_F(PackTest, TextReadsAndWrongDirectionsAreRefused) {
    StrongPtr<fs::MountImplPack> pack = mountPack();
    pack->setFrozen(false);
    writeVirtual("/pk/a", "a");
    fs::OpenOpts text("/pk/a");
    text.m_textMode = true;
    EXPECT_FALSE(fs::open(text));
    StrongPtr<fs::File> r = fs::open(fs::OpenOpts("/pk/a"));
    EXPECT_EQ(r->write("x", 1), 0);
    fs::OpenOpts w("/pk/b");
    w.read = false;
    StrongPtr<fs::File> wf = fs::open(w);
    char c;
    EXPECT_EQ(wf->read(&c, 1), 0);
    // One error each for the text open, the write to a reading stream and the read from a writing
    // stream.
    EXPECT_EQ(m_errors.size(), 3u);
}

}  // namespace
