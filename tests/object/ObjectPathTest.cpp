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

}  // namespace
