#include "object/ObjectPath.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The steps written out: "/" when from the root, then each directory step,
// then "|" and each name step; kinds as "..", ".", "d:", "self", "parent", "n:".
std::string describe(const ObjectPath& path) {
    auto word = [](const ObjectPath::Step& s) -> std::string {
        switch (s.m_kind) {
        case ObjectPath::Step::Up: return "..";
        case ObjectPath::Step::Here: return ".";
        case ObjectPath::Step::Dir: return "d:" + s.m_text;
        case ObjectPath::Step::Self: return "self";
        case ObjectPath::Step::Parent: return "parent";
        case ObjectPath::Step::Named: return "n:" + s.m_text;
        }
        return "?";
    };
    std::string out = path.m_fromRoot ? "/" : "";
    for (const ObjectPath::Step& s : path.m_dirs) out += " " + word(s);
    out += " |";
    for (const ObjectPath::Step& s : path.m_name) out += " " + word(s);
    return out;
}

TEST(ObjectPathTest, ParseSplitsDirectoriesAndADottedName) {
    struct Case {
        const char* text;
        bool empty;
        const char* steps;
    } cases[] = {
        {"", true, " |"},
        {"/", true, "/ |"},
        {"ship", false, " | n:ship"},
        {"/ui/hud.button", false, "/ d:ui | n:hud n:button"},
        {"//ui///hud", false, "/ d:ui | n:hud"},
        {"../../base", false, " .. .. | n:base"},
        {"./x", false, " . | n:x"},
        {"ui/..", false, " d:ui |"},  // the name splits into nothing, the directory still counts
        {"a..b", false, " | n:a n:b"},
        // "self" is special only at the head of the name, "parent" anywhere in it.
        {"self.self", false, " | self n:self"},
        {"parent.parent.gun", false, " | parent parent n:gun"},
        {"hud.button.parent.icon", false, " | n:hud n:button parent n:icon"},
        // Directories are plain names, whatever they are called.
        {"self/parent/x", false, " d:self d:parent | n:x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const ObjectPath path = ObjectPath::parse(c.text);
        EXPECT_EQ(path.isEmpty(), c.empty);
        EXPECT_EQ(describe(path), c.steps);
        for (const ObjectPath::Step& s : path.m_dirs) EXPECT_EQ(s.isRelative(), s.m_text == "." || s.m_text == "..");
    }
}

TEST(ObjectPathTest, ParseDirsMakesEveryPartADirectory) {
    struct Case {
        const char* text;
        const char* steps;
    } cases[] = {
        {"", " |"},
        {"/ui/new/deeper/", "/ d:ui d:new d:deeper |"},
        {"ui/../escape", " d:ui .. d:escape |"},
        {"hud.button", " d:hud.button |"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(describe(ObjectPath::parseDirs(c.text)), c.steps);
    }
}

TEST(ObjectPathTest, KeptParsesGiveWhatAFreshParseGives) {
    // The same text read as a path and as directories parses two ways: the
    // kept ones must not mix them up, the first time or when asked again.
    const char* texts[] = {"/templs/vfx/simpleExplosion", "hud.button", "../base", "/", "self.gun", ""};
    for (int round = 0; round < 2; ++round) {
        for (const char* text : texts) {
            SCOPED_TRACE(text);
            ObjectPath scratch;
            EXPECT_EQ(describe(ObjectPath::parseKept(text, scratch)), describe(ObjectPath::parse(text)));
            EXPECT_EQ(ObjectPath::parseKept(text, scratch).isEmpty(), ObjectPath::parse(text).isEmpty());
            EXPECT_EQ(describe(ObjectPath::parseDirsKept(text, scratch)), describe(ObjectPath::parseDirs(text)));
        }
    }
}

TEST(ObjectPathTest, KeptParsesStayPutAndPastTheBoundStillParse) {
    ObjectPath scratch;
    const ObjectPath* first = &ObjectPath::parseKept("/kept/stays.put", scratch);
    // Fill the kept texts past their bound: the first stays where it was,
    // with what it held, and a new text is still parsed, into the scratch.
    for (size_t i = 0; i <= ObjectPath::kKeptTexts; ++i)
        ObjectPath::parseKept("/filler/t" + std::to_string(i), scratch);
    EXPECT_EQ(&ObjectPath::parseKept("/kept/stays.put", scratch), first);
    EXPECT_EQ(describe(*first), "/ d:kept | n:stays n:put");
    const ObjectPath& late = ObjectPath::parseKept("/past/the.bound", scratch);
    EXPECT_EQ(describe(late), "/ d:past | n:the n:bound");
}

}  // namespace
