// The sample campaign as a newcomer meets it: every level opens its build
// phase on the first step of its tutorial, and the first two levels are won
// by the level's default ship with what their tutorials ask of the player
// (a gun placed in 1-1, the enemy's core flagged in 1-2), at a medal below
// gold, so that material and guns still weigh on the medal; the later levels
// go as the production README's medal table says.

#include "LogCapture.h"
#include "SampleData.h"
#include "SampleLevelPlay.h"
#include "builder/CoBuilderSelectable.h"
#include "builder/CoBuilderTrayPiece.h"
#include "builder/CoShipBuilder.h"
#include "builder/CoTargetFlag.h"
#include "builder/hud/CoBuilderHudButtonGo.h"
#include "builder/hud/CoBuilderLeftBar.h"
#include "builder/hud/CoBuilderResourceDisplay.h"
#include "builder/hud/CoTutorialBox.h"
#include "builder/tools/CoBuilderToolGrab.h"
#include "engine/Display.h"
#include "engine/Input.h"
#include "engine/PointerTestSupport.h"
#include "flow/camera/CoCamera.h"
#include "flow/campaign/CoGame.h"
#include "flow/campaign/CoLevelInfo.h"
#include "flow/campaign/CoLevelLogic.h"
#include "flow/campaign/GameFrame.h"
#include "flow/campaign/SampleNewcomerSupport.h"
#include "flow/director/CoDirector.h"
#include "flow/director/StateBuild.h"
#include "object/CoPlacement.h"
#include "object/Env.h"
#include "object/GoTempl.h"
#include "render/CoTextRender.h"
#include "render/WoGraphical.h"
#include "shape/CoShapeSource.h"
#include "shape/ShapeConvexPoly.h"
#include "shape/ShapeMulti.h"
#include "ship/CoPiece.h"
#include "swf/CoSwfRender.h"
#include "swf/CoSwfSource.h"
#include "swf/SwfSprite.h"
#include "ui/CoUiButton.h"
#include "ui/CoUiDispatch.h"
#include "ui/CoUiTarget.h"
#include "weapons/CoGun.h"
#include "weapons/CoMine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>
#include "TestClock.h"

namespace {

// Game time a newcomer's battle may take at the most.
constexpr float kNewcomerBattleBound = 120.0f;

// The levels in play order: their keys, production folders and the popup of
// their tutorial's first step.
struct SampleTutorialLevel {
    const char* key;
    const char* production;
    const char* firstPopup;
};
const SampleTutorialLevel kSampleTutorialLevels[] = {
    {"laserBoss", "/1_jungle/01_laserBoss", "/templs/tutorial/firstLevelIntro"},
    {"mirvMan", "/1_jungle/02_mirvMan", "/templs/tutorial/aimShipArrow"},
    {"bigFish", "/2_ice/01_bigFish", "/templs/tutorial/materialIntro"},
    {"iceGun", "/2_ice/02_iceGun", "/templs/tutorial/tierIntro"},
};

// The popups the level's tutorial shows now: its live children's template paths.
std::vector<std::string> tutorialPopups(Env& env) {
    std::vector<std::string> out;
    GameObject* tutorial = env.findGo("/activeLevel/tutorial");
    if (!tutorial) return out;
    for (const StrongPtr<GameObject>& child : tutorial->children())
        if (isLiveObject(child.get())) out.push_back(templPathOf(child.get()));
    return out;
}

TEST(SampleTutorials, EveryLevelsTutorialStartsFromItsFirstStep) {
    for (int index = 0; index < int(std::size(kSampleTutorialLevels)); ++index) {
        const SampleTutorialLevel& level = kSampleTutorialLevels[index];
        SCOPED_TRACE(level.key);
        // A fresh save: the level was never beaten, so its tutorial runs.
        SampleData data;
        LogCapture log("", true);
        StrongPtr<Env> env = openSampleLevel(index);
        stepSampleLevel(*env);
        ASSERT_TRUE(env->findGo(std::string("/activeLevel/") + StateBuild::kBuilderName)) << "not in the build phase";
        // The first step's popup shows, and stays while the player has not
        // done what it asks (the enemy off the view's right edge, no gun
        // placed, the resource display not pointed at).
        for (int i = 0; i < 30; ++i) stepSampleLevel(*env);
        EXPECT_EQ(tutorialPopups(*env), std::vector<std::string>{level.firstPopup});
        // The whole box is on the 1920 x 1080 screen, wherever its anchor put it.
        GameObject* tutorial = env->findGo("/activeLevel/tutorial");
        ASSERT_TRUE(tutorial);
        for (const StrongPtr<GameObject>& popup : tutorial->children()) {
            if (!isLiveObject(popup.get())) continue;
            const CoTutorialBox* box = popup->find<CoTutorialBox>();
            ASSERT_TRUE(box);
            const Vec2 at = positionOf(popup.get());
            const Vec2 min = at - Vec2(box->m_margin, box->m_margin);
            const Vec2 max = at + Vec2(box->m_width + box->m_margin, box->m_height + box->m_margin);
            EXPECT_TRUE(min.x() >= 0 && min.y() >= 0 && max.x() <= 1920 && max.y() <= 1080)
                << "box from (" << min.x() << ", " << min.y() << ") to (" << max.x() << ", " << max.y() << ")";
        }
        env->destroyAllObjects();
        endCurrentLevel();
    }
}

// The levels whose tutorial asks for a gun on the ship: the popup that asks,
// and the free place, in the ship's frame, where the newcomer's ship of the
// level has its pea gun (kNewcomerPeaGun, kNewcomerFrontPeaGun).
struct GunTipLevel {
    int index;
    const char* tip;
    Vec2 placed;
};
const GunTipLevel kGunTipLevels[] = {
    {0, "/templs/tutorial/firstLevelIntro", Vec2(-40, -40)},
    {2, "/templs/tutorial/materialGunTip", Vec2(-80, -40)},
};

// Where the pointer rests, and where it goes when a step asks it off what it
// points at: the sky, high on the right, over no ship and no widget.
const Vec2 kAside(1500, 300);

// Frames a player takes to read a tip before doing what it asks.
constexpr int kReadFrames = 20;

// The button of the left bar's tray entry for the piece of that name; null without one.
GameObject* trayEntryButton(Env& env, const char* pieceName) {
    CoBuilderLeftBar* bar = env.first<CoBuilderLeftBar>();
    if (!bar) return nullptr;
    for (const CoBuilderLeftBar::TrayEntry& entry : bar->m_entries) {
        CoBuilderTrayPiece* tray = entry.trayPiece->find<CoBuilderTrayPiece>();
        GoTempl* piece = tray ? tray->currentPieceTempl() : nullptr;
        if (piece && piece->m_name == pieceName) return entry.button;
    }
    return nullptr;
}

// A sample level played with a scripted pointer and left button, a frame at a time.
struct GunTipPlay {
    explicit GunTipPlay(Env& level) : env(level) {}
    // A test stopped mid-drag leaves no button held for the next one.
    ~GunTipPlay() {
        if (held) mouseButtonUp(1);
    }
    Env& env;
    ScopedTestPointer pointer;
    Vec2 at = kAside;
    bool held = false;
    std::function<void()> onFrame;  // called after every frame, when set

    void press(const Vec2& point) {
        frame(point);
        mouseButtonDown(1);
        held = true;
        frame(point);
    }
    void release() {
        mouseButtonUp(1);
        held = false;
        frame(at);
    }

    void frame(const Vec2& point) {
        at = point;
        pointer.moveTo(point);
        stepSampleLevel(env);
        if (onFrame) onFrame();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame(at);
    }
    // A world point where the pointer shows it now.
    Vec2 onScreen(const Vec2& world) { return WoGraphical::of(env, "default")->pointToSpace("ui", world); }
    // Where the pointer shows the object now: a world object where the view puts it.
    Vec2 pointAt(GameObject* object) {
        const bool world = object->find<CoPlacement>()->m_spaceName == "default";
        return world ? onScreen(positionOf(object)) : positionOf(object);
    }
    // Frames until the object stands still on the screen: the view has settled.
    void settleOn(GameObject* object) {
        Vec2 last = onScreen(positionOf(object));
        for (int still = 0, i = 0; still < 5 && i < 600; ++i) {
            frames(1);
            const Vec2 now = onScreen(positionOf(object));
            still = (now - last).length() < 0.01f ? still + 1 : 0;
            last = now;
        }
    }
    // A click on a "ui" object.
    void click(GameObject* object) {
        press(positionOf(object));
        release();
    }
    // The pea gun's tray entry button.
    GameObject* peaGunEntry() { return trayEntryButton(env, "peaGunLv0"); }
};

// The tutorial's popup shown now; null without one.
GameObject* shownPopup(Env& env) {
    GameObject* tutorial = env.findGo("/activeLevel/tutorial");
    if (!tutorial) return nullptr;
    for (const StrongPtr<GameObject>& child : tutorial->children())
        if (isLiveObject(child.get())) return child.get();
    return nullptr;
}

// The popup's bubble and pointers, where the screen shows them; none before
// its first update has drawn them.
std::vector<VertexList> popupPolygons(GameObject* popup) {
    std::vector<VertexList> out;
    const CoShapeSource* source = popup ? popup->find<CoShapeSource>() : nullptr;
    if (!source || !source->getShape()) return out;
    const Mat3 frame = popup->co<CoPlacement>()->getStoredTransform();
    for (const auto& shape : static_cast<const ShapeMulti&>(*source->getShape()).shapes()) {
        out.push_back(static_cast<const ShapeConvexPoly&>(*shape).vertices());
        for (Vec2& v : out.back()) v = frame.transformPoint(v);
    }
    return out;
}

// Where each of the popup's pointers ends as the screen draws it: the flat
// cut of its outline, the middle first and then both ends; from the
// outline's polygons (the bubble's first), each pointer's two corners
// farthest outside the bubble's.
std::vector<std::vector<Vec2>> drawnPointerEnds(GameObject* popup) {
    std::vector<std::vector<Vec2>> out;
    const std::vector<VertexList> outlines = popupPolygons(popup ? popup->findChild("outline") : nullptr);
    if (outlines.empty()) return out;
    Vec2 lo = outlines[0].front(), hi = lo;
    for (const Vec2& v : outlines[0]) {
        lo = Vec2(std::min(lo.x(), v.x()), std::min(lo.y(), v.y()));
        hi = Vec2(std::max(hi.x(), v.x()), std::max(hi.y(), v.y()));
    }
    const auto outside = [&](const Vec2& v) {
        return std::hypot(std::max({lo.x() - v.x(), 0.0f, v.x() - hi.x()}),
                          std::max({lo.y() - v.y(), 0.0f, v.y() - hi.y()}));
    };
    for (size_t i = 1; i < outlines.size(); ++i) {
        VertexList corners = outlines[i];
        std::sort(corners.begin(), corners.end(),
                  [&](const Vec2& a, const Vec2& b) { return outside(a) > outside(b); });
        if (corners.size() < 2) continue;
        out.push_back({(corners[0] + corners[1]) * 0.5f, corners[0], corners[1]});
    }
    return out;
}

// The 2-1 tutorial up to the step that asks for an explosive gun, as a
// player follows it, step by step as each popup asks, each popup seen
// before the pointer moves on, and those that ask the player to read
// something read: the enemy indicator's jump, the enemy's piece pointed at
// once the view rests on it and left, the pea gun's tray entry pointed at
// and its tip read; then the jump back to the player's ship.
void followBigFishTutorialToItsGunTip(GunTipPlay& play, GameObject* ship, const std::function<void()>& eachFrame = {}) {
    CoCamera* camera = findCamera(&play.env);
    ASSERT_TRUE(camera);
    GameObject* enemy = play.env.findGo("/activeLevel/enemyShip000");
    if (!enemy) enemy = play.env.findGo("/activeLevel/enemyShip");
    ASSERT_TRUE(enemy);
    GameObject* piece = enemy->findDescendant("piece352");
    GameObject* entry = play.peaGunEntry();
    ASSERT_TRUE(piece && entry);
    const std::vector<std::string> gunTip{"/templs/tutorial/materialGunTip"};
    bool jumped = false;
    int introFrames = 0, pieceFrames = 0, pieceTipFrames = 0, gunFrames = 0;
    Vec2 pieceSeen(-1e6f, -1e6f);
    for (int i = 0; i < 1200 && tutorialPopups(play.env) != gunTip; ++i) {
        if (eachFrame) eachFrame();
        const std::vector<std::string> now = tutorialPopups(play.env);
        const std::string step = now.size() == 1u ? now[0] : std::string();
        if (step == "/templs/tutorial/materialIntro") {
            // Read, its grow-in long over, before its arrow is clicked.
            GameObject* jump = camera->m_rightIndicator.get();
            if (!jumped && isLiveObject(jump) && ++introFrames > kReadFrames) {
                play.click(jump);
                jumped = true;
            }
            // The pointer rests in the sky, not where the enemy's pieces pan by.
            play.frame(kAside);
        } else if (step == "/templs/tutorial/materialPiece") {
            // Read once the view has come to rest on the enemy; then onto the
            // piece, where the tip's pointer ends.
            const Vec2 now = play.pointAt(piece);
            pieceFrames = (now - pieceSeen).length() < 0.5f ? pieceFrames + 1 : 0;
            pieceSeen = now;
            const std::vector<std::vector<Vec2>> ends = drawnPointerEnds(shownPopup(play.env));
            if (pieceFrames > kReadFrames)
                play.frame(ends.size() == 1u ? ends[0][0] : now);
            else
                play.frames(1);
        } else if (step == "/templs/tutorial/materialPieceTip") {
            // On the piece while the tip is read; then off it, onto the sky.
            play.frame(++pieceTipFrames > kReadFrames ? kAside : play.at);
        } else if (step == "/templs/tutorial/materialGun") {
            // Read; then onto the entry of a gun that does explosive damage.
            play.frame(++gunFrames > kReadFrames ? play.pointAt(entry) : play.at);
        } else {
            // Between tips, and while the gun tray is opened, the pointer rests.
            play.frames(1);
        }
    }
    ASSERT_EQ(tutorialPopups(play.env), gunTip);
    // The gun tip read while the pointer still rests on the tray entry.
    for (int i = 0; i < kReadFrames; ++i) {
        play.frames(1);
        if (eachFrame) eachFrame();
    }
    GameObject* back = camera->m_leftIndicator.get();
    ASSERT_TRUE(isLiveObject(back)) << "the player's ship is off the view's left edge";
    play.click(back);
    play.settleOn(ship);
    if (eachFrame) eachFrame();
}

// Takes the pea gun from its tray entry and carries it to the world point,
// the button still held.
void dragPeaGunTo(GunTipPlay& play, const Vec2& world) {
    GameObject* entry = play.peaGunEntry();
    ASSERT_TRUE(entry);
    const Vec2 from = positionOf(entry);
    const Vec2 to = play.onScreen(world);
    play.press(from);
    for (int step = 1; step <= 10; ++step) play.frame(from + (to - from) * (float(step) / 10));
    play.frames(5);
}

// A gun only taken from the tray joins the ship at once, before it is
// placed: the tip that asks for one stays while it is dragged and after a
// drop the builder refuses, and goes when a drop places it.
TEST(SampleTutorials, AGunTipEndsWhenTheGunIsPlacedNotWhenItIsDragged) {
    for (const GunTipLevel& level : kGunTipLevels) {
        SCOPED_TRACE(kSampleTutorialLevels[level.index].key);
        SampleData data;
        LogCapture log("", true);
        StrongPtr<Env> env = openSampleLevel(level.index);
        {
            GunTipPlay play(*env);
            play.frames(30);
            CoShipBuilder* builder = CoShipBuilder::find(env.get());
            ASSERT_TRUE(builder && builder->m_ship);
            GameObject* ship = builder->m_ship.get();
            if (level.index == 2) {
                ASSERT_NO_FATAL_FAILURE(followBigFishTutorialToItsGunTip(play, ship));
            }
            const std::vector<std::string> tip{level.tip};
            ASSERT_EQ(tutorialPopups(*env), tip);
            CoBuilderToolGrab* grab = builder->m_tool ? builder->m_tool->find<CoBuilderToolGrab>() : nullptr;
            ASSERT_TRUE(grab);

            // Onto the core, where the gun would overlap the hull.
            GameObject* core = ship->findChild("root");
            ASSERT_TRUE(core);
            ASSERT_NO_FATAL_FAILURE(dragPeaGunTo(play, positionOf(core)));
            ASSERT_TRUE(grab->isGrabbing() && !grab->m_grabbed.empty()) << "the gun hangs from the pointer";
            StrongPtr<GameObject> refused = grab->m_grabbed.front();
            EXPECT_EQ(refused->getParent(), ship) << "the dragged gun is already the ship's";
            EXPECT_EQ(tutorialPopups(*env), tip) << "while the gun is dragged";
            play.release();
            play.frames(5);
            EXPECT_FALSE(isLiveObject(refused.get())) << "the builder refuses a gun over the core";
            EXPECT_EQ(tutorialPopups(*env), tip) << "after the refused drop";

            const Mat3 shipFrame = ship->co<CoPlacement>()->getStoredTransform();
            ASSERT_NO_FATAL_FAILURE(dragPeaGunTo(play, shipFrame.transformPoint(level.placed)));
            ASSERT_TRUE(grab->isGrabbing() && !grab->m_grabbed.empty());
            StrongPtr<GameObject> placed = grab->m_grabbed.front();
            EXPECT_EQ(tutorialPopups(*env), tip) << "while the second gun is dragged";
            play.release();
            play.frames(5);
            ASSERT_FALSE(grab->isGrabbing());
            EXPECT_TRUE(isLiveObject(placed.get()) && placed->getParent() == ship) << "the gun is placed";
            EXPECT_NE(tutorialPopups(*env), tip) << "after the gun is placed";
        }
        env->destroyAllObjects();
        endCurrentLevel();
    }
}

// Whether a polygon comes within `radius` of `centre`. Inside is counted by
// the crossings of a ray from the point, so that an outline whose flat cut
// and base make it less than convex counts as drawn.
bool polygonNearPoint(const VertexList& poly, const Vec2& centre, float radius) {
    bool inside = false;
    for (size_t i = 0; i < poly.size(); ++i) {
        const Vec2 a = poly[i], b = poly[(i + 1) % poly.size()];
        const Vec2 ab = b - a;
        const float t = std::min(std::max(Vec2::dot(centre - a, ab) / std::max(Vec2::dot(ab, ab), 1e-6f), 0.0f), 1.0f);
        if ((a + ab * t - centre).length() < radius) return true;
        if ((a.y() > centre.y()) != (b.y() > centre.y()) && centre.x() < a.x() + (centre.y() - a.y()) * ab.x() / ab.y())
            inside = !inside;
    }
    return inside;
}

// The name of the piece whose tray entry, in the tray shown, has the "ui"
// point on its slot; "" for a point off every entry.
std::string trayEntryAt(Env& env, const Vec2& point) {
    CoBuilderLeftBar* bar = env.first<CoBuilderLeftBar>();
    if (!bar) return std::string();
    for (const CoBuilderLeftBar::TrayEntry& entry : bar->m_entries) {
        if (!entry.button->isActive()) continue;
        CoSwfRender* slot = entry.button->find<CoSwfRender>();
        CoBuilderTrayPiece* tray = entry.trayPiece->find<CoBuilderTrayPiece>();
        GoTempl* piece = tray ? tray->currentPieceTempl() : nullptr;
        if (slot && piece && slot->hitTest(point)) return piece->m_name;
    }
    return std::string();
}

// 1-1's second tip stays up through the whole build phase, its pointer on
// the first gun-slot bulb: neither the bubble nor its pointer may cover the
// material dial, whose counter the player watches while building.
TEST(SampleTutorials, TheGunSlotTipLeavesTheMaterialDialInSight) {
    SampleData data;
    LogCapture log("", true);
    StrongPtr<Env> env = openSampleLevel(0);
    {
        GunTipPlay play(*env);
        play.frames(30);
        CoShipBuilder* builder = CoShipBuilder::find(env.get());
        ASSERT_TRUE(builder && builder->m_ship);
        GameObject* ship = builder->m_ship.get();
        const Mat3 shipFrame = ship->co<CoPlacement>()->getStoredTransform();
        ASSERT_NO_FATAL_FAILURE(dragPeaGunTo(play, shipFrame.transformPoint(kGunTipLevels[0].placed)));
        play.release();
        play.frame(kAside);
        play.frames(30);
        ASSERT_EQ(tutorialPopups(*env), std::vector<std::string>{"/templs/tutorial/firstLevelGunGui"});
        GameObject* popup = shownPopup(*env);
        GameObject* dial = nullptr;
        if (CoBuilderLeftBar* bar = env->first<CoBuilderLeftBar>())
            dial = bar->getOwner()->findDescendant("resourceDisplay");
        ASSERT_TRUE(popup && dial);
        // The dial's rim: 70 units round its centre, and the outline 8 more round the bubble.
        const Vec2 centre = positionOf(dial);
        const float reach = 70.0f + CoTutorialBox::kOutlineWidth;
        const std::vector<VertexList> polygons = popupPolygons(popup);
        ASSERT_GE(polygons.size(), 2u) << "the bubble and its pointer";
        for (size_t i = 0; i < polygons.size(); ++i)
            EXPECT_FALSE(polygonNearPoint(polygons[i], centre, reach)) << "polygon " << i << " covers the dial";
    }
    env->destroyAllObjects();
    endCurrentLevel();
}

// 2-1 on the sample data, its tutorial followed to the gun tip with `check`
// called on every frame of the way; the level is closed afterwards.
void followBigFishTutorialChecking(const std::function<void(Env&, GunTipPlay&)>& check,
                                   const std::function<void(Env&, GunTipPlay&)>& afterwards = {}) {
    LogCapture log("", true);
    StrongPtr<Env> env = openSampleLevel(2);
    {
        GunTipPlay play(*env);
        play.frames(30);
        CoShipBuilder* builder = CoShipBuilder::find(env.get());
        ASSERT_TRUE(builder && builder->m_ship);
        ASSERT_NO_FATAL_FAILURE(
            followBigFishTutorialToItsGunTip(play, builder->m_ship.get(), [&] { check(*env, play); }));
        if (afterwards) {
            ASSERT_NO_FATAL_FAILURE(afterwards(*env, play));
        }
    }
    env->destroyAllObjects();
    endCurrentLevel();
}

// 2-1's tip that asks for a gun on the ship hides no part of either ship's
// guns, its outline included: the player drags a gun onto the gun row of the
// ship, which 2-1's build view puts about the screen's middle.
TEST(SampleTutorials, BigFishsGunTipLeavesTheShipsGunsInSight) {
    SampleData data;
    std::set<std::string> checkedTips, covered;
    ASSERT_NO_FATAL_FAILURE(followBigFishTutorialChecking([&](Env& env, GunTipPlay& play) {
        GameObject* popup = shownPopup(env);
        const std::vector<VertexList> polygons = popupPolygons(popup);
        if (polygons.empty() || templPathOf(popup) != "/templs/tutorial/materialGunTip") return;
        const std::string tip = templPathOf(popup);
        checkedTips.insert(tip);
        std::vector<GameObject*> guns;
        for (const char* shipPath : {"/activeLevel/playerShip", "/activeLevel/enemyShip"})
            if (GameObject* ship = env.findGo(shipPath)) ship->collectDescendantsWithComponent(CoGun::typeKey(), guns);
        for (GameObject* gun : guns) {
            // A grid over the gun's whole plate, 40 units square about its centre.
            for (int i = -2; i <= 2; ++i)
                for (int j = -2; j <= 2; ++j) {
                    const Vec2 at = play.onScreen(positionOf(gun) + Vec2(10.0f * float(i), 10.0f * float(j)));
                    for (const VertexList& poly : polygons)
                        if (polygonNearPoint(poly, at, CoTutorialBox::kOutlineWidth))
                            covered.insert(tip + " covers " + templPathOf(gun));
                }
        }
    }));
    EXPECT_EQ(checkedTips.count("/templs/tutorial/materialGunTip"), 1u) << "the gun tip was never seen";
    for (const std::string& fault : covered) ADD_FAILURE() << fault;
}

// A rectangle of the "ui" space, lo its minimum corner.
struct TipRect {
    Vec2 lo, hi;
};

// The screen box of an object's SWF art: its base sprite's bounds under
// the object's transform; false for an object without SWF art.
bool swfArtRect(GameObject* object, TipRect& out) {
    CoSwfRender* art = object ? object->find<CoSwfRender>() : nullptr;
    SwfSprite* sprite = art && art->m_source && art->m_placement ? art->m_source->sprite() : nullptr;
    if (!sprite || sprite->bounds.empty()) return false;
    const Mat3 frame = art->m_placement->getTransform() * Mat3::scale(Vec2(art->m_scale.x(), art->m_scale.x()));
    const SwfBounds& b = sprite->bounds;
    out.lo = out.hi = frame.transformPoint(Vec2(b.minX, b.minY));
    for (const Vec2& corner : {Vec2(b.maxX, b.minY), Vec2(b.minX, b.maxY), Vec2(b.maxX, b.maxY)}) {
        const Vec2 at = frame.transformPoint(corner);
        out.lo = Vec2(std::min(out.lo.x(), at.x()), std::min(out.lo.y(), at.y()));
        out.hi = Vec2(std::max(out.hi.x(), at.x()), std::max(out.hi.y(), at.y()));
    }
    return true;
}

// Whether a convex polygon and the rectangle overlap: no axis of either
// (the rectangle's two, the polygon's edge normals) parts them.
bool polygonMeetsRect(const VertexList& poly, const TipRect& r) {
    const Vec2 corners[] = {r.lo, Vec2(r.hi.x(), r.lo.y()), r.hi, Vec2(r.lo.x(), r.hi.y())};
    std::vector<Vec2> axes{Vec2(1, 0), Vec2(0, 1)};
    for (size_t i = 0; i < poly.size(); ++i) {
        const Vec2 edge = poly[(i + 1) % poly.size()] - poly[i];
        axes.push_back(Vec2(-edge.y(), edge.x()));
    }
    for (const Vec2& axis : axes) {
        float polyLo = 1e30f, polyHi = -1e30f, rectLo = 1e30f, rectHi = -1e30f;
        for (const Vec2& v : poly) {
            polyLo = std::min(polyLo, Vec2::dot(v, axis));
            polyHi = std::max(polyHi, Vec2::dot(v, axis));
        }
        for (const Vec2& v : corners) {
            rectLo = std::min(rectLo, Vec2::dot(v, axis));
            rectHi = std::max(rectHi, Vec2::dot(v, axis));
        }
        if (polyHi < rectLo || rectHi < polyLo) return false;
    }
    return true;
}

// A window's pixel scale for the scope: what the game draws its text at in
// a window of that size. The pointer keeps its own letterbox.
struct ScopedWindowPixelScale {
    explicit ScopedWindowPixelScale(const Vec2& window) : m_scale(g_pixelScale), m_inverse(g_invPixelScale) {
        const float scale = computeLetterbox(window.x(), window.y()).pixelScale;
        g_pixelScale = Vec2(scale, scale);
        g_invPixelScale = Vec2(1.0f / scale, 1.0f / scale);
    }
    ~ScopedWindowPixelScale() {
        g_pixelScale = m_scale;
        g_invPixelScale = m_inverse;
    }
    Vec2 m_scale, m_inverse;
};

// What a tip names and what it leaves in sight, where the screen shows them
// now: the objects its pointers end on, and the boxes no part of the tip,
// bubble or pointer, outlines included, may cover; but a pointer may come
// onto what it names, whose box is listed with it.
struct TipSight {
    std::vector<GameObject*> named;
    std::vector<std::pair<GameObject*, TipRect>> kept;
};

// The screen box of a 40-unit square of the world about the point: a ship's piece.
TipRect worldSquareRect(GunTipPlay& play, const Vec2& centre) {
    const Vec2 a = play.onScreen(centre - Vec2(20, 20)), b = play.onScreen(centre + Vec2(20, 20));
    return {Vec2(std::min(a.x(), b.x()), std::min(a.y(), b.y())), Vec2(std::max(a.x(), b.x()), std::max(a.y(), b.y()))};
}

// The screen box of each gun of the ship: its plate, 40 units square about its centre.
std::vector<std::pair<GameObject*, TipRect>> gunRowRects(GunTipPlay& play, GameObject* ship) {
    std::vector<std::pair<GameObject*, TipRect>> out;
    std::vector<GameObject*> guns;
    if (ship) ship->collectDescendantsWithComponent(CoGun::typeKey(), guns);
    for (GameObject* gun : guns) out.push_back({gun, worldSquareRect(play, positionOf(gun))});
    return out;
}

// The pieces of the ship's row of that piece and those below it (its
// wheels), the piece itself included: the row a player looks along for it.
std::vector<std::pair<GameObject*, TipRect>> pieceRowRects(GunTipPlay& play, GameObject* ship, GameObject* piece) {
    std::vector<std::pair<GameObject*, TipRect>> out;
    std::vector<GameObject*> pieces;
    if (ship && piece) ship->collectDescendantsWithComponent(CoPiece::typeKey(), pieces);
    const Mat3 toShip = ship ? ship->co<CoPlacement>()->getStoredTransform().inverse() : Mat3::identity();
    const float row = piece ? toShip.transformPoint(positionOf(piece)).y() : 0.0f;
    for (GameObject* other : pieces)
        if (toShip.transformPoint(positionOf(other)).y() > row - 1.0f)
            out.push_back({other, worldSquareRect(play, positionOf(other))});
    return out;
}

// An object's SWF art box, listed with it.
void keepArt(TipSight& sight, GameObject* object) {
    TipRect r;
    if (swfArtRect(object, r)) sight.kept.push_back({object, r});
}

// Names the object, its art kept with it; false for none.
bool nameArt(TipSight& sight, GameObject* object) {
    if (!object) return false;
    sight.named.push_back(object);
    keepArt(sight, object);
    return true;
}

// The player's ship on the sample level, or the enemy's.
GameObject* sampleShip(Env& env, bool enemy) {
    if (!enemy) {
        CoShipBuilder* builder = CoShipBuilder::find(&env);
        return builder ? builder->m_ship.get() : nullptr;
    }
    GameObject* ship = env.findGo("/activeLevel/enemyShip000");
    return ship ? ship : env.findGo("/activeLevel/enemyShip");
}

// What the tip of that template names and leaves in sight, found as a
// player sees it; false for a tip not checked here.
bool tipSight(Env& env, GunTipPlay& play, const std::string& tip, TipSight& sight) {
    CoShipBuilder* builder = CoShipBuilder::find(&env);
    GameObject* tooltip = builder ? builder->m_infoBox.get() : nullptr;
    if (tip == "/templs/tutorial/firstLevelIntro") {
        // The pea gun's tray entry.
        return nameArt(sight, trayEntryButton(env, "peaGunLv0"));
    }
    if (tip == "/templs/tutorial/aimPiece") {
        // The enemy's core, which the tip asks the player to flag.
        GameObject* enemy = sampleShip(env, true);
        return nameArt(sight, enemy ? enemy->findChild("root") : nullptr);
    }
    if (tip == "/templs/tutorial/materialSelectGuns") {
        // The gun tray's tab.
        CoBuilderLeftBar* bar = env.first<CoBuilderLeftBar>();
        return nameArt(sight, bar ? bar->getOwner()->findDescendant("tabGun") : nullptr);
    }
    if (tip == "/templs/tutorial/tierIntro") {
        // The resource display: its dial, where the player points for its tooltip.
        CoBuilderLeftBar* bar = env.first<CoBuilderLeftBar>();
        return nameArt(sight, bar ? bar->getOwner()->findDescendant("resourceDisplay") : nullptr);
    }
    if (tip == "/templs/tutorial/tierTip") {
        // The tooltip it explains, the guns and material panel: its backdrop.
        return nameArt(sight, tooltip ? tooltip->findChild("back") : nullptr);
    }
    if (tip == "/templs/tutorial/firstLevelGunGui") {
        // The first bulb, lit by the gun placed.
        CoBuilderLeftBar* bar = env.first<CoBuilderLeftBar>();
        GameObject* dial = bar ? bar->getOwner()->findDescendant("resourceDisplay") : nullptr;
        CoBuilderResourceDisplay* display = dial ? dial->find<CoBuilderResourceDisplay>() : nullptr;
        if (!display || display->m_bulbs.empty()) return false;
        return nameArt(sight, display->m_bulbs[0].bulb);
    }
    if (tip == "/templs/tutorial/aimShipArrow" || tip == "/templs/tutorial/materialIntro") {
        // The arrow to the enemy; in 2-1, the player's guns in view beside it.
        CoCamera* camera = findCamera(&env);
        if (!camera || !isLiveObject(camera->m_rightIndicator.get())) return false;
        if (tip == "/templs/tutorial/materialIntro") sight.kept = gunRowRects(play, sampleShip(env, false));
        return nameArt(sight, camera->m_rightIndicator.get());
    }
    if (tip == "/templs/tutorial/materialPiece") {
        // The plate the tip waits for, and the row it is found in.
        GameObject* enemy = sampleShip(env, true);
        GameObject* piece = enemy ? enemy->findDescendant("piece352") : nullptr;
        if (!piece) return false;
        sight.named = {piece};
        sight.kept = pieceRowRects(play, enemy, piece);
        return true;
    }
    if (tip == "/templs/tutorial/materialPieceTip") {
        // The two lit icons; all four damage-type icons are read.
        if (!tooltip) return false;
        for (const char* icon : {"ballistic", "fire", "explosive", "crush"}) {
            GameObject* object = tooltip->findChild(icon);
            keepArt(sight, object);
            if (std::string(icon) == "explosive" || std::string(icon) == "crush") sight.named.push_back(object);
        }
        return sight.kept.size() == 4u;
    }
    if (tip == "/templs/tutorial/materialGun") {
        // The two gun entries it names; the enemy's guns, in view.
        for (GameObject* entry : {trayEntryButton(env, "peaGunLv0"), trayEntryButton(env, "cannonLv0")}) {
            if (!entry) return false;
            sight.named.push_back(entry);
            keepArt(sight, entry);
        }
        for (const auto& gun : gunRowRects(play, sampleShip(env, true))) sight.kept.push_back(gun);
        return true;
    }
    if (tip == "/templs/tutorial/materialGunTip") {
        // The icon of the gun's damage type, which the builder adds to the
        // gun's tooltip on its "attachIcon"; nothing while the tooltip shown has none.
        if (!tooltip || !tooltip->findChild("attachIcon")) return true;
        for (const StrongPtr<GameObject>& child : tooltip->children())
            if (isLiveObject(child.get()) &&
                templPathOf(child.get()).rfind("/swf/ui/builder/materialHint/damageTypeIcons/", 0) == 0) {
                sight.named = {child.get()};
                keepArt(sight, child.get());
            }
        return true;
    }
    return false;
}

// Whether a player pointing at the "ui" point points at the object: for a
// piece of a ship, the piece the builder picks there; for the interface's
// own objects, their art.
bool pointerOn(Env& env, GameObject* object, const Vec2& point) {
    CoPlacement* placement = object->find<CoPlacement>();
    if (placement && placement->m_spaceName == "default") {
        const Vec2 world = WoGraphical::of(env, "ui")->pointToSpace("default", point);
        GameObject* picked = WoGraphical::of(env, "default")->pickObject(CoBuilderSelectable::typeName(), world);
        CoPiece* piece = picked ? picked->findAncestor<CoPiece>() : nullptr;
        return piece && piece->getOwner() == object;
    }
    CoSwfRender* art = object->find<CoSwfRender>();
    if (!art || !art->hitTest(point)) return false;
    // A widget the pointer takes: the pick of its interface, which takes the
    // topmost, is that widget.
    CoUiDispatch* dispatch = object->find<CoUiTarget>() ? object->findAncestor<CoUiDispatch>() : nullptr;
    return !dispatch || dispatch->pick(point, WoGraphical::of(env, "ui")->pointToSpace("default", point)) == object;
}

// Whether the object's own art is drawn at the "ui" point.
bool artAtUi(Env& env, GameObject* object, const Vec2& point) {
    CoPlacement* placement = object->find<CoPlacement>();
    CoSwfRender* art = object->find<CoSwfRender>();
    if (!placement || !art) return false;
    return art->hitTest(WoGraphical::of(env, "ui")->pointToSpace(placement->m_spaceName, point));
}

// The screen box of an object's SWF art, in "ui", for an object of any space.
bool swfArtRectOnScreen(Env& env, GameObject* object, TipRect& out) {
    if (!swfArtRect(object, out)) return false;
    const std::string& space = object->co<CoPlacement>()->m_spaceName;
    const Vec2 a = WoGraphical::of(env, space)->pointToSpace("ui", out.lo);
    const Vec2 b = WoGraphical::of(env, space)->pointToSpace("ui", out.hi);
    out = {Vec2(std::min(a.x(), b.x()), std::min(a.y(), b.y())), Vec2(std::max(a.x(), b.x()), std::max(a.y(), b.y()))};
    return true;
}

// The share of the object's drawn art that the polygons cover, on a grid of
// 32 x 32 points over its box; 0 for an object without SWF art.
float artShareCovered(Env& env, GameObject* object, const std::vector<const VertexList*>& polygons) {
    TipRect r;
    if (!swfArtRectOnScreen(env, object, r)) return 0.0f;
    int drawn = 0, covered = 0;
    for (int i = 0; i < 32; ++i)
        for (int j = 0; j < 32; ++j) {
            const Vec2 at = r.lo + Vec2((r.hi.x() - r.lo.x()) * (float(i) + 0.5f) / 32.0f,
                                        (r.hi.y() - r.lo.y()) * (float(j) + 0.5f) / 32.0f);
            if (!artAtUi(env, object, at)) continue;
            ++drawn;
            if (std::any_of(polygons.begin(), polygons.end(),
                            [&](const VertexList* poly) { return polygonNearPoint(*poly, at, 0.0f); }))
                ++covered;
        }
    return drawn ? float(covered) / float(drawn) : 0.0f;
}

// The most of what a pointer names that it may cover, outline included: the
// player sees most of it, and its middle.
constexpr float kMostCovered = 0.15f;

// What the tips were seen to do, frame by frame.
struct TipWatch {
    std::set<std::string> shown, checked, faults;  // tips drawn at all; seen grown in; faults, by tip
    std::set<GameObject*> namedBefore;             // named by the tip of the frame before
};

// The faults of the tip shown now: on every frame, its text drawn over a
// box smaller than its text area; once it has grown in, each pointer ends on
// what it names, all of its flat cut on it (pointing there points at it, the
// interface's or the builder's pick there is it, not a neighbour), with what
// it names still in sight, its middle and all but `kMostCovered` of its art;
// what it names has its pointer from the frame after it shows on; and
// neither the bubble nor a pointer covers what the tip leaves in sight.
void checkShownTip(Env& env, GunTipPlay& play, TipWatch& watch) {
    std::set<std::string>& checked = watch.checked;
    std::set<std::string>& faults = watch.faults;
    std::set<GameObject*> namedBefore;
    std::swap(namedBefore, watch.namedBefore);
    GameObject* popup = shownPopup(env);
    const CoTutorialBox* box = popup ? popup->find<CoTutorialBox>() : nullptr;
    if (!box) return;
    const std::string tip = templPathOf(popup);
    if (!popupPolygons(popup).empty()) watch.shown.insert(tip);
    // The text is drawn only while its area is inside the box: not at full
    // size over a box still growing in.
    GameObject* text = popup->findChild("text");
    if (text && text->isActive() &&
        (box->boxMin().x() > 0.0f || box->boxMin().y() > 0.0f || box->boxMax().x() < box->m_width ||
         box->boxMax().y() < box->m_height))
        faults.insert(tip + ": its text is drawn over the edge of a box still growing in");
    if (box->m_appearTimer > 0.0f) return;
    TipSight sight;
    if (!tipSight(env, play, tip, sight)) return;
    checked.insert(tip);
    const std::vector<VertexList> polygons = popupPolygons(popup);
    const std::vector<VertexList> outlines = popupPolygons(popup->findChild("outline"));
    const std::vector<std::vector<Vec2>> ends = drawnPointerEnds(popup);
    if (polygons.empty() || outlines.size() != polygons.size() || ends.size() + 1 != polygons.size()) {
        faults.insert(tip + ": the outline does not follow the bubble and its pointers");
        return;
    }
    watch.namedBefore.insert(sight.named.begin(), sight.named.end());
    std::vector<GameObject*> owner(ends.size(), nullptr);
    for (size_t i = 0; i < ends.size(); ++i) {
        for (GameObject* named : sight.named)
            if (std::all_of(ends[i].begin(), ends[i].end(), [&](const Vec2& p) { return pointerOn(env, named, p); }))
                owner[i] = named;
        if (!owner[i]) {
            faults.insert(tip + ": a pointer ends off what it names, or on an edge it shares");
            continue;
        }
        // The drawn pointer leaves the middle of what it names in sight.
        const Vec2 centre = play.pointAt(owner[i]);
        if (polygonNearPoint(polygons[i + 1], centre, 0.5f) || polygonNearPoint(outlines[i + 1], centre, 0.5f))
            faults.insert(tip + ": a pointer covers the middle of what it names");
        if (artShareCovered(env, owner[i], {&polygons[i + 1], &outlines[i + 1]}) > kMostCovered)
            faults.insert(tip + ": a pointer covers much of what it names");
    }
    for (GameObject* named : sight.named)
        if (namedBefore.count(named) && std::find(owner.begin(), owner.end(), named) == owner.end())
            faults.insert(tip + ": something it names has no pointer ending on it");
    for (const auto& kept : sight.kept) {
        for (size_t i = 0; i < polygons.size(); ++i) {
            if (i > 0 && owner[i - 1] == kept.first) continue;
            if (polygonMeetsRect(polygons[i], kept.second) || polygonMeetsRect(outlines[i], kept.second))
                faults.insert(tip + (i == 0 ? ": the bubble" : ": a pointer") + " covers " + templPathOf(kept.first) +
                              ", which it leaves to be seen");
        }
    }
}

// The window sizes the tips are checked at: the game's first window and the design size.
const Vec2 kTipWindows[] = {{1280, 720}, {1920, 1080}};

// 1-1's tutorial as a player follows it: the first tip read, the pea gun
// dragged onto the ship and dropped, the gun-slot tip read.
void followFirstLevelTutorial(GunTipPlay& play) {
    play.frames(30);
    GameObject* ship = sampleShip(play.env, false);
    ASSERT_TRUE(ship);
    const Mat3 shipFrame = ship->co<CoPlacement>()->getStoredTransform();
    ASSERT_NO_FATAL_FAILURE(dragPeaGunTo(play, shipFrame.transformPoint(kGunTipLevels[0].placed)));
    play.release();
    play.frame(kAside);
    play.frames(30);
}

// 1-2's tutorial as a player follows it: the arrow's tip read and the arrow
// clicked, the view let come to rest on the enemy, the core's tip read and
// a click where its pointer ends, which flags the core and ends the tip.
void followAimTutorial(GunTipPlay& play) {
    CoCamera* camera = findCamera(&play.env);
    ASSERT_TRUE(camera);
    play.frames(kReadFrames);
    ASSERT_EQ(tutorialPopups(play.env), std::vector<std::string>{"/templs/tutorial/aimShipArrow"});
    GameObject* jump = camera->m_rightIndicator.get();
    ASSERT_TRUE(isLiveObject(jump));
    play.click(jump);
    play.frame(kAside);
    GameObject* enemy = sampleShip(play.env, true);
    GameObject* core = enemy ? enemy->findChild("root") : nullptr;
    ASSERT_TRUE(core);
    play.settleOn(core);
    play.frames(kReadFrames);
    ASSERT_EQ(tutorialPopups(play.env), std::vector<std::string>{"/templs/tutorial/aimPiece"});
    const std::vector<std::vector<Vec2>> ends = drawnPointerEnds(shownPopup(play.env));
    ASSERT_EQ(ends.size(), 1u);
    play.press(ends[0][0]);
    play.release();
    play.frames(5);
    EXPECT_TRUE(tutorialPopups(play.env).empty()) << "the core is flagged where the pointer ends";
    CoTargetFlag* flag = play.env.first<CoTargetFlag>();
    EXPECT_TRUE(flag && flag->markedObject() == core) << "the flag marks the core";
}

// 2-1's tutorial as a player follows it to its gun tip; then the pointer
// onto a plate of the player's ship, whose tooltip has no damage-type icon,
// and back onto the pea gun's entry: the gun tip's pointer goes with the
// icon and comes back with the next gun's.
void followMaterialTutorial(GunTipPlay& play) {
    play.frames(30);
    GameObject* ship = sampleShip(play.env, false);
    ASSERT_TRUE(ship);
    ASSERT_NO_FATAL_FAILURE(followBigFishTutorialToItsGunTip(play, ship));
    GameObject* plate = ship->findChild("root");
    ASSERT_TRUE(plate);
    for (int i = 0; i < 10; ++i) play.frame(play.pointAt(plate));
    EXPECT_EQ(drawnPointerEnds(shownPopup(play.env)).size(), 0u)
        << "the gun tip's pointer stays while the icon is gone";
    GameObject* entry = play.peaGunEntry();
    ASSERT_TRUE(entry);
    for (int i = 0; i < 10; ++i) play.frame(positionOf(entry));
    EXPECT_EQ(drawnPointerEnds(shownPopup(play.env)).size(), 1u) << "the gun tip's pointer does not come back";
}

// 2-2's tutorial as a player follows it: the first tip read, the pointer
// onto the resource display where its pointer ends, which shows the
// display's tooltip and the tip about it, read there.
void followTierTutorial(GunTipPlay& play) {
    play.frames(30);
    ASSERT_EQ(tutorialPopups(play.env), std::vector<std::string>{"/templs/tutorial/tierIntro"});
    const std::vector<std::vector<Vec2>> ends = drawnPointerEnds(shownPopup(play.env));
    ASSERT_EQ(ends.size(), 1u);
    for (int i = 0; i < 10; ++i) play.frame(ends[0][0]);
    ASSERT_EQ(tutorialPopups(play.env), std::vector<std::string>{"/templs/tutorial/tierTip"});
    play.frames(kReadFrames);
}

// Each sample level with a tutorial: how a player follows it, and every
// popup it shows on the way.
struct TipLevel {
    int index;
    void (*follow)(GunTipPlay&);
    std::vector<std::string> tips;
};
const TipLevel kTipLevels[] = {
    {0, followFirstLevelTutorial, {"/templs/tutorial/firstLevelIntro", "/templs/tutorial/firstLevelGunGui"}},
    {1, followAimTutorial, {"/templs/tutorial/aimShipArrow", "/templs/tutorial/aimPiece"}},
    {2,
     followMaterialTutorial,
     // Its builder opens on the gun tray: the tip that asks for that tray
     // moves on in the frame it comes, before it is drawn.
     {"/templs/tutorial/materialIntro", "/templs/tutorial/materialPiece", "/templs/tutorial/materialPieceTip",
      "/templs/tutorial/materialGun", "/templs/tutorial/materialGunTip"}},
    {3, followTierTutorial, {"/templs/tutorial/tierIntro", "/templs/tutorial/tierTip"}},
};
void PrintTo(const TipLevel& level, std::ostream* os) { *os << kSampleTutorialLevels[level.index].key; }

// Every tip of the sample tutorials, followed as a player follows them, at
// each window size and on every frame (see `checkShownTip`). A level is a
// case of its own, so that a sharded run spreads them.
class SampleTutorialTips : public ::testing::TestWithParam<TipLevel> {};

TEST_P(SampleTutorialTips, PointOntoWhatTheyNameAndLeaveWhatTheyAskInSight) {
    const TipLevel& level = GetParam();
    for (const Vec2& window : kTipWindows) {
        SCOPED_TRACE(testing::Message() << "a " << window.x() << " x " << window.y() << " window");
        SampleData data;
        ScopedWindowPixelScale scale(window);
        TipWatch watch;
        {
            LogCapture log("", true);
            StrongPtr<Env> env = openSampleLevel(level.index);
            {
                GunTipPlay play(*env);
                play.onFrame = [&] { checkShownTip(*env, play, watch); };
                ASSERT_NO_FATAL_FAILURE(level.follow(play));
            }
            env->destroyAllObjects();
            endCurrentLevel();
        }
        EXPECT_EQ(watch.shown, std::set<std::string>(level.tips.begin(), level.tips.end())) << "the tips drawn";
        for (const std::string& tip : level.tips)
            EXPECT_EQ(watch.checked.count(tip), 1u) << tip << " was never seen grown in";
        for (const std::string& fault : watch.faults) ADD_FAILURE() << fault;
    }
}

INSTANTIATE_TEST_SUITE_P(SampleTutorials, SampleTutorialTips, ::testing::ValuesIn(kTipLevels),
                         [](const ::testing::TestParamInfo<TipLevel>& info) {
                             return std::string(kSampleTutorialLevels[info.param.index].key);
                         });

// 2-1's tip that asks the player to point at the pea gun or the mortar
// points at both: a pointer ends on each of their tray entries, not between
// the entries or on a locked gun.
TEST(SampleTutorials, BigFishsGunTrayTipPointsAtTheGunsItNames) {
    SampleData data;
    std::set<std::string> pointedAt;
    ASSERT_NO_FATAL_FAILURE(followBigFishTutorialChecking([&](Env& env, GunTipPlay&) {
        GameObject* popup = shownPopup(env);
        if (!popup || templPathOf(popup) != "/templs/tutorial/materialGun") return;
        for (const std::vector<Vec2>& ends : drawnPointerEnds(popup)) pointedAt.insert(trayEntryAt(env, ends[0]));
    }));
    EXPECT_EQ(pointedAt, (std::set<std::string>{"cannonLv0", "peaGunLv0"}));
}

// What one battle on the sample data came to: the default ship with
// `addedToShip` and without `removedFromShip`, from the builder's Go to the
// battle's end.
struct SampleBattleOutcome {
    int losingTeam = -1;
    float seconds = 0;
    int tier = -1;  // the medal tier of the material and guns used
    int material = 0, guns = 0;
};

// Plays level `index` on a fresh save in frames of `dt`, handing each battle
// frame to `eachFrame` when given; fails the test (and leaves `out` as it was)
// when the battle does not begin or does not end in time.
void playSampleBattle(int index, const char* addedToShip, SampleBattleOutcome& out,
                      const std::vector<std::string>& removedFromShip = {},
                      const std::function<void(Env&)>& eachFrame = {}, float dt = kDt) {
    const SampleTutorialLevel& level = kSampleTutorialLevels[index];
    SampleData data;
    LogCapture log("", true);
    ASSERT_TRUE(writeSampleShipWith(data, level.key, level.production, addedToShip, removedFromShip));
    StrongPtr<Env> env = openSampleLevel(index);
    CoLevelLogic* logic = findLevelLogic(env.get());
    ASSERT_TRUE(logic);
    ASSERT_NO_FATAL_FAILURE(beginSampleBattle(*env, dt));
    const float start = env->m_time;
    while (!logic->isBattleEnding() && env->m_time < start + kNewcomerBattleBound) {
        stepSampleLevel(*env, dt);
        if (eachFrame) eachFrame(*env);
    }
    ASSERT_TRUE(logic->isBattleEnding()) << "no end in " << kNewcomerBattleBound << " s";
    const CoLevelInfo* info = levelInfoAt(*env, index);
    ASSERT_TRUE(info);
    out.losingTeam = logic->m_losingTeam;
    out.seconds = env->m_time - start;
    out.tier = info->scoreTier(logic->m_materialUsed, logic->m_gunsUsed);
    out.material = logic->m_materialUsed;
    out.guns = logic->m_gunsUsed;
    env->destroyAllObjects();
    endCurrentLevel();
}

struct NewcomerRun {
    int index;
    const char* addedToShip;
};
const NewcomerRun kNewcomerRuns[] = {{0, kNewcomerPeaGun}, {1, kNewcomerCoreFlag}};

TEST(SampleTutorials, ANewcomerFollowingTheTutorialsWinsTheFirstLevelsBelowGold) {
    for (const NewcomerRun& run : kNewcomerRuns) {
        SCOPED_TRACE(kSampleTutorialLevels[run.index].key);
        SampleBattleOutcome outcome;
        playSampleBattle(run.index, run.addedToShip, outcome);
        if (outcome.losingTeam < 0) continue;  // already failed inside
        EXPECT_EQ(outcome.losingTeam, 1) << "the newcomer lost, after " << outcome.seconds << " s";
        EXPECT_LT(outcome.tier, 2) << outcome.material << " material and " << outcome.guns << " guns earn gold";
    }
}

// The rest of the production README's medal table: how the later levels go
// for the default ship and for the plays their medals are meant for.
struct MedalTablePlay {
    int index;
    const char* addedToShip;
    bool won;
    int tier;  // 0 bronze, 1 silver, 2 gold; for a won battle only
    std::vector<std::string> removedFromShip = {};
};
const std::string kFourGunsOnTheGunRow = std::string(kThirdGunRightEnd) + kFourthGunLeftEnd;
const MedalTablePlay kMedalTablePlays[] = {
    {0, "", false, 0},                                 // 1-1: pressing Go at once loses
    {2, "", true, 1},                                  // 2-1: the default ship wins slowly, silver
    {2, kNewcomerFrontPeaGun, true, 1},                // 2-1: the tutorial's explosive gun, silver
    {2, kPeaGunOnCore, true, 2, kBigFishGoldLeftOff},  // 2-1: a pea gun for the plate and a rifle, gold
    {2, "", false, 0, kBigFishNoGuns},                 // 2-1: no gun at all loses; its mines win nothing alone
    {3, "", false, 0},                                 // 2-2: the default ship loses
    {3, kThirdGunRightEnd, true, 2},                   // 2-2: a third gun out of the frost's way, gold
    {3, kFourGunsOnTheGunRow.c_str(), true, 1},        // 2-2: a gun on each end of the gun row, silver
};

TEST(SampleTutorials, TheLevelsGoAsTheirMedalTableSays) {
    for (const MedalTablePlay& play : kMedalTablePlays) {
        SCOPED_TRACE(std::string(kSampleTutorialLevels[play.index].key) +
                     (*play.addedToShip ? " with its added pieces" : "") +
                     (play.removedFromShip.empty() ? "" : " without some of its pieces"));
        SampleBattleOutcome outcome;
        playSampleBattle(play.index, play.addedToShip, outcome, play.removedFromShip);
        if (outcome.losingTeam < 0) continue;  // already failed inside
        EXPECT_EQ(outcome.losingTeam, play.won ? 1 : 0) << "after " << outcome.seconds << " s";
        if (play.won) {
            EXPECT_EQ(outcome.tier, play.tier) << outcome.material << " material and " << outcome.guns << " guns";
        }
    }
}

// 2-2's rows of the medal table hold at steps either side of the game's own:
// the gold play's race against the first frost was once won at 1/60 s and
// lost at 1/59 and 1/61, so a third gun dropped a few pixels off lost it too.
// Each step and row is a case of its own: each plays a whole battle, and a run
// spread over several cores spreads the cases too.
struct IceGunStepPlay {
    int stepsPerSecond;
    size_t row;  // in kMedalTablePlays
};
std::vector<IceGunStepPlay> iceGunStepPlays() {
    std::vector<IceGunStepPlay> out;
    for (int stepsPerSecond : {59, 60, 61})
        for (size_t row = 0; row < std::size(kMedalTablePlays); ++row)
            if (kMedalTablePlays[row].index == 3) out.push_back({stepsPerSecond, row});
    return out;
}
void PrintTo(const IceGunStepPlay& play, std::ostream* os) {
    *os << "a step of 1/" << play.stepsPerSecond << " s, medal table row " << play.row;
}

class IceGunsMedalTable : public ::testing::TestWithParam<IceGunStepPlay> {};

TEST_P(IceGunsMedalTable, HoldsAtStepsAroundTheGamesOwn) {
    const MedalTablePlay& play = kMedalTablePlays[GetParam().row];
    const float dt = 1.0f / float(GetParam().stepsPerSecond);
    SampleBattleOutcome outcome;
    playSampleBattle(play.index, play.addedToShip, outcome, play.removedFromShip, {}, dt);
    if (outcome.losingTeam < 0) return;  // already failed inside
    EXPECT_EQ(outcome.losingTeam, play.won ? 1 : 0) << "after " << outcome.seconds << " s";
    if (play.won) {
        EXPECT_EQ(outcome.tier, play.tier) << outcome.material << " material and " << outcome.guns << " guns";
    }
}

INSTANTIATE_TEST_SUITE_P(SampleTutorials, IceGunsMedalTable, ::testing::ValuesIn(iceGunStepPlays()),
                         [](const ::testing::TestParamInfo<IceGunStepPlay>& info) {
                             const MedalTablePlay& play = kMedalTablePlays[info.param.row];
                             return "StepOf1By" + std::to_string(info.param.stepsPerSecond) + "_Row" +
                                    std::to_string(info.param.row) + (*play.addedToShip ? "" : "_DefaultShip");
                         });

// 2-1's mines never go off near the player's ship, whatever it drives on:
// a mine that surfaced under its hull blew a wheel the player had put under
// the middle of it, and the whole ship with it, seconds into the battle.
struct BigFishMinePlay {
    const char* name;  // the case's name
    const char* addedToShip;
};
const BigFishMinePlay kBigFishMinePlays[] = {
    {"DefaultShip", ""},
    {"WheelUnderTheMiddleOfTheHull", kBigFishMiddleWheel},
};

// A case a battle, so that a sharded run spreads the two battles.
class BigFishsMines : public ::testing::TestWithParam<BigFishMinePlay> {};

TEST_P(BigFishsMines, NeverBlastNearThePlayersShip) {
    const BigFishMinePlay& play = GetParam();
    std::vector<int> lastState;
    ShapeBox lastPlayer = ShapeBox::empty();  // the standing ship of the frame before
    SampleBattleOutcome outcome;
    playSampleBattle(2, play.addedToShip, outcome, {}, [&](Env& env) {
        GameObject* ground = env.findGo("/activeLevel/ground");
        ASSERT_TRUE(ground);
        std::vector<GameObject*> mines;
        ground->collectDescendantsWithComponent(CoMine::typeKey(), mines);
        lastState.resize(mines.size(), CoMine::kRising);
        for (size_t i = 0; i < mines.size(); ++i) {
            const int state = mines[i]->co<CoMine>()->m_state;
            if (state == CoMine::kSunk && lastState[i] != CoMine::kSunk && lastPlayer.minX <= lastPlayer.maxX) {
                // Where it went off: the mine has sunk since.
                const Vec2 at = positionOf(mines[i]) - Vec2(0.0f, CoMine::kSinkDistance);
                const float dx = std::max({lastPlayer.minX - at.x(), 0.0f, at.x() - lastPlayer.maxX});
                const float dy = std::max({lastPlayer.minY - at.y(), 0.0f, at.y() - lastPlayer.maxY});
                if (std::hypot(dx, dy) <= CoMine::kBlastRadius)
                    ADD_FAILURE() << "a mine went off at (" << at.x() << ", " << at.y() << ") at " << env.m_time
                                  << " s of level time, the player's ship from x " << lastPlayer.minX << " to "
                                  << lastPlayer.maxX;
            }
            lastState[i] = state;
        }
        lastPlayer = standingShipBounds(env.findGo("/activeLevel/playerShip"));
    });
    EXPECT_FALSE(lastState.empty()) << "no mines watched";
    if (outcome.losingTeam < 0) return;  // already failed inside
    EXPECT_EQ(outcome.losingTeam, 1) << "after " << outcome.seconds << " s";
}

INSTANTIATE_TEST_SUITE_P(SampleTutorials, BigFishsMines, ::testing::ValuesIn(kBigFishMinePlays),
                         [](const ::testing::TestParamInfo<BigFishMinePlay>& info) { return info.param.name; });

}  // namespace
