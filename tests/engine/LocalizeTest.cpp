#include "engine/Localize.h"

#include "engine/Config.h"
#include "engine/LanguageFile.h"
#include "engine/LanguageFixture.h"

namespace {

StringMap parse(const std::string& bytes) {
    StringMap table;
    parseStringTable(bytes, table, "test");
    return table;
}

}  // namespace

TEST(ParseStringTable, KeysValuesAndContinuationLines) {
    LogCapture log;
    StringMap table = parse("title = Hello\nworld\r\nsub = a\\=b\n");
    EXPECT_EQ(table.size(), 2u);
    EXPECT_EQ(table["title"], "Hello\nworld");
    EXPECT_EQ(table["sub"], "a=b");
}

TEST(ParseStringTable, LineForms) {
    LogCapture log;
    struct Case {
        const char* bytes;
        const char* key;
        const char* expected;
    };
    const Case cases[] = {
        {"before\nk=v", "", "before"},                              // lines before the first key go to the empty key
        {"  k  =   v  \n", "k", "v"},                               // trimmed on both sides of "="
        {"k=v\r\r\n\n\nmore", "k", "v\nmore"},                      // runs of line breaks and empty lines
        {"k=\nfirst\nsecond", "k", "first\nsecond"},                // an empty value starts no blank line
        {"k=one\nk=two", "k", "one\ntwo"},                          // a repeated key continues its text
        {"a = b = c", "b", "c"},                                    // each "=" ends a key
        {"k=x \\= y\\", "k", "x = y\\"},                            // only "\=" is an escape here
        {"k=$(other) and \\$(lit)", "k", "$(other) and \\$(lit)"},  // keys stay for expansion
        {"k=\xc3\xa9t\xc3\xa9\n", "k", "\xc3\xa9t\xc3\xa9"},        // UTF-8 passes unchanged
    };
    for (const Case& c : cases) {
        StringMap table = parse(c.bytes);
        EXPECT_EQ(table[c.key], c.expected) << c.bytes;
    }
}

TEST(ParseStringTable, BadLinesLoadWhatTheyCan) {
    LogCapture log;
    // A line of invalid UTF-8 is skipped; an unterminated key is kept as text.
    StringMap table = parse("a = ok\nb = bad \xff\xfe here\nc = $(open\nd = fine");
    EXPECT_EQ(table["a"], "ok");
    EXPECT_EQ(table.count("b"), 0u);
    EXPECT_EQ(table["c"], "$(open");
    EXPECT_EQ(table["d"], "fine");
    EXPECT_EQ(log.lines("localize"), (std::vector<std::string>{"test line 2: not valid UTF-8, skipped",
                                                               "test line 3: \"$(\" without \")\" in the text of c"}));
}

TEST(LocalizeWith, ExpandsKeys) {
    LogCapture log;
    StringMap table = {
        {"name", "Tarnwing"}, {"greet", "Hello $(name)!"}, {"deep", "<$(greet)>"}, {"quit", "Quit"}, {"empty", ""},
        {"", "blank"},        {"x", "from table"}};
    StringMap local = {{"x", "from local"}, {"y", "$(name)"}};
    struct Case {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"$(optionsQuit) now", " now"},  // a key no table has vanishes
        {"$(quit)", "Quit"},
        {"$(deep)", "<Hello Tarnwing!>"},  // nested keys
        {"\\$(quit)", "$(quit)"},          // backslash keeps the key text, drops itself
        {"a\\\\b", "a\\b"},
        {"cost $", "cost $"},  // a lone dollar at the end stays
        {"path\\", "path\\"},  // a lone backslash at the end stays
        {"$(quit", "Quit"},    // a key may run to the end of the text
        {"$(", "blank"},       // an empty key running to the end
        {"$()", "blank"},
        {"$(empty)|", "|"},
        {"$(x) $(y)", "from local Tarnwing"},  // the local table hides the language table
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(localizeWith(c.text, &local, table), c.expected) << c.text;
    }
    EXPECT_EQ(localizeWith("$(x)", nullptr, table), "from table");
}

TEST(LocalizeWith, SelfReferenceStopsAtTheDepthBound) {
    LogCapture log;
    StringMap table = {{"loop", "a$(loop)"}, {"ping", "$(pong)p"}, {"pong", "$(ping)q"}};
    EXPECT_EQ(localizeWith("$(loop)", nullptr, table), std::string(kMaxKeyDepth, 'a'));
    std::string pingPong = localizeWith("$(ping)", nullptr, table);
    EXPECT_LE(pingPong.size(), static_cast<size_t>(kMaxKeyDepth));
    EXPECT_EQ(pingPong.back(), 'p');
    // One line per expansion that hit the bound, not one per level.
    EXPECT_EQ(log.lines("localize").size(), 2u);
}

TEST(LocalizeWith, ExplosiveTablesStayBounded) {
    LogCapture log;
    // Every level repeats the next ten times: 10^12 leaves without the budget.
    StringMap table;
    for (int level = 0; level < 12; ++level) {
        std::string next = "$(k" + std::to_string(level + 1) + ")";
        std::string text;
        for (int i = 0; i < 10; ++i) text += next;
        table["k" + std::to_string(level)] = text;
    }
    EXPECT_EQ(localizeWith("start $(k0) end", nullptr, table), "start  end");

    table["k12"] = "xy";
    std::string out = localizeWith("$(k0)", nullptr, table);
    EXPECT_EQ(out.size(), kMaxLocalizedLength);
}

TEST(LocalizeWith, LongOutputIsCutAtACharacterBoundary) {
    LogCapture log;
    StringMap table = {{"e", "\xc3\xa9"}};  // two bytes each
    std::string text = "x";
    for (int i = 0; i < 6000; ++i) text += "$(e)";
    std::string out = localizeWith(text, nullptr, table);
    EXPECT_EQ(out.size(), kMaxLocalizedLength - 1);  // the last "é" would not fit whole
    EXPECT_EQ(out.substr(out.size() - 2), "\xc3\xa9");
}

TEST(ChooseLanguageCode, OnlyTwoLowerCaseLettersComeFromTheSetting) {
    struct Case {
        const char* setting;
        const char* locale;
        const char* expected;
        bool rejected;
    };
    const Case cases[] = {
        {"fr", "de", "fr", false},  {"", "de", "ge", false}, {"", "es", "sp", false},   {"", "fr", "fr", false},
        {"", "it", "it", false},    {"", "pt", "en", false}, {"", "en", "en", false},   {"FR", "it", "it", true},
        {"../x", "fr", "fr", true}, {"e", "en", "en", true}, {"fra", "de", "ge", true}, {"f/", "en", "en", true},
    };
    for (const Case& c : cases) {
        bool rejected = false;
        EXPECT_EQ(chooseLanguageCode(c.setting, c.locale, &rejected), c.expected) << c.setting;
        EXPECT_EQ(rejected, c.rejected) << c.setting;
    }
}

namespace {

// String tables start empty in every test.
class StringTableTest : public LanguageFixture {
protected:
    void SetUp() override {
        LanguageFixture::SetUp();
        resetStringTableForTests();
    }
    void TearDown() override {
        resetStringTableForTests();
        LanguageFixture::TearDown();
    }
};

}  // namespace

TEST_F(StringTableTest, TheLanguageSettingPicksTheFile) {
    m_data.write("assets/text/frStrings.txt", "quit = Quitter");
    m_data.write("assets/text/geStrings.txt", "quit = Beenden");
    g_config->setString("language", "fr");
    EXPECT_EQ(localize("$(quit)"), "Quitter");
}

TEST_F(StringTableTest, WithoutAUsableSettingTheLocaleDecides) {
    m_data.write("assets/text/geStrings.txt", "quit = Beenden");
    m_data.write("Strings.txt", "quit = escaped");
    g_config->setString("language", "/..");
    EXPECT_EQ(languageCode(), "ge");
    EXPECT_EQ(m_log.lines("localize"),
              (std::vector<std::string>{"setting \"language\" is not a two-letter lower-case code, using ge"}));
    EXPECT_EQ(localize("$(quit)!"), "Beenden!");
}

TEST_F(StringTableTest, AMissingTableExpandsEveryKeyToNothing) {
    g_config->setString("language", "zz");
    EXPECT_TRUE(StringTable().empty());
    EXPECT_EQ(localize("[$(quit)]"), "[]");
}

TEST_F(StringTableTest, TheShippedEnglishTableExpands) {
    fs::mount("/assets", new fs::MountImplFopen(std::string(TARNWING_SOURCE_DIR) + "/data/assets"));
    g_config->setString("language", "en");
    StringMap arguments = {{"name", "$(pieceCannon)"}};
    EXPECT_EQ(localize("$(unlockPiece)", &arguments), "New piece: Pea gun");
    EXPECT_EQ(localize("$(optionsQuit)"), "Quit");
    EXPECT_EQ(StringTable().at("credits"), "Tarnwing\nmade by its own small crew");
}
