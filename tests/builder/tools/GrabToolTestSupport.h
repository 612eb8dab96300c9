#pragma once
// Scripted builds for the builder's tools: the game's builder on the sample
// pieces (with their rivetable and non-overlap areas), the player's ship
// saved in the save folder in the middle of the screen (where "ui" and world
// points coincide), a build zone around it, optionally an enemy ship to its
// right, and the pointer, buttons and keys scripted frame by frame.

#include "LogCapture.h"
#include "SampleData.h"
#include "SoundRecorder.h"
#include "app/Startup.h"
#include "builder/CoShipBuilder.h"
#include "builder/tools/CoBuilderToolGrab.h"
#include "engine/Input.h"
#include "engine/PointerTestSupport.h"
#include "flow/campaign/GameFrame.h"
#include "fs/FileWriter.h"
#include "object/CoPlacement.h"
#include "object/Env.h"
#include "object/GoTempl.h"
#include "physics/WoPhysical.h"
#include "ship/CoWeld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>
#include "TestClock.h"

namespace grabtest {

const int kLeftAlt = 308;    // "buildModMultiGrab"
const int kLeftCtrl = 306;   // "buildModDelete"
const int kEndKey = 279;     // "buildRotate"
const Vec2 kShip(960, 540);  // the ship's origin, on the screen as in the world
const Vec2 kEnemy(1200, 540);
const Vec2 kEmpty(1500, 200);

/// A piece of a ship file: its name, template and offset, and further
/// transform steps ("<xmirror/>", "<scale>2, 2</scale>").
inline std::string pieceAt(const std::string& name, const std::string& templ, float x, float y,
                           const std::string& steps = "") {
    return "<go name=\"" + name + "\" templs=\"" + templ + "\"><placement><childOffset><translate>" +
           std::to_string(x) + ", " + std::to_string(y) + "</translate>" + steps + "</childOffset></placement></go>";
}

/// The frame loop as a builder level's tests drive it: a scripted pointer,
/// the left button, and each frame's input, thinkers and world step.
class ScriptedFrames {
public:
    /// `rest`: where the pointer stands until a test moves it.
    explicit ScriptedFrames(const Vec2& rest) : m_last(rest) {}
    ScriptedFrames(const ScriptedFrames&) = delete;
    ScriptedFrames& operator=(const ScriptedFrames&) = delete;

    // One frame as the frame loop runs it: input, thinkers, the world's step.
    void frame(const Vec2& point) {
        m_last = point;
        m_pointer.moveTo(point);
        env->think(kDt);
        env->stepWorlds(kDt);
        env->m_time += kDt;
        // What the frame saved is on the disk when it ends.
        fs::drainWrites();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame(m_last);
    }
    void down(const Vec2& point) {
        frame(point);  // hovered first, as a player's pointer comes to rest
        mouseButtonDown(1);
        frame(point);
    }
    void up() {
        mouseButtonUp(1);
        frame(m_last);
    }
    const Vec2& pointer() const { return m_last; }

    Env* env = nullptr;

private:
    ScopedTestPointer m_pointer;
    Vec2 m_last;
};

class ToolLevel : public ScriptedFrames {
public:
    /// `pieces`: the saved ship's pieces, placed relative to the ship;
    /// `enemyPieces`: those of an enemy ship (team 1) at `kEnemy`, if any;
    /// `camera`: the level also has its camera (which moves the view away
    /// from the ship, so only tests that don't point at pieces ask for it).
    explicit ToolLevel(const std::string& pieces, const std::string& enemyPieces = "", bool camera = false)
        : ScriptedFrames(kEmpty) {
        resetInput();
        m_data.scratch().write("save/objects/playerShips/tooltest/objects.xml",
                               "<gos><go name=\"ship\" instance=\"false\"><placement/><ship/>"
                               "<teamOwned><teamId>0</teamId></teamOwned>" +
                                   pieces + "</go></gos>");
        const std::string enemy =
            enemyPieces.empty()
                ? std::string()
                : "<go name=\"enemy\"><placement><transform><translate>1200, 540</translate></transform></placement>"
                  "<ship/><teamOwned><teamId>1</teamId></teamOwned>" +
                      enemyPieces + "</go>";
        m_scratch.write(
            "level/objects.xml",
            "<gos><go name=\"zone\"><placement><transform><translate>960, 540</translate></transform></placement>"
            "<shapeSource><shape><convexPoly><vertices><entry>-300, -200</entry><entry>300, -200</entry>"
            "<entry>300, 200</entry><entry>-300, 200</entry></vertices></convexPoly></shape></shapeSource>"
            "<buildZone/></go>"
            "<go name=\"ship\" templs=\"/playerShip/ship\"><placement><transform><translate>960, 540</translate>"
            "</transform></placement></go>" +
                enemy + "<go name=\"shipBuilder\" templs=\"/templs/builder/shipBuilder\"/>" +
                (camera ? "<go name=\"camera\"><camera/></go>" : "") + "</gos>");
        fs::mount("/objects/tooltest", new fs::MountImplFopen(m_scratch.path()));
        mountFonts();
        CoGame::LevelArgs args;
        args["/playerShip"] = "/save/playerShips/tooltest";
        env = createLevelEnv("/tooltest/level", args, {});
        WoPhysical::of(*env)->m_enabled = false;
        builder = CoShipBuilder::find(env);
        frame(kEmpty);
    }
    ~ToolLevel() {
        if (env) endCurrentLevel();
        resetInput();
    }

    GameObject* ship() { return env->findGo("/activeLevel/ship"); }
    GameObject* piece(const std::string& name) { return ship()->findChild(name); }
    GameObject* enemyPiece(const std::string& name) { return env->findGo("/activeLevel/enemy")->findChild(name); }
    CoBuilderToolGrab* grabTool() { return builder->m_tool ? builder->m_tool->find<CoBuilderToolGrab>() : nullptr; }
    Vec2 offsetOf(const std::string& name) { return positionOf(piece(name)) - kShip; }
    std::string savedShip() { return m_data.scratch().read("save/objects/playerShips/tooltest/objects.xml"); }
    Mat3 transformOf(const std::string& name) { return piece(name)->co<CoPlacement>()->getStoredTransform(); }
    /// Ends the level as a level switch does; the destructor then has nothing to end.
    void end() {
        endCurrentLevel();
        env = nullptr;
    }

    void click(const Vec2& point) {
        down(point);
        up();
    }
    /// Presses a key with the pointer at rest over the point.
    void keyPress(int key, const Vec2& point) {
        frame(point);
        keyDown(key);
        frame(point);
    }
    void keyRelease(int key) {
        keyUp(key);
        frame(pointer());
    }

    SoundRecorder sounds;
    LogCapture log;
    CoShipBuilder* builder = nullptr;

private:
    SampleData m_data;
    ScratchFolder m_scratch;
};

struct WeldSeen {
    Vec2 at;  // relative to the ship
    std::vector<std::string> pieces;
};

inline std::vector<WeldSeen> weldsOf(ToolLevel& level) {
    std::vector<GameObject*> welds;
    level.ship()->collectDescendantsWithComponent(CoWeld::typeName(), welds);
    std::vector<WeldSeen> out;
    for (GameObject* w : welds) {
        WeldSeen seen{positionOf(w) - kShip, {}};
        for (const auto& p : w->co<CoWeld>()->m_pieces) seen.pieces.push_back(p->getTempl()->m_name);
        std::sort(seen.pieces.begin(), seen.pieces.end());
        out.push_back(seen);
    }
    return out;
}

inline void expectAt(const Vec2& actual, const Vec2& expected, float tolerance = 0.01f) {
    EXPECT_NEAR(actual.x(), expected.x(), tolerance);
    EXPECT_NEAR(actual.y(), expected.y(), tolerance);
}

}  // namespace grabtest
