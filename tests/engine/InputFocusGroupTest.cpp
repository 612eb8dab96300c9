/*
 * Exercises how key events reach handlers through a stack of focus groups. Constructing a group
 * puts it on top of the stack; a handler joins a group or, given a null group, listens globally;
 * killing an owner makes its groups and handlers dead. keyDown and keyUp queue events for the
 * group then on top, updateInput delivers them, and m_calls records the order. Dead groups leave
 * when the top is asked for and dead handlers when their action is next dispatched, so checks on
 * sizes and weak pointers depend on where those calls stand.
 */
#include "InputTestSupport.h"

#include "LogCapture.h"

#include <stdexcept>

namespace {

using InputFocusGroups = InputTest;

TEST_F(InputFocusGroups, OnlyTheTopGroupAndTheGlobalHandlersHearAnAction) {
    StrongPtr<GameObject> level = makeObject(), menu = makeObject(), hud = makeObject();
    InputFocusGroup* lower = new InputFocusGroup(level.get());
    listen("lower", "buildSelect", lower, level.get());
    listen("global", "buildSelect", nullptr, hud.get());
    InputFocusGroup* upper = new InputFocusGroup(menu.get());
    listen("upper", "buildSelect", upper, menu.get());
    EXPECT_TRUE(isTopFocusGroup(upper));
    EXPECT_FALSE(isTopFocusGroup(lower));

    keyDown(13);
    updateInput();
    // The group's handlers run before the global one, although the global handler was registered
    // before the upper group even existed.
    EXPECT_EQ(m_calls, (std::vector<std::string>{"upper:press", "global:press"}));

    // Killing the menu hands the input back to the group below.
    menu->kill();
    m_calls.clear();
    keyUp(13);
    updateInput();
    // The lower group gets a release for a press it never saw, because an event goes to the group
    // on top when it is queued. Handlers cannot count on presses and releases coming in pairs.
    EXPECT_EQ(m_calls, (std::vector<std::string>{"lower:release", "global:release"}));
    EXPECT_EQ(topFocusGroup(), lower);
    EXPECT_EQ(focusGroupStack().size(), 1u);
}

TEST_F(InputFocusGroups, DeadGroupsBelowTheTopStayUntilTheyReachIt) {
    StrongPtr<GameObject> a = makeObject(), b = makeObject(), c = makeObject();
    InputFocusGroup* bottom = new InputFocusGroup(a.get());
    new InputFocusGroup(b.get());
    InputFocusGroup* top = new InputFocusGroup(c.get());
    b->kill();
    EXPECT_EQ(topFocusGroup(), top);
    EXPECT_EQ(focusGroupStack().size(), 3u);
    c->kill();
    // Asking for the top drops c's group and then the dead group of b beneath it, so one call
    // takes the stack from 3 entries to 1.
    EXPECT_EQ(topFocusGroup(), bottom);
    EXPECT_EQ(focusGroupStack().size(), 1u);
    a->kill();
    EXPECT_EQ(topFocusGroup(), nullptr);
    EXPECT_TRUE(focusGroupStack().empty());
}

TEST_F(InputFocusGroups, PressOnlyHandlersMissReleases) {
    StrongPtr<GameObject> owner = makeObject();
    InputFocusGroup* group = new InputFocusGroup(owner.get());
    listen("both", "cameraCycle", group, owner.get());
    listen("pressOnly", "cameraCycle", group, owner.get(), true);
    keyDown(9);
    keyUp(9);
    updateInput();
    // Tab queues a press and a release in the same frame. The handler made with pressOnly set
    // hears the first and is passed over for the second.
    EXPECT_EQ(m_calls, (std::vector<std::string>{"both:press", "pressOnly:press", "both:release"}));
}

TEST_F(InputFocusGroups, AnInactiveOwnerHearsNothingButStaysRegistered) {
    StrongPtr<GameObject> parent = makeObject(), owner = makeObject();
    owner->setParent(parent.get());
    parent->addChild(owner.get());
    InputFocusGroup* group = new InputFocusGroup(parent.get());
    listen("child", "buildCancel", group, owner.get());

    parent->setActive(false);  // inactive through its parent
    keyDown(120);
    updateInput();
    EXPECT_TRUE(m_calls.empty());
    // An inactive owner only mutes its handler. Removing it here would lose the binding for good
    // once the parent is active again.
    EXPECT_EQ(group->handlers()["buildCancel"].size(), 1u);

    parent->setActive(true);
    keyUp(120);
    updateInput();
    EXPECT_EQ(m_calls, std::vector<std::string>{"child:release"});
}

TEST_F(InputFocusGroups, DetachedAndDeadHandlersLeaveAtTheNextDispatch) {
    StrongPtr<GameObject> owner = makeObject(), other = makeObject();
    InputFocusGroup* group = new InputFocusGroup(owner.get());
    // This strong pointer keeps the handler alive after the group drops it, so its reference count
    // can still be read at the end.
    StrongPtr<InputButtonHandler> detached = listen("detached", "buildStart", group, owner.get());
    listen("dies", "buildStart", group, other.get());
    listen("stays", "buildStart", group, owner.get());

    detached->detach();
    other->kill();
    EXPECT_TRUE(detached->isDead());
    EXPECT_EQ(group->handlers()["buildStart"].size(), 3u) << "nothing leaves before a dispatch";
    keyDown(109);
    updateInput();
    EXPECT_EQ(m_calls, std::vector<std::string>{"stays:press"});
    // Dispatching buildStart removes the detached handler and the one whose owner died, taking the
    // list from 3 entries to 1.
    EXPECT_EQ(group->handlers()["buildStart"].size(), 1u);
    EXPECT_EQ(detached->refCount(), 1) << "only this test still holds it";
}

// An event already queued is checked again at delivery: a handler that has
// died since (its owner or its group's owner killed) gets nothing.
TEST_F(InputFocusGroups, QueuedEventsAreCheckedAgainAtDelivery) {
    StrongPtr<GameObject> menu = makeObject(), listener = makeObject(), doomed = makeObject();
    InputFocusGroup* group = new InputFocusGroup(menu.get());
    listen("listener", "board", group, listener.get());
    // Registration order matters: this handler runs before the doomed one, whose press was already
    // queued by keyDown while its owner lived. The kill therefore happens in the middle of a
    // delivery.
    new InputButtonHandler(
        "board", group, listener.get(),
        [&](bool) {
            m_calls.push_back("killer:press");
            doomed->kill();
        },
        false);
    listen("doomed", "board", group, doomed.get());
    keyDown(108);  // L
    updateInput();
    EXPECT_EQ(m_calls, (std::vector<std::string>{"listener:press", "killer:press"}));

    // A group that dies between the queuing and the delivery takes its
    // handlers' events with it.
    m_calls.clear();
    keyUp(108);
    menu->kill();
    // This pops the dead group before delivery, so the queued release is left over from a group no
    // longer on the stack.
    EXPECT_EQ(topFocusGroup(), nullptr);
    updateInput();
    EXPECT_TRUE(m_calls.empty());
}

TEST_F(InputFocusGroups, GlobalHandlersHearNothingWithAnEmptyStack) {
    StrongPtr<GameObject> owner = makeObject();
    listen("global", "restartLevel", nullptr, owner.get());
    keyDown(290);
    updateInput();
    EXPECT_TRUE(m_calls.empty());

    StrongPtr<GameObject> screen = makeObject();
    new InputFocusGroup(screen.get());
    // The F9 press was dropped, not saved for later, so only the release arrives once a group
    // exists.
    keyUp(290);
    updateInput();
    EXPECT_EQ(m_calls, std::vector<std::string>{"global:release"});
}

// A group that leaves the stack drops its handlers and its owner, so the
// killed screen and everything it bound are freed.
TEST_F(InputFocusGroups, APoppedGroupFreesItsScreen) {
    WeakPtr<GameObject> screenWatch;
    WeakPtr<InputButtonHandler> handlerWatch;
    WeakPtr<InputFocusGroup> groupWatch;
    {
        // Created without makeObject, because that helper's m_objects list would hold another
        // strong reference and the object could not be freed inside this test.
        StrongPtr<GameObject> screen(new GameObject);
        screenWatch = screen.get();
        InputFocusGroup* group = new InputFocusGroup(screen.get());
        groupWatch = group;
        handlerWatch = listen("screen", "buildSelect", group, screen.get());
        screen->kill();
    }
    ASSERT_TRUE(screenWatch.get()) << "the group still holds its owner";
    EXPECT_EQ(topFocusGroup(), nullptr);
    EXPECT_FALSE(groupWatch.get());
    EXPECT_FALSE(handlerWatch.get());
    EXPECT_FALSE(screenWatch.get());

    // A handler made later in such a group is kept only by the group's holders.
    StrongPtr<GameObject> owner(new GameObject), late(new GameObject);
    // The extra strong pointer lets the group outlive its place on the stack, so a handler can
    // still be added to it afterwards.
    StrongPtr<InputFocusGroup> held(new InputFocusGroup(owner.get()));
    owner->kill();
    topFocusGroup();
    ASSERT_TRUE(held->hasLeftStack());
    WeakPtr<InputButtonHandler> lateWatch = listen("late", "buildSelect", held.get(), late.get());
    EXPECT_TRUE(lateWatch.get());
    held = nullptr;
    EXPECT_FALSE(lateWatch.get());
}

TEST_F(InputFocusGroups, AnEmptyCallbackIsReportedNotCalled) {
    LogCapture log;
    StrongPtr<GameObject> owner = makeObject();
    InputFocusGroup* group = new InputFocusGroup(owner.get());
    new InputButtonHandler("knock", group, owner.get(), InputButtonHandler::Callback(), false);
    // Registered after the empty handler, to show that delivery carries on to the next one.
    listen("after", "knock", group, owner.get());
    keyDown(107);  // K
    EXPECT_NO_THROW(updateInput());
    EXPECT_EQ(m_calls, (std::vector<std::string>{"after:press"}));
    std::vector<std::string> errors = log.lines("engError");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("input handler of \"knock\" has no callback"), std::string::npos) << errors[0];
}

}  // namespace
