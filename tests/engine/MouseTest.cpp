#include "InputTestSupport.h"

#include "LogCapture.h"
#include "PointerTestSupport.h"
#include "engine/Display.h"
#include "engine/Mouse.h"
#include "engine/contracts/CursorArt.h"
#include "object/ComponentFamily.h"
#include "platform/KeyMap.h"
#include "platform/Pointer.h"

namespace {

using namespace platform;

// Puts the letterbox of a client area of that size in place, as a resize does.
void useClientSize(float w, float h) {
    Letterbox box = computeLetterbox(w, h);
    g_windowSize = Vec2(w, h);
    g_viewportPos = box.pos;
    g_viewportSize = box.size;
}

void expectNear(const Vec2& a, const Vec2& b) {
    EXPECT_NEAR(a.x(), b.x(), 1e-3f);
    EXPECT_NEAR(a.y(), b.y(), 1e-3f);
}

class PointerConversion : public ::testing::Test {
protected:
    void SetUp() override {
        m_pos = g_viewportPos;
        m_size = g_viewportSize;
        m_window = g_windowSize;
    }
    void TearDown() override {
        g_viewportPos = m_pos;
        g_viewportSize = m_size;
        g_windowSize = m_window;
    }
    Vec2 m_pos, m_size, m_window;
};

TEST_F(PointerConversion, ViewportCornersAreTheGameAreaCorners) {
    struct Case {
        float w, h;
        Vec2 topLeft, bottomRight;  // client pixels of the game area's corners
    } cases[] = {
        {2560, 1080, Vec2(320, 0), Vec2(2240, 1080)},  // wide: bars left and right
        {1920, 1200, Vec2(0, 60), Vec2(1920, 1140)},   // tall: bars above and below
        {1280, 720, Vec2(0, 0), Vec2(1280, 720)},      // exactly 16:9
        {1000, 600, Vec2(0, 18), Vec2(1000, 580.5f)},  // odd bar: the offset is truncated
        {640, 480, Vec2(0, 60), Vec2(640, 420)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        useClientSize(c.w, c.h);
        expectNear(windowToGame(c.topLeft), Vec2(0, 0));
        expectNear(windowToGame(c.bottomRight), Vec2(1920, 1080));
        expectNear(gameToWindow(Vec2(0, 0)), c.topLeft);
        expectNear(gameToWindow(Vec2(1920, 1080)), c.bottomRight);
        // The two are inverse everywhere, bars included.
        for (Vec2 p : {Vec2(960, 540), Vec2(-100, 50), Vec2(2000, 1200)}) expectNear(windowToGame(gameToWindow(p)), p);
    }
}

TEST_F(PointerConversion, NoViewportGivesTheOrigin) {
    g_viewportSize = Vec2(0, 0);
    expectNear(windowToGame(Vec2(10, 10)), Vec2(0, 0));
}

using MouseMessages = InputTest;

TEST_F(MouseMessages, ButtonMessagesBecomeButtonsOneToThree) {
    struct Case {
        unsigned down, up;
        int button;
    } cases[] = {
        {WM_LBUTTONDOWN, WM_LBUTTONUP, 1}, {WM_MBUTTONDOWN, WM_MBUTTONUP, 2}, {WM_RBUTTONDOWN, WM_RBUTTONUP, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        EXPECT_TRUE(onMouseMessage(c.down, 0, 0));
        EXPECT_EQ(g_mouseButtons, 1u << (c.button - 1));
        EXPECT_TRUE(onMouseMessage(c.up, 0, 0));
        EXPECT_EQ(g_mouseButtons, 0u);
    }
    for (unsigned other : {WM_MOUSEMOVE, WM_LBUTTONDBLCLK, WM_XBUTTONDOWN, WM_MOUSEHWHEEL, WM_KEYDOWN}) {
        EXPECT_FALSE(onMouseMessage(other, 0, 0)) << other;
    }
}

TEST_F(MouseMessages, AWheelNotchClicksButtonFourOrFive) {
    StrongPtr<GameObject> owner = makeObject();
    InputFocusGroup* group = new InputFocusGroup(owner.get());
    listen("in", "cameraZoomIn", group, owner.get());
    listen("out", "cameraZoomOut", group, owner.get());

    MouseMessage forward = mouseWheelMessage(true), back = mouseWheelMessage(false);
    EXPECT_TRUE(onMouseMessage(forward.message, forward.wParam, forward.lParam));
    EXPECT_TRUE(onMouseMessage(back.message, back.wParam, back.lParam));
    updateInput();
    EXPECT_EQ(m_calls, (std::vector<std::string>{"in:press", "in:release", "out:press", "out:release"}));
    EXPECT_EQ(g_mouseCaptureCount, 0);
}

TEST_F(MouseMessages, TheCaptureLastsWhileAnyButtonIsDown) {
    onMouseMessage(WM_LBUTTONDOWN, 0, 0);
    EXPECT_EQ(g_mouseCaptureCount, 1);
    onMouseMessage(WM_RBUTTONDOWN, 0, 0);
    EXPECT_EQ(g_mouseCaptureCount, 2);
    onMouseMessage(WM_LBUTTONUP, 0, 0);
    EXPECT_EQ(g_mouseCaptureCount, 1);
    onMouseMessage(WM_RBUTTONUP, 0, 0);
    EXPECT_EQ(g_mouseCaptureCount, 0);
}

// Stands in for the sprite renderer: only its cursor art matters here.
class CoArtProbe : public ComponentT<CoArtProbe>, public CursorArt {
public:
    static constexpr const char* className = "CoArtProbe";
    struct MyDef : ComponentDefT<CoArtProbe> {
        MyDef() {}
    };
    void hideCursorArt() override { m_hidden = true; }
    void drawCursorArt(const Vec2& at) override { m_drawnAt.push_back(at); }
    bool m_hidden = false;
    std::vector<Vec2> m_drawnAt;
};

class CoPlainProbe : public ComponentT<CoPlainProbe> {
public:
    static constexpr const char* className = "CoPlainProbe";
    struct MyDef : ComponentDefT<CoPlainProbe> {
        MyDef() {}
    };
};

using CursorObjects = InputTest;

TEST_F(CursorObjects, TheLastLiveActiveObjectIsTheCursor) {
    EXPECT_EQ(cursorObject(), nullptr);
    EXPECT_FALSE(applyCursorObject());

    StrongPtr<GameObject> arrow = makeObject(), hand = makeObject(), crosshair = makeObject();
    for (GameObject* o : {arrow.get(), hand.get(), crosshair.get()}) {
        StrongPtr<Component> art = CoArtProbe::MyDef::instance()->createComponent();
        o->setComponent("spriteRender", art.get());
    }
    pushCursorObject(arrow.get());
    pushCursorObject(hand.get());
    pushCursorObject(crosshair.get());
    EXPECT_EQ(cursorObject(), crosshair.get());
    crosshair->setActive(false);
    EXPECT_EQ(cursorObject(), hand.get());
    hand->kill();
    EXPECT_EQ(cursorObject(), arrow.get());
    crosshair->setActive(true);
    EXPECT_EQ(cursorObject(), crosshair.get());
    EXPECT_TRUE(applyCursorObject());
}

TEST_F(CursorObjects, PushingHidesTheCursorArt) {
    StrongPtr<GameObject> cursor = makeObject();
    // A component that has no art comes first in type-name order; the art is still found.
    StrongPtr<Component> plain = CoPlainProbe::MyDef::instance()->createComponent();
    StrongPtr<Component> render = CoArtProbe::MyDef::instance()->createComponent();
    cursor->setComponent("placement", plain.get());
    cursor->setComponent("spriteRender", render.get());
    pushCursorObject(cursor.get());
    EXPECT_TRUE(static_cast<CoArtProbe*>(render.get())->m_hidden);
}

// Over the client area a shown cursor object is the pointer: the system
// arrow is hidden each frame for as long as it shows, and comes back after.
TEST_F(CursorObjects, AShownCursorObjectHidesTheSystemArrow) {
    StrongPtr<GameObject> cursor = makeObject();
    StrongPtr<Component> art = CoArtProbe::MyDef::instance()->createComponent();
    cursor->setComponent("spriteRender", art.get());
    setCursorInClient(true);
    pumpMessages();
    EXPECT_TRUE(systemCursorVisible()) << "no cursor object yet";

    pushCursorObject(cursor.get());
    pumpMessages();
    EXPECT_FALSE(systemCursorVisible());
    showCursor(true);
    showCursor(false);
    EXPECT_FALSE(systemCursorVisible()) << "the display counter does not bring it back";

    setCursorInClient(false);
    pumpMessages();
    EXPECT_TRUE(systemCursorVisible()) << "outside the client area";
    setCursorInClient(true);
    cursor->setActive(false);
    pumpMessages();
    EXPECT_TRUE(systemCursorVisible()) << "an inactive cursor object shows nothing";
    cursor->setActive(true);
    pumpMessages();
    EXPECT_FALSE(systemCursorVisible());
    cursor->kill();
    pumpMessages();
    EXPECT_TRUE(systemCursorVisible());
}

// The game draws its pointer itself: the shown cursor object's art, at the
// frame's pointer, only over the client area.
TEST_F(CursorObjects, TheShownCursorObjectIsDrawnAtThePointer) {
    ScopedTestPointer pointer;
    StrongPtr<GameObject> cursor = makeObject();
    StrongPtr<Component> art = CoArtProbe::MyDef::instance()->createComponent();
    auto* probe = static_cast<CoArtProbe*>(art.get());
    cursor->setComponent("spriteRender", art.get());
    setCursorInClient(true);
    pointer.moveTo(Vec2(300, 200));
    drawCursorObject();
    EXPECT_TRUE(probe->m_drawnAt.empty()) << "no cursor object yet";

    pushCursorObject(cursor.get());
    drawCursorObject();
    pointer.moveTo(Vec2(310, 220));
    drawCursorObject();
    ASSERT_EQ(probe->m_drawnAt.size(), 2u);
    expectNear(probe->m_drawnAt[0], Vec2(300, 200));
    expectNear(probe->m_drawnAt[1], Vec2(310, 220));

    setCursorInClient(false);
    drawCursorObject();
    setCursorInClient(true);
    cursor->setActive(false);
    drawCursorObject();
    EXPECT_EQ(probe->m_drawnAt.size(), 2u) << "outside the client area, or hidden, it is not drawn";
}

// The test hook stands in for the platform's pointer; the game reads it
// through the letterbox like the real one.
TEST_F(MouseMessages, ThePointerHookFeedsTheFramesPointer) {
    ScopedTestPointer pointer;
    pointer.moveTo(Vec2(480, 270));
    expectNear(mousePos(), Vec2(480, 270));
    int x = 0, y = 0;
    EXPECT_TRUE(pointerClientPos(x, y)) << "answered without a window";
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(480, 270));

    // A 1280 by 720 client area shows the game at 2/3 scale.
    useClientSize(1280, 720);
    setPointerClientPosForTest(std::make_pair(640, 360));
    expectNear(mousePos(), Vec2(480, 270));  // read by the next input update only
    updateInput();
    expectNear(mousePos(), Vec2(960, 540));
    setPointerClientPosForTest(std::make_pair(320, 180));
    updateInput();
    expectNear(mousePos(), Vec2(480, 270));

    setPointerClientPosForTest(std::nullopt);
    EXPECT_FALSE(pointerClientPos(x, y)) << "no window: the real pointer answers nothing";
}

// A slow frame reads the pointer after a quick press-and-drag has carried it
// away: the press still happens where the button went down.
TEST_F(MouseMessages, AButtonIsHeardWhereItWentDownOrUp) {
    ScopedTestPointer pointer;
    StrongPtr<GameObject> owner = makeObject();
    InputFocusGroup* group = new InputFocusGroup(owner.get());
    std::vector<Vec2> heardAt;
    new InputButtonHandler(
        "buildSelect", group, owner.get(), [&heardAt](bool) { heardAt.push_back(mousePos()); }, false);
    auto send = [](bool down, int x, int y) {
        MouseMessage m;
        ASSERT_TRUE(mouseButtonMessage(1, down, x, y, m));
        onMouseMessage(m.message, m.wParam, m.lParam);
    };
    pointer.moveTo(Vec2(100, 100));
    send(true, 100, 100);
    setPointerClientPosForTest(std::make_pair(400, 300));
    updateInput();
    send(false, 420, 310);
    setPointerClientPosForTest(std::make_pair(500, 350));
    updateInput();
    ASSERT_EQ(heardAt.size(), 2u);
    expectNear(heardAt[0], Vec2(100, 100));
    expectNear(heardAt[1], Vec2(420, 310));
    // The frame's own pointer, once the buttons are heard.
    expectNear(mousePos(), Vec2(500, 350));

    // Through the letterbox: a 1280 by 720 client area shows the game at 2/3 scale.
    useClientSize(1280, 720);
    send(true, 640, 360);
    setPointerClientPosForTest(std::make_pair(10, 10));
    updateInput();
    ASSERT_EQ(heardAt.size(), 3u);
    expectNear(heardAt[2], Vec2(960, 540));
}

TEST_F(CursorObjects, ACursorWithoutCursorArtIsReported) {
    LogCapture log;
    StrongPtr<GameObject> cursor = makeObject();
    // A component without art does not count.
    StrongPtr<Component> plain = CoPlainProbe::MyDef::instance()->createComponent();
    cursor->setComponent("spriteSource", plain.get());
    pushCursorObject(cursor.get());
    EXPECT_TRUE(applyCursorObject());
    std::vector<std::string> errors = log.lines("engError");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Requested missing component implementing CursorArt"), std::string::npos) << errors[0];

    StrongPtr<Component> art = CoArtProbe::MyDef::instance()->createComponent();
    cursor->setComponent("spriteRender", art.get());
    EXPECT_TRUE(applyCursorObject());
    EXPECT_EQ(log.lines("engError").size(), 1u) << "with its art the cursor is complete";
}

}  // namespace
