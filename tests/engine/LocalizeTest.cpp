#include "engine/Localize.h"

#include <gtest/gtest.h>

namespace {

StringMap parse(const std::string& bytes) {
    StringMap table;
    parseStringTable(bytes, table, "test");
    return table;
}

}  // namespace

TEST(ParseStringTable, KeysValuesAndContinuationLines) {
    StringMap table = parse("title = Hello\nworld\r\nsub = a\\=b\n");
    EXPECT_EQ(table.size(), 2u);
    EXPECT_EQ(table["title"], "Hello\nworld");
    EXPECT_EQ(table["sub"], "a=b");
}

TEST(ParseStringTable, LineForms) {
    struct Case {
        const char* bytes;
        const char* key;
        const char* expected;
    };
    const Case cases[] = {
        {"before\nk=v", "", "before"},                  // lines before the first key go to the empty key
        {"  k  =   v  \n", "k", "v"},                   // trimmed on both sides of "="
        {"k=v\r\r\n\n\nmore", "k", "v\nmore"},          // runs of line breaks and empty lines
        {"k=\nfirst\nsecond", "k", "first\nsecond"},    // an empty value starts no blank line
        {"k=one\nk=two", "k", "one\ntwo"},              // a repeated key continues its text
        {"a = b = c", "b", "c"},                        // each "=" ends a key
        {"k=x \\= y\\", "k", "x = y\\"},                // only "\=" is an escape here
        {"k=$(other) and \\$(lit)", "k", "$(other) and \\$(lit)"},  // keys stay for expansion
        {"k=\xc3\xa9t\xc3\xa9\n", "k", "\xc3\xa9t\xc3\xa9"},        // UTF-8 passes unchanged
    };
    for (const Case& c : cases) {
        StringMap table = parse(c.bytes);
        EXPECT_EQ(table[c.key], c.expected) << c.bytes;
    }
}

TEST(ParseStringTable, BadLinesLoadWhatTheyCan) {
    // A line of invalid UTF-8 is skipped; an unterminated key is kept as text.
    StringMap table = parse("a = ok\nb = bad \xff\xfe here\nc = $(open\nd = fine");
    EXPECT_EQ(table["a"], "ok");
    EXPECT_EQ(table.count("b"), 0u);
    EXPECT_EQ(table["c"], "$(open");
    EXPECT_EQ(table["d"], "fine");
}

TEST(LocalizeWith, ExpandsKeys) {
    StringMap table = {{"name", "Tarnwing"},     {"greet", "Hello $(name)!"}, {"deep", "<$(greet)>"},
                       {"quit", "Quit"},         {"empty", ""},               {"", "blank"},
                       {"x", "from table"}};
    StringMap local = {{"x", "from local"}, {"y", "$(name)"}};
    struct Case {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"$(optionsQuit) now", " now"},               // a key no table has vanishes
        {"$(quit)", "Quit"},
        {"$(deep)", "<Hello Tarnwing!>"},             // nested keys
        {"\\$(quit)", "$(quit)"},                     // backslash keeps the key text, drops itself
        {"a\\\\b", "a\\b"},
        {"cost $", "cost $"},                         // a lone dollar at the end stays
        {"path\\", "path\\"},                         // a lone backslash at the end stays
        {"$(quit", "Quit"},                           // a key may run to the end of the text
        {"$(", "blank"},                              // an empty key running to the end
        {"$()", "blank"},
        {"$(empty)|", "|"},
        {"$(x) $(y)", "from local Tarnwing"},         // the local table hides the language table
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(localizeWith(c.text, &local, table), c.expected) << c.text;
    }
    EXPECT_EQ(localizeWith("$(x)", nullptr, table), "from table");
}

TEST(LocalizeWith, SelfReferenceStopsAtTheDepthBound) {
    StringMap table = {{"loop", "a$(loop)"}, {"ping", "$(pong)p"}, {"pong", "$(ping)q"}};
    EXPECT_EQ(localizeWith("$(loop)", nullptr, table), std::string(kMaxKeyDepth, 'a'));
    std::string pingPong = localizeWith("$(ping)", nullptr, table);
    EXPECT_LE(pingPong.size(), static_cast<size_t>(kMaxKeyDepth));
    EXPECT_EQ(pingPong.back(), 'p');
}

TEST(LocalizeWith, ExplosiveTablesStayBounded) {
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
        {"fr", "de", "fr", false}, {"", "de", "ge", false},    {"", "es", "sp", false},
        {"", "fr", "fr", false},   {"", "it", "it", false},    {"", "pt", "en", false},
        {"", "en", "en", false},   {"FR", "it", "it", true},   {"../x", "fr", "fr", true},
        {"e", "en", "en", true},   {"fra", "de", "ge", true},  {"f/", "en", "en", true},
    };
    for (const Case& c : cases) {
        bool rejected = false;
        EXPECT_EQ(chooseLanguageCode(c.setting, c.locale, &rejected), c.expected) << c.setting;
        EXPECT_EQ(rejected, c.rejected) << c.setting;
    }
}
