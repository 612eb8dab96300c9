/*
 * Builds a playable builder level out of XML strings and drives its left bar with a scripted
 * pointer. The small string helpers compose the interface in templates(); BarLevel writes that,
 * the level info, the level and the saved ship to scratch folders, mounts the folders, and only
 * then creates the level, since the level names its templates by the mounted paths. It makes the
 * builder last and puts the recording digit wheels in place before the first frame. Tests then
 * press and release at screen points and look at the ship, the log, the digits or the saved file.
 */
#pragma once
// A build phase for the left bar's and the resource display's tests: the
// game's sample data (pieces, grab tool, tooltips) with a campaign of one
// level whose limits and thresholds the test gives, the player's ship saved
// in the save folder at the middle of the screen ("ui" and world points
// coincide there), a held director, the level logic, and a builder of the
// test's own whose bar has two small trays:
//
//   structure tray: "wood" (1 material, key "wood"), "stone" (5, "stone"),
//                   "steel" (1, "steel", locked: the level unlocks wood,
//                   stone and cannon), and one spare button;
//   gun tray:       "fixedGun" (1 material, 1 gun slot, layer fixed at 7, "cannon").
//
// Entry buttons are drag buttons: a press takes the piece at once. The bar's
// "resourceDisplay" carries the resource display, with digit wheels whose
// looks the test records.

#include "LogCapture.h"
#include "SampleData.h"
#include "builder/CoShipBuilder.h"
#include "builder/hud/CoBuilderLeftBar.h"
#include "builder/hud/CoBuilderResourceDisplay.h"
#include "builder/tools/GrabToolTestSupport.h"
#include "engine/Input.h"
#include "engine/PointerTestSupport.h"
#include "flow/campaign/GameFrame.h"
#include "flow/director/CoDirector.h"
#include "flow/director/DirectorState.h"
#include "object/CoPlacement.h"
#include "object/Env.h"
#include "object/GoTempl.h"
#include "physics/WoPhysical.h"
#include "render/AnimPlayParams.h"
#include "render/CoAnimator.h"
#include "ui/UiTestLevel.h"

#include <string>
#include <vector>

namespace bartest {

using grabtest::kShip;  // the same ship origin as the grab tests
// Where the pointer starts and rests: right of the build zone, which ends at x 1260, and far from
// the bar's buttons.
const Vec2 kAway(1500, 200);

// Records every request an animator is asked to play.
struct Plays {
    struct Play {
        std::string name;
        float speed;
        bool reverse, loop, clearQueue;
    };
    std::vector<Play> plays;
    // Copies the fields instead of keeping the pointer, so a record can be read long after the
    // call. A loop is recorded only if the request both set the option and turned it on.
    void playAnim(AnimPlayParams* p) {
        plays.push_back({p->m_name, p->m_speed, p->m_reverse, p->m_loop && p->m_loopSet, p->m_clearQueue});
    }
    // Plays has no base class and is handed to CoAnimator::setSource as it is, so the names and
    // signatures here must fit what an animator calls. This one reports that nothing is playing,
    // whatever was asked before.
    AnimPlayParams* currentAnim() const { return nullptr; }
    // Accepts any name, so no request is dropped for want of an animation.
    bool hasAnim(const std::string&) const { return true; }
    // The names in the order they were asked for, repeats included.
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const Play& p : plays) out.push_back(p.name);
        return out;
    }
};

// Written into the level info by BarLevel. By default the material thresholds are 4 for gold and 6
// for silver under a maximum of 10; for guns the silver threshold equals the maximum of 4. The
// ship's core already uses 1 material, so 9 are left when a test adds no pieces.
struct Limits {
    int maxMaterial = 10;
    int maxGuns = 4;
    int goldMaterial = 4;
    int silverMaterial = 6;
    int goldGun = 2;
    int silverGun = 4;
};

// Writes six decimals and no exponent: 62 becomes "62.000000".
inline std::string num(float v) { return std::to_string(v); }

// A piece made from a template, placed relative to its parent. The extra XML follows the placement
// as further components, which is how the ship's core gets its own material cost on top of the
// template's.
inline std::string at(const std::string& name, const std::string& templ, float x, float y,
                      const std::string& extra = "") {
    return "<go name=\"" + name + "\" templs=\"" + templ + "\"><placement><childOffset><translate>" + num(x) + ", " +
           num(y) + "</translate></childOffset></placement>" + extra + "</go>";
}

// Sits on render layer 1, above the build space that templates() puts on layer -1.
inline std::string button(const std::string& name, float x, float y, const std::string& extra = "") {
    return uitest::target(name, "ui", x, y, 20, 20, "<renderLayer><layer>1</layer></renderLayer>" + extra);
}

// Has no button of its own: templates() lists a button within a few units of each entry, such as
// "b0" at (62, 2) for "wood" at (60, 0). Move the two together.
inline std::string entry(const std::string& name, const std::string& piece, const std::string& key, float x, float y) {
    return "<go name=\"" + name + "\"><placement><spaceName>ui</spaceName><childOffset><translate>" + num(x) + ", " +
           num(y) + "</translate></childOffset></placement><builderTrayPiece><pieceTempl>" + piece +
           "</pieceTempl><unlockName>" + key + "</unlockName></builderTrayPiece></go>";
}

// Attached to its parent at the given offset, so the entries inside count from the tray: "wood" at
// (60, 0) in the tray at (0, 100) stands at (60, 100) on the screen.
inline std::string tray(const std::string& name, float x, float y, const std::string& children) {
    return "<go name=\"" + name +
           "\"><placement><spaceName>ui</spaceName></placement><transformAttach><targetGo>parent</targetGo>"
           "<offset><translate>" +
           num(x) + ", " + num(y) + "</translate></offset></transformAttach>" + children + "</go>";
}

// A bare placed object without a target, for parts that are only looked up by name or used as a
// position.
inline std::string marker(const std::string& name, float x, float y, const std::string& extra = "") {
    return "<go name=\"" + name + "\"><placement><spaceName>ui</spaceName><childOffset><translate>" + num(x) + ", " +
           num(y) + "</translate></childOffset></placement>" + extra + "</go>";
}

// The dial at (100, 900): its arm's min marker to the left, max to the right.
inline std::string display() {
    // These positions count from the dial's own, so the arm's ends lie at x 50 and x 150 on the
    // screen.
    std::string children = marker("dialArm", 0, 0) + marker("attachDialArmMin", -50, 0) +
                           marker("attachDialArmMax", 50, 0) + marker("dialBackground", 0, 0);
    // The x offsets are 30, 10, -10 and -30, so "number0" is the rightmost wheel. BarLevel finds
    // the wheels by these names.
    for (int i = 0; i < 4; ++i) children += marker("number" + std::to_string(i), 30 - 20 * i, 40, "<animator/>");
    // Gives "attachBulb00" to "attachBulb03" at x offsets -60, -20, 20 and 60, in a row above the
    // dial's middle.
    for (int i = 0; i < 4; ++i) {
        children += "<go name=\"attachBulb0" + std::to_string(i) +
                    "\"><placement><spaceName>ui</spaceName></placement><transformAttach><offset><translate>" +
                    num(-60 + 40 * i) + ", -60</translate></offset></transformAttach></go>";
    }
    // The bronze, silver and gold fills share one template, so a test cannot tell them apart by
    // it.
    return uitest::target("resourceDisplay", "ui", 100, 900, 80, 60,
                          "<builderResourceDisplay><templBulb>/bartest/bulb</templBulb>"
                          "<templBulbFx>/bartest/bulbFx</templBulbFx>"
                          "<templGunTierHint>/bartest/hint</templGunTierHint>"
                          "<templFillBronze>/bartest/fill</templFillBronze>"
                          "<templFillSilver>/bartest/fill</templFillSilver>"
                          "<templFillGold>/bartest/fill</templFillGold></builderResourceDisplay>" +
                              children);
}

// BarLevel mounts this at /objects/bartest, so "p1" here is "/bartest/p1" elsewhere. The top-level
// objects all have instance="false": loading makes none of them, and BarLevel instantiates the
// builder itself. "wood" and "steel" both give p1 and differ only in their unlock key, which is
// checked against the level's newPieces.
inline std::string templates() {
    const std::string drag = "<uiButton><dragButton>true</dragButton></uiButton>";
    return "<gos>"
           "<go name=\"p1\" templs=\"/ship/woodPlate\" instance=\"false\"><piece><costMaterial>1</costMaterial>"
           "</piece></go>"
           "<go name=\"p5\" templs=\"/ship/woodPlate\" instance=\"false\"><piece><costMaterial>5</costMaterial>"
           "</piece></go>"
           "<go name=\"fixedGun\" templs=\"/ship/woodPlate\" instance=\"false\"><piece><costMaterial>1</costMaterial>"
           "<costGun>1</costGun><fixedLayer>7</fixedLayer></piece></go>"
           "<go name=\"overlay\" instance=\"false\"><placement><spaceName>ui</spaceName></placement></go>"
           "<go name=\"lock\" instance=\"false\"><placement><spaceName>ui</spaceName></placement><renderLayer/></go>"
           "<go name=\"bulb\" instance=\"false\"><placement><spaceName>ui</spaceName></placement><transformAttach/>"
           "<swfSource><sprite>/ui/builder/hud/bulb</sprite></swfSource><animator/></go>"
           "<go name=\"bulbFx\" instance=\"false\"><placement><spaceName>ui</spaceName></placement></go>"
           "<go name=\"hint\" instance=\"false\"><placement><spaceName>ui</spaceName></placement><transformAttach/>"
           "<renderLayer/><swfSource><sprite>/ui/builder/hud/tierHint</sprite></swfSource><animator/></go>"
           "<go name=\"fill\" instance=\"false\"><placement><spaceName>ui</spaceName></placement><renderLayer/>"
           "<shapeSource/></go>"
           "<go name=\"builder\" instance=\"false\"><placement><spaceName>ui</spaceName></placement><shipBuilder/>"
           "<go name=\"hud\"><placement><spaceName>ui</spaceName></placement>"
           "<renderLayer><layer>100</layer></renderLayer><focusGroup><fake>true</fake></focusGroup><uiDispatch/>"
           "<go name=\"infoBox\"><placement><spaceName>ui</spaceName><childOffset><translate>1640, 130</translate>"
           "</childOffset></placement></go>" +
           uitest::target("buildSpace", "ui", 960, 540, 960, 540, "<renderLayer><layer>-1</layer></renderLayer>") +
           "<go name=\"bar\"><placement><spaceName>ui</spaceName></placement>"
           "<builderLeftBar><templPieceDisabled>/bartest/overlay</templPieceDisabled>"
           "<templPieceLocked>/bartest/lock</templPieceLocked></builderLeftBar>" +
           button("tabStructure", 40, 40, "<uiButton/>") + button("tabGun", 100, 40, "<uiButton/>") +
           button("buttonMenu", 40, 1040, "<uiButton/>") + button("buttonClear", 100, 1040, "<uiButton/>") + display() +
           tray("pieceTrayStructure", 0, 100,
                entry("wood", "/bartest/p1", "wood", 60, 0) + button("b0", 62, 2, drag) +
                    entry("stone", "/bartest/p5", "stone", 60, 100) + button("b1", 62, 98, drag) +
                    entry("steel", "/bartest/p1", "steel", 60, 200) + button("b2", 62, 200, drag) +
                    button("spare", 62, 300, drag)) +
           tray("pieceTrayGun", 700, 700,
                entry("fixedGun", "/bartest/fixedGun", "cannon", 60, 0) + button("g0", 62, 0, drag)) +
           "</go></go></go></gos>";
}

// One level per object, with one frame already run when the constructor returns. The wheels'
// animators hold the addresses of the digits array, so a BarLevel must stay where it was
// constructed.
class BarLevel : public grabtest::ScriptedFrames {
public:
    // `pieces`: the saved ship's pieces beside its wood core at the middle.
    explicit BarLevel(const std::string& pieces = "", const Limits& limits = Limits(), bool mirrored = false,
                      bool enemyBuild = false)
        : ScriptedFrames(kAway) {
        // Done here and in the destructor, so a button still held at the end of one test does not
        // reach the next.
        resetInput();
        const std::string ship =
            "<gos><go name=\"ship\" instance=\"false\"><placement/><ship/><resourceManager/>"
            "<teamOwned><teamId>0</teamId></teamOwned>" +
            // The core costs 1 whatever the sample wood costs: the budgets below count from it.
            at("core", "/ship/woodPlate", 0, 0, "<piece><costMaterial>1</costMaterial></piece>") + pieces +
            "</go></gos>";
        // The file is reached by a chain of names: this path is "/save/playerShips/bartest", which
        // the level argument below maps to "/playerShip", whose "ship" is the template the level's
        // ship uses. Changing one name means changing them all.
        m_data.scratch().write("save/objects/playerShips/bartest/objects.xml", ship);
        m_levels.write(
            "objects.xml",
            "<gos><go name=\"stub\"/><go name=\"1-1\"><levelInfo><displayName>Bar Test</displayName>"
            "<maxMaterial>" +
                std::to_string(limits.maxMaterial) + "</maxMaterial><maxGuns>" + std::to_string(limits.maxGuns) +
                "</maxGuns><newPieces>wood stone cannon</newPieces>"
                "<goldGun>" +
                std::to_string(limits.goldGun) + "</goldGun><goldMaterial>" + std::to_string(limits.goldMaterial) +
                "</goldMaterial><silverGun>" + std::to_string(limits.silverGun) + "</silverGun><silverMaterial>" +
                std::to_string(limits.silverMaterial) + "</silverMaterial></levelInfo></go></gos>");
        // Mounted, like the templates below, before createLevelEnv, which needs both.
        fs::mount("/objects/templs/levelInfos", new fs::MountImplFopen(m_levels.path()));
        m_scratch.write("objects.xml", templates());
        // The zone's corners are relative to (960, 540), so it spans x 660 to 1260 and y 340 to
        // 740, with the ship at its centre.
        m_scratch.write(
            "level/objects.xml",
            "<gos><go name=\"director\"><director/></go><go name=\"logic\"><levelLogic/></go>"
            "<go name=\"zone\"><placement><transform><translate>960, 540</translate></transform></placement>"
            "<shapeSource><shape><convexPoly><vertices><entry>-300, -200</entry><entry>300, -200</entry>"
            "<entry>300, 200</entry><entry>-300, 200</entry></vertices></convexPoly></shape></shapeSource>"
            "<buildZone/></go>"
            "<go name=\"ship\" templs=\"/playerShip/ship\"><placement><transform><translate>960, 540</translate>" +
                std::string(mirrored ? "<xmirror/>" : "") + "</transform></placement></go></gos>");
        fs::mount("/objects/bartest", new fs::MountImplFopen(m_scratch.path()));
        CoGame::LevelArgs args;
        args["/playerShip"] = "/save/playerShips/bartest";
        env = createLevelEnv("/bartest/level", args, {});
        // Keeps the pieces at the points that the tests press.
        WoPhysical::of(*env)->m_enabled = false;
        // Held, so that it plays no states: the builder is made here, as the
        // build states make it.
        GameObject* director = env->findGo("/activeLevel/director");
        director->setActive(false);
        // Set before the builder is made, so that parts reading it as they start already find it.
        director->co<CoDirector>()->m_enemyEditMode = enemyBuild;
        m_builder = env->findTempl("/bartest/builder")->instantiate(levelObjectDir(*env), nullptr, true, nullptr, true);
        builder = CoShipBuilder::find(env);
        // Raw pointers into the tree that m_builder owns; they are valid only as long as it is
        // held.
        bar = m_builder->findDescendant("bar")->co<CoBuilderLeftBar>();
        for (int i = 0; i < 4; ++i) {
            GameObject* number = m_builder->findDescendant("number" + std::to_string(i));
            // Replaced before the first frame, so what the wheels are asked to play in that frame
            // is recorded too.
            number->co<CoAnimator>()->setSource(&digits[i]);
        }
        frame(kAway);
    }
    ~BarLevel() {
        // Released by hand while the level still exists. As a member it would outlive this body,
        // and with it endCurrentLevel.
        m_builder.reset();
        endCurrentLevel();
        resetInput();
    }

    GameObject* ship() { return env->findGo("/activeLevel/ship"); }
    GameObject* part(const std::string& name) { return m_builder->findDescendant(name); }
    CoBuilderResourceDisplay* display() { return part("resourceDisplay")->co<CoBuilderResourceDisplay>(); }
    // The raw XML of the file the constructor wrote: it shows that text until something saves the
    // ship.
    std::string savedShip() { return m_data.scratch().read("save/objects/playerShips/bartest/objects.xml"); }
    // The ship's children made from the bar (named "name" and a number).
    std::vector<std::string> newPieces() {
        std::vector<std::string> out;
        for (const StrongPtr<GameObject>& c : ship()->children()) {
            GoTempl* t = c->templIfSet();
            // Dead pieces can still be among the children, and a child may have no template, so
            // both are skipped. The match is on the start of the template's name: "name3" counts,
            // "core" does not. A test's own pieces should therefore not begin with "name".
            if (!c->isDead() && t && t->m_name.rfind("name", 0) == 0) out.push_back(t->m_name);
        }
        return out;
    }

    void press(const Vec2& point) { down(point); }
    void release(const Vec2& point) {
        // Moves the pointer with the button still down, then lets go there. Without this frame a
        // drag would end where it was pressed.
        frame(point);
        up();
    }
    // On a drag button this takes the piece and drops it at the same point.
    void click(const Vec2& point) {
        press(point);
        release(point);
    }

    // Constructed before the constructor's body runs, so it also catches what is logged while the
    // level starts.
    LogCapture log;
    CoShipBuilder* builder = nullptr;
    CoBuilderLeftBar* bar = nullptr;
    // digits[i] records the wheel "number" + i, so index 0 is the rightmost.
    Plays digits[4];

private:
    // The scratch folders outlast the destructor's body, so the files are still there while the
    // level ends.
    SampleData m_data;
    ScratchFolder m_scratch;
    ScratchFolder m_levels;
    StrongPtr<GameObject> m_builder;
};

}  // namespace bartest
