// The pointer dispatcher: which target is picked under the pointer, the hover
// and press events it sends, the focus group that gates it, cursor objects,
// and what it does with unfit and killed targets.

#include "UiTestLevel.h"

#include "engine/InputFocusGroup.h"
#include "engine/Mouse.h"
#include "object/CoPlacement.h"
#include "object/ComponentDef.h"
#include "object/GoTempl.h"
#include "render/WoGraphical.h"
#include "ui/CoUiDispatch.h"
#include "ui/CoUiTarget.h"
#include "ui/CoUiTargetCursor.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace uitest;

// Gives the hovered target as a string the cases can compare. No target gives an empty string, the
// dispatcher's own object is recognised by pointer and gives "menu", and another target gives its
// template name, so targets in one level need different names.
std::string hoveredName(UiLevel& level) {
    GameObject* hovered = level.go("/menu")->co<CoUiDispatch>()->m_hoveredTarget.get();
    if (!hovered) return "";
    return hovered == level.go("/menu") ? "menu" : hovered->getTempl()->m_name;
}

// No frame is run here, so the dispatcher has to be findable through its environment as soon as
// the level is populated.
TEST(CoUiDispatch, IsRegisteredAndTrackedByItsEnvironment) {
    for (const char* tag : {"uiTarget", "uiDispatch", "uiTargetCursor", "uiButton", "uiTab", "uiCheckBox"})
        EXPECT_NE(findDef(tag), nullptr) << tag;
    UiLevel level(menu(""));
    EXPECT_EQ(level.env->firstObjectWithComponent("uiDispatch"), level.go("/menu"));
}

// A target of the world below the dispatcher. Children live in their
// parent's space, so it hangs from an object without a placement.
std::string worldTarget() { return "<go name=\"holder\">" + target("world", "default", 0, 0, 20, 20) + "</go>"; }

// The world's view looks 100 to the right of the interface's, so the
// pointer at ui (100, 100) is world (200, 100); the target "world" is put at
// the world point (x, 100).
std::function<void(UiLevel&)> lookRightWithWorldAt(float x) {
    // x is captured by value because the returned function runs after this call has ended. The two
    // view centres differ by 1060 - 960 = 100 in x, which makes the pointer's world x 200. The
    // world target has a half width of 20, so placed at x = 200 it spans 180 to 220 and is hit,
    // while at x = 100 it spans 80 to 120 and is missed.
    return [x](UiLevel& level) {
        WoGraphical::of(*level.env, "ui")->m_viewCenter = Vec2(960, 540);
        WoGraphical::of(*level.env, "default")->m_viewCenter = Vec2(1060, 540);
        level.go("/menu")->findDescendant("world")->co<CoPlacement>()->setTransform(Mat3::translation(Vec2(x, 100)));
    };
}

// Two overlapping targets under the pointer at (100, 100), and what wins.
TEST(CoUiDispatch, PicksTheTopmostTargetUnderThePointer) {
    struct Case {
        const char* name;
        std::string gos;
        const char* hovered;  // "" for none
        // Runs on the populated level before its single frame; left null, the level is used as it
        // was read.
        std::function<void(UiLevel&)> setUp = nullptr;
    };
    // The order of the elements in each string is part of the case, since it sets the pre-order of
    // the targets. A child's offset counts from its parent, so "inner" at 0, 0 lies at (100, 100),
    // inside "a". A "b" at x = 300 spans 280 to 320 and is out of the pointer's reach.
    const Case cases[] = {
        {"the later-drawn layer wins, listed first",
         menu(target("a", "ui", 100, 100, 20, 20, layer(2)) + target("b", "ui", 100, 100, 20, 20, layer(1))), "a"},
        {"the later-drawn layer wins, listed last",
         menu(target("a", "ui", 100, 100, 20, 20, layer(1)) + target("b", "ui", 100, 100, 20, 20, layer(2))), "b"},
        {"without layers the later in pre-order wins",
         menu(target("a", "ui", 100, 100, 20, 20, target("inner", "ui", 0, 0, 5, 5)) +
              target("b", "ui", 100, 100, 20, 20)),
         "b"},
        {"a child comes after its parent",
         menu(target("a", "ui", 100, 100, 20, 20, target("inner", "ui", 0, 0, 5, 5)) +
              target("b", "ui", 300, 100, 20, 20)),
         "inner"},
        {"the dispatcher's own object comes last of all",
         menu(target("a", "ui", 100, 100, 20, 20),
              "<uiTarget/><shapeSource><shape><circle><radius>500</radius></circle></shape></shapeSource>"),
         "menu"},
        {"a world target found first stays", menu(worldTarget() + target("ui", "ui", 100, 100, 20, 20)), "world",
         lookRightWithWorldAt(200)},
        {"a ui target found first gives way to the world", menu(target("ui", "ui", 100, 100, 20, 20) + worldTarget()),
         "world", lookRightWithWorldAt(200)},
        {"the world is tested at the world point", menu(worldTarget()), "", lookRightWithWorldAt(100)},
        {"an inactive target on top is never hovered",
         menu(target("a", "ui", 100, 100, 20, 20, layer(1)) + target("b", "ui", 100, 100, 20, 20, layer(2))), "a",
         [](UiLevel& l) { l.go("/menu")->findChild("b")->setActive(false); }},
        {"nor one under an inactive parent",
         menu(target("a", "ui", 100, 100, 20, 20) + "<go name=\"box\"><placement/>" +
              target("b", "ui", 100, 100, 20, 20) + "</go>"),
         "a", [](UiLevel& l) { l.go("/menu")->findChild("box")->setActive(false); }},
        {"nothing under the pointer", menu(target("a", "ui", 300, 100, 20, 20)), ""},
        // Art decides alone: its shape source under the pointer does not make
        // a target hit when its art (here none loaded) is not.
        {"swf art that misses", menu(target("a", "ui", 100, 100, 20, 20, "<swfRender/>")), ""},
        {"sprite art that misses", menu(target("a", "ui", 100, 100, 20, 20, "<spriteSource/><spriteRender/>")), ""},
        {"swf and sprite art that both miss",
         menu(target("a", "ui", 100, 100, 20, 20, "<swfRender/><spriteSource/><spriteRender/>")), ""},
    };
    // Each case gets a fresh level, so no hover carries over from the case before it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UiLevel level(c.gos);
        if (c.setUp) c.setUp(level);
        level.frame(100, 100);
        EXPECT_EQ(hoveredName(level), c.hovered);
        // The streamed front() is evaluated only when the expectation fails, which is when the
        // list has an entry; on a passing check the empty list is not touched.
        EXPECT_TRUE(level.log.lines("error").empty()) << level.log.lines("error").front();
    }
}

// Records a target's events as "name:hover 1" or "name:press 0", with
// handlers owned by `owner` (by default the target's own object).
void listen(GameObject* object, std::vector<std::string>& events, GameObject* owner = nullptr) {
    CoUiTarget* t = object->co<CoUiTarget>();
    // The name is copied into both handlers, so they can label an event without going back to the
    // object's template.
    const std::string name = object->getTempl()->m_name;
    if (!owner) owner = object;
    // The handler compares the target's flag with the event's argument. A flag that is not yet
    // updated when the event fires adds " (flag late)" to the entry, so the expected lists below
    // also check that the flag changes before the event is sent.
    t->m_hoverEvent->subscribe(owner, [&events, name, t](bool on) {
        events.push_back(name + ":hover " + std::to_string(on) + (t->m_hovered == on ? "" : " (flag late)"));
    });
    t->m_pressEvent->subscribe(owner, [&events, name, t](bool on) {
        events.push_back(name + ":press " + std::to_string(on) + (t->m_pressed == on ? "" : " (flag late)"));
    });
}

// Both targets write into one list, so a case checks the order of events across "a" and "b" as
// well as the events themselves. With half sizes of 20, "a" covers x from 80 to 120 and "b" from
// 280 to 320; (500, 500) is on neither.
TEST(CoUiDispatch, SendsHoverAndPressEvents) {
    struct Case {
        const char* name;
        std::function<void(UiLevel&)> steps;
        std::vector<std::string> events;
    };
    const Case cases[] = {
        {"the pointer leaves all targets: one hover(false), then silence",
         [](UiLevel& l) {
             l.frame(100, 100);
             // Still inside "a", so this move must not send a second hover(true).
             l.frame(105, 100);
             for (int i = 0; i < 3; ++i) l.frame(500, 500);
         },
         {"a:hover 1", "a:hover 0"}},
        {"from one target straight onto another",
         [](UiLevel& l) {
             l.frame(100, 100);
             l.frame(300, 100);
         },
         {"a:hover 1", "a:hover 0", "b:hover 1"}},
        {"press, move off, release: the release goes to the pressed target",
         [](UiLevel& l) {
             l.frame(100, 100);
             l.press(100, 100);
             // The button is still down here. Hover moves on to "b" while the press stays with
             // "a", which is why "a:press 0" comes after "b:hover 1".
             l.frame(300, 100);
             l.release(300, 100);
         },
         {"a:hover 1", "a:press 1", "a:hover 0", "b:hover 1", "a:press 0"}},
        {"a press in the frame the pointer comes onto another target presses that target",
         [](UiLevel& l) {
             l.frame(100, 100);
             // The button goes down before the frame that brings the pointer onto "b". Hover has
             // to be updated before the press is handed out in that frame, or "a" would receive
             // it.
             l.press(300, 100);
             l.release(300, 100);
         },
         {"a:hover 1", "a:hover 0", "b:hover 1", "b:press 1", "b:press 0"}},
        {"a press over nothing gives no events at release",
         [](UiLevel& l) {
             l.frame(500, 500);
             l.press(500, 500);
             // The pointer comes onto "a" with the button already down. That gives a hover but no
             // press, so the later release has no target to go to.
             l.frame(100, 100);
             l.release(100, 100);
         },
         {"a:hover 1"}},
        {"a newer focus group on top freezes hover and press",
         [](UiLevel& l) {
             l.frame(100, 100);
             StrongPtr<GameObject> screen(new GameObject);
             // Created after the focus group of "menu", so this one is the newer and the
             // dispatcher's group is no longer on top.
             StrongPtr<InputFocusGroup> group(new InputFocusGroup(screen.get()));
             l.frame(300, 100);
             l.press(300, 100);
             l.release(300, 100);
             // The pointer is over "b" by now, yet "a" keeps its flag: losing the focus freezes
             // the hover state and does not clear it.
             EXPECT_TRUE(l.go("/menu")->findChild("a")->co<CoUiTarget>()->m_hovered);
             // Killing the screen gives the focus back. The next frame catches up on the hover
             // change from "a" to "b", while the press and release made in between are not
             // delivered afterwards.
             screen->kill();
             l.frame(300, 100);
         },
         {"a:hover 1", "a:hover 0", "b:hover 1"}},
    };
    const std::string gos = menu(target("a", "ui", 100, 100, 20, 20) + target("b", "ui", 300, 100, 20, 20));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UiLevel level(gos);
        std::vector<std::string> events;
        // Subscribed before the steps run, so the first hover is recorded too.
        listen(level.go("/menu")->findChild("a"), events);
        listen(level.go("/menu")->findChild("b"), events);
        c.steps(level);
        EXPECT_EQ(events, c.events);
    }
}

TEST(CoUiDispatch, BuildAltFiresTheAltEventOnPressOnly) {
    UiLevel level(menu(""));
    int alts = 0;
    level.go("/menu")->co<CoUiDispatch>()->m_altEvent->subscribe(level.go("/menu"), [&alts] { ++alts; });
    // Button 3 is sent directly because the level's press() and release() work the left button.
    // The level has no targets, so the event does not depend on one being under the pointer.
    mouseButtonDown(3);
    level.frame(0, 0);
    mouseButtonUp(3);
    level.frame(0, 0);
    // Checked after both frames: a count of 2 would mean the release had fired the event as well.
    EXPECT_EQ(alts, 1);
}

// A cursor object starts hidden, shows while its target is hovered, and a
// replacement keeps the visibility of the one it replaces.
TEST(CoUiDispatch, ShowsTheHoveredTargetsCursor) {
    const std::string cursor = "<go name=\"cursor\"><placement/><uiTargetCursor/></go>";
    UiLevel level(menu(target("a", "ui", 100, 100, 20, 20, cursor)));
    CoUiTarget* a = level.go("/menu")->findChild("a")->co<CoUiTarget>();
    // The cursor child has become the target's cursor by the time the level is populated, with no
    // call to setCursor().
    GameObject* first = a->m_cursor.get();
    ASSERT_EQ(first, level.go("/menu")->findChild("a")->findChild("cursor"));
    EXPECT_FALSE(first->isActive());
    EXPECT_EQ(cursorObject(), nullptr);
    level.frame(100, 100);
    EXPECT_EQ(cursorObject(), first);

    StrongPtr<GameObject> second(new GameObject);
    // The target is still hovered, so the swap takes effect at once: the old cursor is dead and
    // the new one is active and current before another frame runs.
    a->setCursor(second.get());
    EXPECT_TRUE(first->isDead());
    EXPECT_TRUE(second->isActive()) << "takes the visibility of the cursor it replaces";
    EXPECT_EQ(cursorObject(), second.get());
    level.frame(500, 500);
    EXPECT_FALSE(second->isActive());
    EXPECT_EQ(cursorObject(), nullptr);
}

// "bare" has a placement but nothing that gives it a shape, and "nowhere" has a shape source but
// no placement. Both are visited along with "a", which must still be found.
TEST(CoUiDispatch, AnUnfitTargetIsReportedOnceAndPassedOver) {
    UiLevel level(menu(target("a", "ui", 100, 100, 20, 20) +
                       "<go name=\"bare\"><placement><spaceName>ui</spaceName></placement><uiTarget/></go>" +
                       "<go name=\"nowhere\"><uiTarget/><shapeSource/></go>"));
    // Several frames, so that an error repeated per frame would push the count above two.
    for (int i = 0; i < 5; ++i) level.frame(100, 100);
    EXPECT_EQ(hoveredName(level), "a");
    std::vector<std::string> errors = level.log.lines("error");
    // An assertion rather than an expectation, because the lines below index the first two
    // entries.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find("bare"), std::string::npos) << errors[0];
    EXPECT_NE(errors[1].find("nowhere"), std::string::npos) << errors[1];
    EXPECT_TRUE(level.log.lines("engError").empty());
}

// A killed target still tells the handlers of live owners that the pointer
// left it and that its press ended; its own object's handlers die with it.
TEST(CoUiDispatch, AKilledTargetTellsItsLiveListenersAndLeavesNoCursor) {
    const std::string cursor = "<go name=\"cursor\"><placement/><uiTargetCursor/></go>";
    struct Case {
        const char* name;
        bool keepCursor;
        bool pressedFirst;  // killed during a press, else while only hovered and then pressed
        std::vector<std::string> toLiveOwner;
    };
    const Case cases[] = {
        {"killed during a press, its cursor dying with it",
         false,
         true,
         {"a:hover 1", "a:press 1", "a:hover 0", "a:press 0"}},
        {"killed during a press, its cursor outliving it",
         true,
         true,
         {"a:hover 1", "a:press 1", "a:hover 0", "a:press 0"}},
        {"killed while hovered, pressed before the next update", false, false, {"a:hover 1", "a:hover 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UiLevel level(menu(target("a", "ui", 100, 100, 20, 20, cursor)));
        GameObject* a = level.go("/menu")->findChild("a");
        // Keeps the object in memory after kill(), so that its flags can be read and its address
        // compared at the end.
        StrongPtr<GameObject> keepA(a);
        GameObject* cursorObjectOfA = a->findChild("cursor");
        // Decides whether a->kill() takes the cursor along. In both settings the dispatcher must
        // end up with no current cursor.
        cursorObjectOfA->m_killWithParent = !c.keepCursor;
        std::vector<std::string> toItself, toLiveOwner;
        listen(a, toItself);
        // The same events with the dispatcher's object as owner. It stays alive when "a" is
        // killed, so these handlers hear the closing events that those in toItself miss.
        listen(a, toLiveOwner, level.go("/menu"));
        CoUiDispatch* dispatch = level.go("/menu")->co<CoUiDispatch>();
        level.frame(100, 100);
        EXPECT_EQ(cursorObject(), cursorObjectOfA);
        if (c.pressedFirst) {
            level.press(100, 100);
            a->kill();
            // This frame drops the dead target from hover and takes its cursor away, but the
            // button is still down, so the pressed target stays until the release.
            level.frame(100, 100);
            EXPECT_EQ(dispatch->m_hoveredTarget, nullptr);
            EXPECT_EQ(cursorObject(), nullptr);
            EXPECT_EQ(dispatch->m_pressedTarget, a) << "the release still goes to the target that took the press";
            level.release(100, 100);
        } else {
            // No frame runs between the kill and the press, so the dispatcher's last known hover
            // is a dead object. It must not take the press, hence the expected list without any
            // press entry.
            a->kill();
            level.press(100, 100);
            level.release(100, 100);
        }
        level.frame(500, 500);
        EXPECT_EQ(dispatch->m_hoveredTarget, nullptr);
        EXPECT_EQ(dispatch->m_pressedTarget, nullptr);
        EXPECT_EQ(cursorObject(), nullptr);
        EXPECT_FALSE(a->co<CoUiTarget>()->m_hovered);
        EXPECT_FALSE(a->co<CoUiTarget>()->m_pressed);
        EXPECT_EQ(toLiveOwner, c.toLiveOwner);
        // What the target's own handlers may have heard: the events sent before kill() and none of
        // the closing ones.
        std::vector<std::string> beforeTheKill{"a:hover 1"};
        if (c.pressedFirst) beforeTheKill.push_back("a:press 1");
        EXPECT_EQ(toItself, beforeTheKill);
    }
}

}  // namespace
