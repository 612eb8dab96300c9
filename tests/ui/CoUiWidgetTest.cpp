// Buttons, tabs and check boxes on their pointer targets: clicks, releases,
// selection, ticks, their looks, the "buttonPress" sound, and widgets that
// lack the sibling they need.

#include "UiTestLevel.h"

#include "SoundRecorder.h"
#include "object/CoPlacement.h"
#include "ui/CoUiButton.h"
#include "ui/CoUiCheckBox.h"
#include "ui/CoUiTab.h"
#include "ui/CoUiTarget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

using namespace uitest;

// The widget "w" at (100, 100) under a dispatcher, with its elements; a
// sprite source stands in as the animator's source until the test records.
std::string widget(const std::string& elements) {
    // "w" covers 80 to 120 on both axes and "other" covers x from 280 to 320, so (300, 100)
    // presses a target that is not the widget and (500, 500) presses none.
    return menu(target("w", "ui", 100, 100, 20, 20, "<spriteSource/>" + elements) +
                target("other", "ui", 300, 100, 20, 20));
}

// The rows fix the precedence: disabled gives "idle" over everything, then pressed together with
// hovered gives "depressed", then selected, then hovered. A press with the pointer moved off does
// not count as depressed, so it falls through to "selected" or "idle". All eight combinations of
// an enabled button are listed.
TEST(CoUiButton, TheLookFollowsTheFlags) {
    struct Row {
        bool disabled, pressed, hovered, selected;
        const char* look;
    };
    const Row rows[] = {
        {true, true, true, true, "idle"},        {true, false, false, false, "idle"},
        {true, false, true, true, "idle"},       {false, true, true, false, "depressed"},
        {false, true, true, true, "depressed"},  {false, true, false, false, "idle"},
        {false, true, false, true, "selected"},  {false, false, true, false, "hover"},
        {false, false, true, true, "selected"},  {false, false, false, false, "idle"},
        {false, false, false, true, "selected"},
    };
    for (const Row& r : rows)
        EXPECT_STREQ(animNameFor(r.disabled, r.pressed, r.hovered, r.selected), r.look)
            << r.disabled << r.pressed << r.hovered << r.selected;
}

struct Counts {
    int clicks = 0, releases = 0, selects = 0;
};

TEST(CoUiButton, ClicksReleasesAndLooks) {
    struct Case {
        const char* name;
        const char* elements;
        std::function<void(UiLevel&)> steps;
        int clicks, releases, sounds;
        // The recorder keeps repeated requests, so the same look asked for twice appears twice.
        std::vector<std::string> looks;  // asked for during the steps
    };
    // In the first case the looks are "hover" on arrival, "depressed" on the press, "idle" when
    // the pointer leaves with the button down, and "idle" again on the release. The click and the
    // sound come even though the release is off the button.
    const Case cases[] = {
        {"a plain button pressed and released elsewhere clicks once",
         "<uiButton/>",
         [](UiLevel& l) {
             l.frame(100, 100);
             l.press(100, 100);
             l.frame(500, 500);
             l.release(500, 500);
         },
         1,
         0,
         1,
         {"hover", "depressed", "idle", "idle"}},
        {"pressed elsewhere and released on it, no click",
         "<uiButton/>",
         [](UiLevel& l) {
             // The press lands on "other", so "w" shows "hover" and not "depressed" when the
             // pointer arrives with the button down, and the release there is not its click.
             l.press(300, 100);
             l.frame(100, 100);
             l.release(100, 100);
         },
         0,
         0,
         0,
         {"hover"}},
        {"disabled between press and release: no click, no look change",
         "<uiButton/>",
         [](UiLevel& l) {
             l.frame(100, 100);
             l.press(100, 100);
             // Asks for "idle" at once. The click of a plain button waits for the release, so
             // disabling it here still prevents the click, and the later release and leave add no
             // looks.
             l.child("w")->co<CoUiButton>()->setDisabled(true);
             l.release(100, 100);
             l.frame(500, 500);
         },
         0,
         0,
         0,
         {"hover", "depressed", "idle"}},
        {"a drag button clicks on press and releases on release",
         "<uiButton><dragButton>true</dragButton></uiButton>",
         [](UiLevel& l) {
             l.frame(100, 100);
             l.press(100, 100);
             // Set by the press; it is what lets the release event fire later, even with the
             // pointer off the button.
             EXPECT_EQ(l.child("w")->co<CoUiButton>()->m_held, true);
             l.frame(500, 500);
             l.release(500, 500);
         },
         1,
         1,
         0,
         {"hover", "depressed", "idle", "idle"}},
        {"a release with no held press fires nothing",
         "<uiButton><dragButton>true</dragButton></uiButton>",
         [](UiLevel& l) {
             CoUiTarget* t = l.child("w")->co<CoUiTarget>();
             // Fires the target's event directly, because the dispatcher sends a release only to a
             // target that took the press. The button must check its own held state, though it
             // still asks for its look.
             t->m_pressEvent->fire(false);
         },
         0,
         0,
         0,
         {"idle"}},
        {"selected and hovered shows selected",
         "<uiButton><selected>true</selected></uiButton>",
         [](UiLevel& l) { l.frame(100, 100); },
         0,
         0,
         0,
         {"selected"}},
        {"disabled shows idle whatever else",
         "<uiButton><selected>true</selected></uiButton>",
         [](UiLevel& l) {
             l.frame(100, 100);
             l.child("w")->co<CoUiButton>()->setDisabled(true);
             // Leaving and coming back while disabled must not ask for any look, so the list ends
             // at the "idle" from setDisabled().
             l.frame(500, 500);
             l.frame(100, 100);
         },
         0,
         0,
         0,
         {"selected", "idle"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UiLevel level(widget(c.elements));
        SoundRecorder sounds;
        GameObject* w = level.child("w");
        CoUiButton* button = w->co<CoUiButton>();
        Counts n;
        button->m_clickEvent->subscribe(w, [&n] { ++n.clicks; });
        button->m_releaseEvent->subscribe(w, [&n] { ++n.releases; });
        LookRecorder looks;
        // Bound after the level is populated, so looks asked for while the objects started are not
        // in the list.
        level.recordLooks("w", looks);
        c.steps(level);
        EXPECT_EQ(n.clicks, c.clicks);
        EXPECT_EQ(n.releases, c.releases);
        EXPECT_EQ(sounds.count("buttonPress"), c.sounds);
        EXPECT_EQ(looks.looks, c.looks);
        // The recorder stores true when the request has looping switched on, marks that setting as
        // given, and clears the queue; one missing flag fails here.
        for (bool loop : looks.loops) EXPECT_TRUE(loop) << "looks loop and replace the queue";
        EXPECT_TRUE(level.log.lines("error").empty()) << level.log.lines("error").front();
    }
}

TEST(CoUiButton, ASelectedTemplateValueShowsFromStart) {
    UiLevel level(widget("<uiButton><selected>true</selected></uiButton>"));
    LookRecorder looks;
    // The start look went to the stand-in source; ask again as the builder does.
    level.recordLooks("w", looks);
    level.child("w")->co<CoUiButton>()->updateAnim();
    EXPECT_EQ(looks.looks, std::vector<std::string>{"selected"});
}

// A press on a tab that is already selected fires the select event again, so two presses count
// two. The tab shows "selected" and not "depressed" while held. The five "selected" entries match
// two presses, two releases and the pointer leaving.
TEST(CoUiTab, EachPressSelectsAndTheTabStaysSelected) {
    UiLevel level(widget("<uiTab/>"));
    GameObject* w = level.child("w");
    CoUiTab* tab = w->co<CoUiTab>();
    int selects = 0;
    tab->m_selectEvent->subscribe(w, [&selects] { ++selects; });
    LookRecorder looks;
    level.recordLooks("w", looks);
    level.frame(100, 100);
    EXPECT_EQ(looks.last(), "hover");
    for (int i = 0; i < 2; ++i) {
        level.press(100, 100);
        level.release(100, 100);
    }
    level.frame(500, 500);
    EXPECT_EQ(selects, 2);
    EXPECT_TRUE(tab->m_selected);
    EXPECT_EQ(looks.looks,
              (std::vector<std::string>{"hover", "selected", "selected", "selected", "selected", "selected"}));
}

// A row of tabs keeps one selected: the owner clears the others, and a
// cleared tab looks as the pointer over it calls for.
TEST(CoUiTab, ItsOwnerClearsItAndItShowsItsLookAgain) {
    // The four looks in order: selecting asks for "selected", the pointer's arrival asks for it
    // again because selected wins over hovered, clearing gives "hover" because the pointer is
    // still there, and leaving gives "idle".
    UiLevel level(widget("<uiTab/>"));
    CoUiTab* tab = level.child("w")->co<CoUiTab>();
    LookRecorder looks;
    level.recordLooks("w", looks);
    tab->setSelected(true);
    level.frame(100, 100);
    tab->setSelected(false);
    level.frame(500, 500);
    EXPECT_FALSE(tab->m_selected);
    EXPECT_EQ(looks.looks, (std::vector<std::string>{"selected", "selected", "hover", "idle"}));
}

// The child "attachCheck" sets where the mark appears: its offset of (4, -3) from a box at (100,
// 100) gives (104, 97).
const char* kCheckBox =
    "<uiButton/><uiCheckBox><templCheck>/mark</templCheck></uiCheckBox>"
    "<go name=\"attachCheck\"><placement><childOffset><translate>4, -3</translate></childOffset>"
    "<spaceName>ui</spaceName></placement></go>";
// Marked as not instanced and placed beside "menu", so it can be reached as the template "/mark"
// that the check box names.
const char* kMark = "<go name=\"mark\" instance=\"false\"><placement><spaceName>ui</spaceName></placement></go>";

TEST(CoUiCheckBox, EachClickFlipsTheTickAndItsMark) {
    UiLevel level(widget(kCheckBox) + kMark);
    GameObject* w = level.child("w");
    CoUiCheckBox* box = w->co<CoUiCheckBox>();
    std::vector<bool> seen;
    box->m_toggleEvent->subscribe(w, [&seen, box] { seen.push_back(box->m_ticked); });
    level.frame(100, 100);
    // Hovering alone must not create a mark.
    EXPECT_EQ(box->m_check, nullptr);

    level.press(100, 100);
    level.release(100, 100);
    ASSERT_NE(box->m_check, nullptr);
    // Holds the mark past the second click, when the box lets go of it, so that it can still be
    // asked whether it is dead.
    StrongPtr<GameObject> mark = box->m_check;
    // The mark is a child of the box itself; "attachCheck" lends its position without becoming the
    // parent.
    EXPECT_EQ(mark->getParent(), w);
    EXPECT_EQ(mark->getState(), GameObject::Started);
    const Vec2 at = positionOf(mark.get());
    EXPECT_FLOAT_EQ(at.x(), 104);
    EXPECT_FLOAT_EQ(at.y(), 97);
    EXPECT_EQ(level.log.lines("foo"), std::vector<std::string>{"104, 97"});

    level.press(100, 100);
    level.release(100, 100);
    EXPECT_EQ(box->m_check, nullptr);
    EXPECT_TRUE(mark->isDead());
    EXPECT_EQ(seen, (std::vector<bool>{true, false})) << "the handler reads the new state";
    EXPECT_TRUE(level.log.lines("error").empty()) << level.log.lines("error").front();
}

TEST(CoUiCheckBox, ABoxTickedBeforeItStartsShowsItsMarkFromTheFirstUpdate) {
    // Position 3 is right after "<go", so the attribute lands inside the opening tag and the box
    // becomes a template to create by hand. This relies on target() starting its string with
    // "<go".
    UiLevel level(menu("") + kMark + target("box", "ui", 100, 100, 20, 20, kCheckBox).insert(3, " instance=\"false\""));
    // The false leaves the object unstarted, which opens the gap in which the box can be ticked
    // before start().
    StrongPtr<GameObject> w = level.env->findTempl("/box")->create(level.go("/menu"), false);
    CoUiCheckBox* box = w->co<CoUiCheckBox>();
    // As the options menu does while building its screen.
    box->setTicked(true);
    EXPECT_EQ(box->m_check, nullptr) << "not before the box has started";
    w->start();
    EXPECT_EQ(box->m_check, nullptr) << "not before its first update";
    // The pointer is off the box, so the mark comes from the stored tick and not from a click.
    level.frame(500, 500);
    ASSERT_NE(box->m_check, nullptr);
    EXPECT_EQ(box->m_check->getParent(), w.get());
    // On a running box the change is immediate: the mark is gone without another frame.
    box->setTicked(false);
    EXPECT_EQ(box->m_check, nullptr);
}

// "button" and "tab" have a placement but no uiTarget, while "box" has a target but no uiButton.
// The errors are expected in the order of the elements.
TEST(Widgets, AWidgetWithoutItsSiblingIsReportedOnceAndStaysInert) {
    UiLevel level(
        menu("<go name=\"button\"><placement/><uiButton/></go>"
             "<go name=\"tab\"><placement/><uiTab/></go>" +
             target("box", "ui", 100, 100, 20, 20, "<uiCheckBox><templCheck>/mark</templCheck></uiCheckBox>")) +
        kMark);
    // The presses land on "box", whose target works, so they check both that clicks do not tick it
    // and that six frames do not repeat the errors.
    for (int i = 0; i < 3; ++i) {
        level.press(100, 100);
        level.release(100, 100);
    }
    std::vector<std::string> errors = level.log.lines("error");
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_NE(errors[0].find("uiButton on /menu.button needs a uiTarget"), std::string::npos) << errors[0];
    EXPECT_NE(errors[1].find("uiTab on /menu.tab needs a uiTarget"), std::string::npos) << errors[1];
    EXPECT_NE(errors[2].find("uiCheckBox on /menu.box needs a uiButton"), std::string::npos) << errors[2];
    EXPECT_EQ(level.go("/menu")->findChild("box")->co<CoUiCheckBox>()->m_check, nullptr);
    EXPECT_TRUE(level.log.lines("engError").empty());
}

}  // namespace
