/*
 * Checks who receives a "buildSelect" press as objects with focus groups start and die. The
 * screen() helper builds an object from a focus group component and a listener; the listener binds
 * a handler in that group when it starts and counts the presses that select() sends. The group
 * component has to start first, because the listener asks it for the group. The later tests kill
 * objects in the middle of an event or below the top of the stack, and check that their groups and
 * handlers let go of them.
 */
#include "engine/InputTestSupport.h"

#include "object/ComponentDef.h"
#include "ui/CoFocusGroup.h"

#include <tinyxml.h>

namespace {

// A component that binds "buildSelect" in its object's focus group when it
// starts, as the game's screens do.
class CoSelectListener : public ComponentT<CoSelectListener> {
public:
    static constexpr const char* className = "CoSelectListener";
    struct MyDef : ComponentDefT<CoSelectListener> {
        MyDef() {}
    };
    void start(int) override {
        GameObject* owner = getOwner();
        InputFocusGroup* group = owner->co<CoFocusGroup>()->getGroup();
        // Kept as a flag because a handler can also be made with a null group, and a press count
        // alone would not tell the two apart.
        m_boundInGroup = group != nullptr;
        // The handler is tied to the owner, whose death must silence it, since the callback uses
        // this component. Adding the bool counts 1 for a press and 0 for a release, so a full key
        // stroke counts once.
        new InputButtonHandler(
            "buildSelect", group, owner, [this](bool pressed) { m_presses += pressed; }, true);
    }
    bool m_boundInGroup = false;
    int m_presses = 0;
};

class CoFocusGroupTest : public InputTest {
protected:
    // A started object with a focus group ("fake" as given) and a listener.
    StrongPtr<GameObject> screen(bool fake, CoSelectListener** listener = nullptr) {
        StrongPtr<GameObject> o = makeObject();
        StrongPtr<Component> group = CoFocusGroup::MyDef::instance()->createComponent();
        // Must be set before o->start(), when the component either shares the top group or makes
        // its own.
        static_cast<CoFocusGroup*>(group.get())->m_fake = fake;
        o->setComponent(CoFocusGroup::typeName(), group.get());
        StrongPtr<Component> l = CoSelectListener::MyDef::instance()->createComponent();
        o->setComponent(CoSelectListener::typeName(), l.get());
        // A borrowed pointer: it is good only while the returned object keeps the component, so
        // tests hold on to the object even after killing it.
        if (listener) *listener = static_cast<CoSelectListener*>(l.get());
        o->start();
        return o;
    }
    // Sends the press and the release before a single updateInput, so one call raises a listening
    // counter by exactly one.
    static void select() {
        keyDown(106);
        keyUp(106);
        updateInput();
    }
};

TEST_F(CoFocusGroupTest, IsRegisteredUnderItsTagAndStartsInPhaseZero) {
    ComponentDef* def = findDef("focusGroup");
    ASSERT_EQ(def, CoFocusGroup::MyDef::instance());
    EXPECT_EQ(def->m_startPhases, std::vector<int>{0});
    ASSERT_EQ(def->propertiesInOrder().size(), 1u);
    EXPECT_EQ(def->propertiesInOrder()[0]->m_name, "fake");

    TiXmlElement element("focusGroup");
    TiXmlElement fake("fake");
    fake.InsertEndChild(TiXmlText("true"));
    // TinyXML inserts a copy of the node, so the text has to be in "fake" before this line; text
    // added afterwards would not reach the element.
    element.InsertEndChild(fake);
    StrongPtr<CoTempl> templ = createTemplateForElement(element);
    ASSERT_TRUE(templ);
    StrongPtr<Component> made = templ->instantiate(nullptr);
    ASSERT_TRUE(made);
    EXPECT_TRUE(static_cast<CoFocusGroup*>(made.get())->m_fake);
}

TEST_F(CoFocusGroupTest, ANewScreenTakesTheInputUntilItDies) {
    CoSelectListener *level = nullptr, *menu = nullptr;
    StrongPtr<GameObject> levelObject = screen(false, &level);
    EXPECT_TRUE(level->m_boundInGroup) << "the group exists before phase-2 components start";
    select();
    EXPECT_EQ(level->m_presses, 1);

    StrongPtr<GameObject> menuObject = screen(false, &menu);
    EXPECT_NE(menuObject->co<CoFocusGroup>()->getGroup(), levelObject->co<CoFocusGroup>()->getGroup());
    select();
    EXPECT_EQ(level->m_presses, 1) << "a handler below the menu's group gets nothing";
    EXPECT_EQ(menu->m_presses, 1);

    // The test still holds the object, so it is the kill, not the destructor, that must hand the
    // input back to the level.
    menuObject->kill();
    select();
    EXPECT_EQ(level->m_presses, 2);
    EXPECT_EQ(menu->m_presses, 1);
}

TEST_F(CoFocusGroupTest, AFakeGroupSharesTheTopGroup) {
    CoSelectListener *builder = nullptr, *tool = nullptr;
    StrongPtr<GameObject> builderObject = screen(false, &builder);
    StrongPtr<GameObject> toolObject = screen(true, &tool);
    EXPECT_EQ(toolObject->co<CoFocusGroup>()->getGroup(), builderObject->co<CoFocusGroup>()->getGroup());
    // One entry for two screens: the fake one pushed no group, which is why both listeners hear
    // the same press.
    EXPECT_EQ(focusGroupStack().size(), 1u);
    select();
    EXPECT_EQ(builder->m_presses, 1);
    EXPECT_EQ(tool->m_presses, 1);

    // The fake object's death takes only its own handlers.
    toolObject->kill();
    select();
    EXPECT_EQ(builder->m_presses, 2);
    EXPECT_EQ(tool->m_presses, 1);
    EXPECT_TRUE(isTopFocusGroup(builderObject->co<CoFocusGroup>()->getGroup()));
}

// With no group to share, the fake flag must not leave the component without one, or the listener
// would bind to null.
TEST_F(CoFocusGroupTest, AFakeGroupOnAnEmptyStackMakesItsOwn) {
    CoSelectListener* listener = nullptr;
    StrongPtr<GameObject> o = screen(true, &listener);
    ASSERT_NE(o->co<CoFocusGroup>()->getGroup(), nullptr);
    EXPECT_TRUE(isTopFocusGroup(o->co<CoFocusGroup>()->getGroup()));
    select();
    EXPECT_EQ(listener->m_presses, 1);
}

}  // namespace

namespace {

// A menu whose first "buildSelect" handler closes it: the level's handler
// bound in the menu's group (as the camera binds its keys in the group it is
// given) must not get the rest of that event, nor any later one.
TEST_F(CoFocusGroupTest, AGroupsHandlersStopWhenItDies) {
    // Has no focus group and stays alive throughout, so only the death of the menu's group can
    // silence the handler it binds there.
    StrongPtr<GameObject> level = makeObject();
    StrongPtr<GameObject> menu = screen(false);
    InputFocusGroup* group = menu->co<CoFocusGroup>()->getGroup();
    // Made before the level's handler, because the test needs the menu to die before that one has
    // its turn.
    new InputButtonHandler(
        "buildSelect", group, menu.get(),
        [&](bool pressed) {
            if (pressed) menu->kill();
        },
        true);
    listen("level", "buildSelect", group, level.get(), true);
    select();
    EXPECT_TRUE(menu->isDead());
    EXPECT_TRUE(m_calls.empty());
    // A second stroke checks that the handler stays silent in later updates too, not just for the
    // rest of the event that killed the menu.
    select();
    EXPECT_TRUE(m_calls.empty());
}

TEST_F(CoFocusGroupTest, DeadGroupsAndHandlersAreReleasedWhereverTheyStand) {
    StrongPtr<GameObject> below = screen(false);
    StrongPtr<GameObject> above = screen(false);
    StrongPtr<GameObject> gone = makeObject();
    listen("global", "buildSelect", nullptr, gone.get());
    // Weak, so that the test can look at the group later without itself being what keeps it alive.
    WeakPtr<InputFocusGroup> belowGroup(below->co<CoFocusGroup>()->getGroup());
    // This group lies under another one, so a cleanup that looked only at the top of the stack
    // would miss it.
    below->kill();
    dropDeadFocusGroups();
    ASSERT_EQ(focusGroupStack().size(), 1u);
    EXPECT_EQ(focusGroupStack()[0].get(), above->co<CoFocusGroup>()->getGroup());
    // The killed screen's group let go of it: only the test holds it now.
    EXPECT_EQ(belowGroup->owner(), nullptr);
    EXPECT_EQ(below->refCount(), 2);  // the test and m_objects
    gone->kill();
    // The handler of "gone" is in no group, so dropping dead groups can't reach it; it needs this
    // separate release.
    releaseDeadInputObjects();
    EXPECT_TRUE(globalInputHandlers()["buildSelect"].empty());
    EXPECT_EQ(gone->refCount(), 2);  // the test and m_objects
}

}  // namespace
