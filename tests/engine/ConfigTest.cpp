#include "fs/FsTestSupport.h"

#include "LogCapture.h"
#include "engine/Config.h"
#include "fs/MountImplFopen.h"

#include <sys/stat.h>

#include <climits>
#include <filesystem>

namespace {

class ConfigTest : public FsTest {
protected:
    void SetUp() override {
        FsTest::SetUp();
        fs::mount("/save", new fs::MountImplFopen(m_save.path()));
        fs::alias("/config", "/save/config");
    }
    ino_t inode() const {
        struct stat st;
        return stat(m_save.at("config/config.xml").c_str(), &st) == 0 ? st.st_ino : 0;
    }
    ScratchFolder m_save;
};

TEST_F(ConfigTest, DefaultsAreWrittenBackInOrderAndReadNextRun) {
    {
        StrongPtr<Config> c(new Config("/config/config.xml"));
        EXPECT_FALSE(m_save.exists("config"));  // nothing is touched before the first use
        EXPECT_EQ(c->getInt("maxFrameRate", 60), 60);
        EXPECT_TRUE(c->getBool("mouseControl", true));
        EXPECT_EQ(c->getInt("screenSize.x", 1280), 1280);
        EXPECT_EQ(c->getInt("screenSize.y", 720), 720);
        EXPECT_FALSE(c->getBool("fullScreen", false));
        EXPECT_FLOAT_EQ(c->getFloat("volume", 0.5f), 0.5f);
        EXPECT_EQ(c->getString("language", "en"), "en");
    }
    EXPECT_EQ(m_save.read("config/config.xml"),
              "<settings>\n"
              "    <maxFrameRate>60</maxFrameRate>\n"
              "    <mouseControl>true</mouseControl>\n"
              "    <screenSize>\n"
              "        <x>1280</x>\n"
              "        <y>720</y>\n"
              "    </screenSize>\n"
              "    <fullScreen>false</fullScreen>\n"
              "    <volume>0.5</volume>\n"
              "    <language>en</language>\n"
              "</settings>\n");
    EXPECT_EQ(errors(), "");

    // The next run reads the stored values and writes nothing.
    ino_t before = inode();
    StrongPtr<Config> c(new Config("/config/config.xml"));
    EXPECT_EQ(c->getInt("maxFrameRate", 30), 60);
    EXPECT_EQ(c->getInt("screenSize.y", 1), 720);
    EXPECT_EQ(c->getString("language", "de"), "en");
    EXPECT_EQ(inode(), before);
}

TEST_F(ConfigTest, StoredTextIsReadLeniently) {
    m_save.write("config/config.xml",
                 "<settings><b1>TRUE</b1><b2>1</b2><b3>true</b3><b4>false</b4>"
                 "<i1>12abc</i1><i2>abc</i2><i3>-5</i3><i4>99999999999999</i4><i5>-99999999999</i5>"
                 "<i6>2147483647</i6><i7>2147483648</i7><i8>-2147483648</i8><i9>-2147483649</i9>"
                 "<f1>2.5x</f1><empty/><nested><child>3</child></nested></settings>");
    StrongPtr<Config> c(new Config("/config/config.xml"));
    struct BoolCase {
        const char* key;
        bool def;
        bool expected;
    } bools[] = {
        {"b1", true, false}, {"b2", true, false}, {"b3", false, true}, {"b4", true, false}, {"empty", true, true}};
    for (const BoolCase& b : bools) EXPECT_EQ(c->getBool(b.key, b.def), b.expected) << b.key;
    struct IntCase {
        const char* key;
        int expected;
    } ints[] = {{"i1", 12},      {"i2", 0},       {"i3", -5},      {"i4", INT_MAX}, {"i5", INT_MIN},
                {"i6", INT_MAX}, {"i7", INT_MAX}, {"i8", INT_MIN}, {"i9", INT_MIN}};
    for (const IntCase& i : ints) EXPECT_EQ(c->getInt(i.key, 7), i.expected) << i.key;
    EXPECT_FLOAT_EQ(c->getFloat("f1", 1.0f), 2.5f);
    // A value whose first child is an element counts as missing: the default replaces it.
    EXPECT_EQ(c->getInt("nested", 4), 4);
    EXPECT_FALSE(c->find("nested.child"));
}

TEST_F(ConfigTest, AStoredNumberThatIsNotFiniteIsLoggedAndTheDefaultUsed) {
    m_save.write("config/config.xml", "<settings>\n<a>nan</a>\n<b>-inf</b>\n<c>1e39</c>\n<d>Infinity</d></settings>");
    StrongPtr<Config> c(new Config("/config/config.xml"));
    LogCapture log("error");
    const struct {
        const char* key;
        int line;
        const char* text;
    } cases[] = {{"a", 2, "nan"}, {"b", 3, "-inf"}, {"c", 4, "1e39"}, {"d", 5, "Infinity"}};
    for (const auto& k : cases) {
        EXPECT_EQ(c->getFloat(k.key, 0.75f), 0.75f) << k.key;
        EXPECT_TRUE(log.saw(std::string("/config/config.xml:") + std::to_string(k.line) + ": setting " + k.key + " \"" +
                            k.text + "\" is not a finite number; using 0.75"))
            << k.key;
    }
    EXPECT_EQ(log.lines().size(), 4u);
}

// A stored text that a getter does not read whole is read as it always was,
// and reported on "error" with its file and line, once however often it is
// asked for; values of the right kind are read without a word.
TEST_F(ConfigTest, AStoredValueOfTheWrongKindIsReportedOnceAndReadAsBefore) {
    const std::string stored =
        "<settings>\n"
        "<fullScreen>yes</fullScreen>\n"
        "<screenSize><x>abc</x>\n"
        "<y>720px</y></screenSize>\n"
        "<big>99999999999999</big>\n"
        "<volume>0.5x</volume>\n"
        "<b1>TRUE</b1>\n"
        "<on>true</on><off>false</off><n>-5</n><m> 12 </m><f>2.5</f><g>-1e3</g>\n"
        "</settings>";
    m_save.write("config/config.xml", stored);
    StrongPtr<Config> c(new Config("/config/config.xml"));
    const struct {
        const char* key;
        char kind;  // 'b', 'i' or 'f'
        double value;
        int line;  // 0: nothing to report
        const char* report;
    } cases[] = {
        {"fullScreen", 'b', 0, 2, "setting fullScreen \"yes\" is not true or false; using false"},
        {"b1", 'b', 0, 7, "setting b1 \"TRUE\" is not true or false; using false"},
        {"screenSize.x", 'i', 0, 3, "setting screenSize.x \"abc\" is not a whole number; using 0"},
        {"screenSize.y", 'i', 720, 4, "setting screenSize.y \"720px\" is not a whole number; using 720"},
        {"big", 'i', 2147483647, 5, "setting big \"99999999999999\" is not a whole number; using 2147483647"},
        {"volume", 'f', 0.5f, 6, "setting volume \"0.5x\" is not a number; using 0.5"},
        {"on", 'b', 1, 0, ""},
        {"off", 'b', 0, 0, ""},
        {"n", 'i', -5, 0, ""},
        {"m", 'i', 12, 0, ""},
        {"f", 'f', 2.5f, 0, ""},
        {"g", 'f', -1000, 0, ""},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.key);
        LogCapture log;
        for (int reading = 0; reading < 3; ++reading) {
            // Defaults unlike the value read: a fallback to them would show.
            switch (k.kind) {
            case 'b': EXPECT_EQ(c->getBool(k.key, k.value == 0), k.value != 0); break;
            case 'i': EXPECT_EQ(c->getInt(k.key, 7), int(k.value)); break;
            default: EXPECT_FLOAT_EQ(c->getFloat(k.key, 9.0f), float(k.value)); break;
            }
        }
        if (k.line == 0) {
            EXPECT_TRUE(log.lines().empty()) << log.lines()[0];
            continue;
        }
        ASSERT_EQ(log.lines().size(), 1u) << "one report, on no other channel";
        EXPECT_EQ(log.lines("error"),
                  std::vector<std::string>{"/config/config.xml:" + std::to_string(k.line) + ": " + k.report});
    }
    EXPECT_EQ(m_save.read("config/config.xml"), stored) << "the stored texts stay as they are";
}

TEST_F(ConfigTest, KeysMapToElementPaths) {
    StrongPtr<Config> c(new Config("/config/config.xml"));
    c->setInt("a.2d.b", 1);
    c->setString("x..y.", "v");
    EXPECT_EQ(c->getString("x.y", "w"), "v");
    EXPECT_EQ(m_save.read("config/config.xml"),
              "<settings>\n"
              "    <a>\n"
              "        <e2d>\n"
              "            <b>1</b>\n"
              "        </e2d>\n"
              "    </a>\n"
              "    <x>\n"
              "        <y>v</y>\n"
              "    </x>\n"
              "</settings>\n");
    // Setting a parent key removes what was below it.
    c->setBool("a", true);
    EXPECT_FALSE(c->find("a.2d"));
    EXPECT_TRUE(c->getBool("a", false));
}

TEST_F(ConfigTest, OtherRootNameIsUsedAsIs) {
    m_save.write("config/config.xml", "<prefs><k>5</k></prefs>");
    StrongPtr<Config> c(new Config("/config/config.xml"));
    EXPECT_EQ(c->getInt("k", 0), 5);
    c->setInt("j", 6);
    EXPECT_EQ(m_save.read("config/config.xml"), "<prefs>\n    <k>5</k>\n    <j>6</j>\n</prefs>\n");
}

TEST_F(ConfigTest, ParentIsAskedFirst) {
    m_save.write("config/base.xml", "<settings><k>1</k></settings>");
    StrongPtr<Config> base(new Config("/config/base.xml"));
    StrongPtr<Config> c(new Config("/config/config.xml"));
    c->setParent(base.get());
    c->setInt("k", 2);
    EXPECT_EQ(c->getInt("k", 0), 1);
    EXPECT_EQ(c->getInt("other", 3), 3);
    EXPECT_FALSE(base->find("other"));
}

TEST_F(ConfigTest, FileThatIsNotXmlIsKeptAsideAndDefaultsUsed) {
    const std::string junk = "this is not <xml";
    m_save.write("config/config.xml", junk);
    m_save.write("config/config.xml.bad", "an earlier bad file");
    StrongPtr<Config> c(new Config("/config/config.xml"));
    LogCapture log("error");
    EXPECT_EQ(c->getInt("maxFrameRate", 60), 60);
    ASSERT_EQ(log.lines().size(), 1u) << "reported where every damaged file is";
    EXPECT_NE(log.lines()[0].find("/config/config.xml cannot be used (it is not valid XML); kept as "
                                  "/config/config.xml.bad-2, using defaults"),
              std::string::npos)
        << log.lines()[0];
    EXPECT_EQ(m_save.read("config/config.xml.bad"), "an earlier bad file");
    EXPECT_EQ(m_save.read("config/config.xml.bad-2"), junk);
    EXPECT_EQ(m_save.read("config/config.xml"), "<settings>\n    <maxFrameRate>60</maxFrameRate>\n</settings>\n");
}

// A settings file is read up to the bound of what the game writes there,
// with room; a larger one is kept aside unread, with one line, and the
// defaults are used: a parsed document costs 50 to 75 times its bytes, and
// a file of dense elements under the bound every player's file once had
// would take gigabytes.
TEST_F(ConfigTest, ASettingsFilePastItsBoundIsKeptAsideUnreadAndDefaultsUsed) {
    const struct {
        const char* what;
        int64_t bytes;
        bool read;
    } cases[] = {
        {"dense elements just under the bound every player's file had", fs::kMaxPlayerFileBytes - 1, false},
        {"one byte past the settings' bound", kMaxSettingsBytes + 1, false},
        {"a file at the settings' bound", kMaxSettingsBytes, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(m_save.at("config"));
        m_save.writeDense("config/config.xml", "<settings><maxFrameRate>42</maxFrameRate>", "<pad/>", "</settings>",
                          c.bytes);
        StrongPtr<Config> config(new Config("/config/config.xml"));
        LogCapture log("error");
        EXPECT_EQ(config->getInt("maxFrameRate", 60), c.read ? 42 : 60);
        if (c.read) {
            EXPECT_EQ(log.lines(), std::vector<std::string>{});
            continue;
        }
        ASSERT_EQ(log.lines().size(), 1u);
        const std::string why = "/config/config.xml cannot be used (it holds " + std::to_string(c.bytes) +
                                " bytes, more than the " + std::to_string(kMaxSettingsBytes) +
                                " the game writes there); kept as /config/config.xml.bad, using defaults";
        EXPECT_NE(log.lines()[0].find(why), std::string::npos) << log.lines()[0];
        EXPECT_EQ(std::filesystem::file_size(m_save.at("config/config.xml.bad")), uint64_t(c.bytes)) << "kept";
        EXPECT_EQ(m_save.read("config/config.xml"), "<settings>\n    <maxFrameRate>60</maxFrameRate>\n</settings>\n");
    }
}

// A settings file or folder that is a link the save folder does not pass
// (out of it or nowhere) would make the game read the defaults in silence
// and never save a change: the link goes aside as the link, hidden, with one
// line, and the settings are saved afresh in the save folder's own file.
TEST_F(ConfigTest, ALinkTheSaveFolderDoesNotPassIsMovedAsideAndTheSettingsSavedAfresh) {
    struct Case {
        const char* what;
        const char* link;    // below the save folder
        const char* target;  // below `outside`; "" for the folder itself
        const char* kept;    // where the link goes, below the save folder
    } cases[] = {
        {"the settings folder linked out", "config", "", ".config.bad"},
        {"the settings folder linked nowhere", "config", "missing", ".config.bad"},
        {"the settings file linked out", "config/config.xml", "config.xml", "config/.config.xml.bad"},
        {"the settings file linked nowhere", "config/config.xml", "missing.xml", "config/.config.xml.bad"},
    };
    const std::string theirs = "<settings><maxFrameRate>30</maxFrameRate></settings>";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchFolder save, outside;
        fs::mount("/save", new fs::MountImplFopen(save.path()));
        outside.write("config.xml", theirs);
        if (std::string(c.link) != "config") std::filesystem::create_directories(save.at("config"));
        std::filesystem::create_symlink(outside.at(c.target), save.at(c.link));
        LogCapture log("error");
        {
            StrongPtr<Config> settings(new Config("/config/config.xml"));
            EXPECT_EQ(settings->getInt("maxFrameRate", 60), 60) << "nothing is read through the link";
            settings->getBool("cheats", false);
        }
        ASSERT_TRUE(std::filesystem::is_symlink(save.at(c.kept))) << "the link itself went aside";
        EXPECT_EQ(std::filesystem::read_symlink(save.at(c.kept)).string(), outside.at(c.target));
        EXPECT_FALSE(std::filesystem::is_symlink(save.at(c.link)));
        EXPECT_EQ(save.read("config/config.xml"),
                  "<settings>\n    <maxFrameRate>60</maxFrameRate>\n    <cheats>false</cheats>\n</settings>\n")
            << "every change lands in the save folder's own file";
        EXPECT_EQ(outside.list(""), std::vector<std::string>{"config.xml"});
        EXPECT_EQ(outside.read("config.xml"), theirs) << "nothing is written through the link";
        ASSERT_EQ(log.lines().size(), 1u) << "one line";
        EXPECT_NE(log.lines()[0].find("settings file /config/config.xml cannot be used (the link " + save.at(c.link) +
                                      " is not followed: it leads "),
                  std::string::npos)
            << log.lines()[0];
        EXPECT_NE(log.lines()[0].find("kept as /save/" + std::string(c.kept) + ", using defaults"), std::string::npos)
            << log.lines()[0];
        EXPECT_EQ(errors(), "");
    }
}

// What is no file where the settings belong (a FIFO, which would hold the
// game at its start, a socket, a device, a folder, a file past the bound)
// goes aside, hidden, as it is, with one line, and the settings are saved
// afresh in a file of the save folder's own.
TEST_F(ConfigTest, WhatIsNoFileWhereTheSettingsBelongIsSetAsideAndTheSettingsSavedAfresh) {
    FifoWatchdog watchdog(m_save.path());
    for (const SpecialEntry& entry : specialEntries()) {
        SCOPED_TRACE(entry.what);
        std::filesystem::remove_all(m_save.at("config"));
        std::filesystem::create_directories(m_save.at("config"));
        if (!entry.make(m_save.at("config/config.xml"))) continue;
        LogCapture log("error");
        {
            StrongPtr<Config> settings(new Config("/config/config.xml"));
            EXPECT_EQ(settings->getInt("maxFrameRate", 60), 60);
        }
        EXPECT_EQ(std::filesystem::symlink_status(m_save.at("config/.config.xml.bad")).type(), entry.type)
            << "kept as it is";
        EXPECT_EQ(m_save.read("config/config.xml"), "<settings>\n    <maxFrameRate>60</maxFrameRate>\n</settings>\n");
        ASSERT_EQ(log.lines().size(), 1u) << "one line";
        EXPECT_NE(log.lines()[0].find(std::string("settings file /config/config.xml cannot be used (") + entry.why),
                  std::string::npos)
            << log.lines()[0];
        EXPECT_NE(log.lines()[0].find("kept as /save/config/.config.xml.bad, using defaults"), std::string::npos)
            << log.lines()[0];
        EXPECT_EQ(errors(), "");
    }
}

// What is no folder where the settings folder belongs would fail every save
// of the settings: it goes aside, hidden, as it is, with one line, and the
// folder is made afresh.
TEST_F(ConfigTest, WhatIsNoFolderWhereTheSettingsFolderBelongsIsSetAsideAndTheSettingsSavedAfresh) {
    using std::filesystem::file_type;
    const struct {
        const char* what;
        file_type type;
    } kinds[] = {{"a file", file_type::regular}, {"a FIFO", file_type::fifo}};
    FifoWatchdog watchdog(m_save.path());
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.what);
        std::filesystem::remove_all(m_save.at("config"));
        std::filesystem::remove_all(m_save.at(".config.bad"));
        if (kind.type == file_type::fifo) {
            ASSERT_EQ(mkfifo(m_save.at("config").c_str(), 0644), 0);
        } else {
            m_save.write("config", "<settings/>");
        }
        LogCapture log("error");
        {
            StrongPtr<Config> settings(new Config("/config/config.xml"));
            EXPECT_EQ(settings->getInt("maxFrameRate", 60), 60);
        }
        EXPECT_EQ(std::filesystem::symlink_status(m_save.at(".config.bad")).type(), kind.type) << "kept as it is";
        EXPECT_EQ(m_save.read("config/config.xml"), "<settings>\n    <maxFrameRate>60</maxFrameRate>\n</settings>\n");
        ASSERT_EQ(log.lines().size(), 1u) << "one line";
        EXPECT_NE(
            log.lines()[0].find(std::string("settings file /config/config.xml cannot be used (/save/config: it is ") +
                                kind.what + ", not a folder); kept as /save/.config.bad, using defaults"),
            std::string::npos)
            << log.lines()[0];
        EXPECT_EQ(errors(), "");
    }
}

// Elements nested far past what the parser may recurse into make the file
// malformed like any other: kept aside, defaults used.
TEST_F(ConfigTest, FileNestedTooDeepIsKeptAsideAndDefaultsUsed) {
    // Deep enough for the parser's stack, small enough for the settings' bound.
    std::string deep = "<settings>";
    for (int i = 0; i < 5000; ++i) deep += "<a>";
    for (int i = 0; i < 5000; ++i) deep += "</a>";
    deep += "</settings>";
    ASSERT_LE(int64_t(deep.size()), kMaxSettingsBytes);
    m_save.write("config/config.xml", deep);
    StrongPtr<Config> c(new Config("/config/config.xml"));
    LogCapture log("error");
    EXPECT_EQ(c->getInt("maxFrameRate", 60), 60);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("(it is not valid XML)"), std::string::npos) << log.lines()[0];
    EXPECT_EQ(m_save.read("config/config.xml.bad"), deep);
    EXPECT_EQ(m_save.read("config/config.xml"), "<settings>\n    <maxFrameRate>60</maxFrameRate>\n</settings>\n");
}

// Storing a value the file already holds writes nothing: every start stores
// the window size, and the save folder may be read-only.
TEST_F(ConfigTest, UnchangedValueIsNotWrittenAgain) {
    // Written without the layout a save gives it, so any save shows.
    const std::string stored = "<settings><screenSize><x>1280</x><y>720</y></screenSize></settings>";
    m_save.write("config/config.xml", stored);
    StrongPtr<Config> c(new Config("/config/config.xml"));
    c->setInt("screenSize.x", 1280);
    c->setInt("screenSize.y", 720);
    EXPECT_EQ(m_save.read("config/config.xml"), stored);
    c->setInt("screenSize.x", 1000);
    EXPECT_NE(m_save.read("config/config.xml").find("<x>1000</x>"), std::string::npos);
}

// A setting whose default is empty ("language") is held by an element
// without content: asking for it again writes nothing, on any start.
TEST_F(ConfigTest, AnEmptyDefaultReadBackIsNotWrittenAgain) {
    StrongPtr<Config> first(new Config("/config/config.xml"));
    EXPECT_EQ(first->getString("language", ""), "");
    const std::string written = m_save.read("config/config.xml");
    EXPECT_NE(written.find("<language></language>"), std::string::npos) << written;
    const ino_t before = inode();
    StrongPtr<Config> next(new Config("/config/config.xml"));
    EXPECT_EQ(next->getString("language", ""), "");
    next->setString("language", "");
    EXPECT_EQ(inode(), before) << "the file was replaced";
    // A value where there was none is still written.
    next->setString("language", "fr");
    EXPECT_NE(m_save.read("config/config.xml").find("<language>fr</language>"), std::string::npos);
}

TEST_F(ConfigTest, EmptyFileCountsAsNoSettings) {
    m_save.write("config/config.xml", "");
    StrongPtr<Config> c(new Config("/config/config.xml"));
    EXPECT_TRUE(c->getBool("sound.sfxOn", true));
    EXPECT_FALSE(m_save.exists("config/config.xml.bad"));
}

}  // namespace
