#pragma once
// A level for the ship and battle tests: the templates of tests/data/ship
// (plates, guns, a core, welds, ground, shells, the vfx) plus the test's own
// "go" elements, read into one environment with its physics world. Frames run
// as the frame loop runs them: thinkers, one world step, the clock. The level
// records the log (passing it on to a capture made before it) and every sound
// asked for. Nothing seeds the game's generator: a test that draws from it
// keeps in step through `fxtest::syncedGenerator`.

#include "LogCapture.h"
#include "SoundRecorder.h"
#include "flow/director/CoDirector.h"
#include "fs/FileSystem.h"
#include "fs/FileWriter.h"
#include "fs/FsTestSupport.h"
#include "fs/MountImplFopen.h"
#include "object/CoPlacement.h"
#include "object/Env.h"
#include "object/EnvDir.h"
#include "object/GameObject.h"
#include "object/TemplDir.h"
#include "physics/WoPhysical.h"
#include "ship/CoHealth.h"
#include "ship/CoPiece.h"
#include "ship/CoShip.h"
#include "ship/CoWeld.h"
#include "swf/CoSwfRender.h"

#include <filesystem>
#include <string>
#include "TestClock.h"

namespace shiptest {

// A director for the levels whose ships need one.
const std::string kDirector = "<go name=\"director\"><director/></go>";

// A 40 x 40 piece from `templ` at the offset inside its ship.
inline std::string piece(const std::string& name, const std::string& templ, float x, float y,
                         const std::string& extra = "") {
    return "<go name=\"" + name + "\" templs=\"" + templ + "\"><placement><childOffset><translate>" +
           std::to_string(x) + ", " + std::to_string(y) + "</translate></childOffset></placement>" + extra + "</go>";
}

// A weld of the named sibling pieces at the offset inside its ship.
inline std::string weld(const std::string& name, float x, float y, std::initializer_list<const char*> pieces) {
    std::string entries;
    for (const char* p : pieces) entries += std::string("<entry>parent.") + p + "</entry>";
    return "<go name=\"" + name + "\" templs=\"/weldBase\"><placement><childOffset><translate>" + std::to_string(x) +
           ", " + std::to_string(y) + "</translate></childOffset></placement><weld><pieces>" + entries +
           "</pieces></weld></go>";
}

// A ship object at the position holding the elements.
inline std::string ship(const std::string& name, float x, float y, const std::string& body,
                        const std::string& shipProps = "") {
    return "<go name=\"" + name + "\"><placement><transform><translate>" + std::to_string(x) + ", " +
           std::to_string(y) + "</translate></transform></placement><ship>" + shipProps + "</ship>" + body + "</go>";
}

// The colour multiplier and the added colour last given to a test plate's
// SWF art.
inline Vec4 artColorScale(GameObject* plate) { return plate->co<CoSwfRender>()->m_colorScale; }
inline Vec4 artColorAdd(GameObject* plate) { return plate->co<CoSwfRender>()->m_colorAdd; }

struct ShipLevel {
    LogCapture log{"", true};
    SoundRecorder sounds;
    ScratchFolder scratch;
    StrongPtr<TemplDir> templates;
    StrongPtr<Env> env;

    // `gos`: the test's "go" elements; every one is made and started.
    // Without `vfx` the effect templates under "/templs/vfx" are missing.
    explicit ShipLevel(const std::string& gos, bool gravity = false, bool vfx = true) {
        fs::resetForTests();
        std::filesystem::copy(TARNWING_TEST_DATA "/ship", scratch.path(), std::filesystem::copy_options::recursive);
        if (!vfx) std::filesystem::remove_all(scratch.at("templs"));
        scratch.write("level.xml", "<gos>" + gos + "</gos>");
        fs::mount("/objects", new fs::MountImplFopen(scratch.path()));
        templates = new TemplDir;
        templates->open("/objects/");
        env = new Env(templates.get());
        env->findGo("/settings");
        if (!gravity) WoPhysical::of(*env)->setGravity(Vec2(0, 0));
        env->m_rootDir->populate();
    }
    ~ShipLevel() {
        env->destroyAllObjects();
        fs::resetForTests();
    }

    GameObject* go(const std::string& path) { return env->findGo(path); }
    CoPiece* pieceOf(const std::string& path) { return go(path)->co<CoPiece>(); }
    CoHealth* healthOf(const std::string& path) { return go(path)->co<CoHealth>(); }
    // Destroys the piece through its health, as a weapon would.
    void destroy(const std::string& path) { healthOf(path)->damage(1e6f, "crush"); }

    // The director of a "director" go, set inactive so that it never thinks:
    // the test moves the battle on by setting its flags.
    CoDirector* heldDirector() {
        GameObject* object = go("/director");
        object->setActive(false);
        return object->co<CoDirector>();
    }

    // Asks the director for the battle intro before its first think, as the
    // builder's Go button asks for it at the end of the build phase: these
    // levels have no builder, so their opening and build phase are left out.
    void skipToBattleIntro() { directorSetState(env.get(), "battleIntro"); }

    // What a frame saved is on the disk when it ends: the file writer lands
    // it and tells it, as the frame loop tells it at the next frame.
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            env->think(kDt);
            env->stepWorlds(kDt);
            env->m_time += kDt;
            fs::drainWrites();
        }
    }
};

}  // namespace shiptest
