// Speed of the placement check while a piece is dragged in the ship builder:
// a player ship of 150 sample plates (15 x 10, welded where they meet, inside
// a build zone) has its corner plate taken by the grab tool and carried
// along its row, into its neighbour and out past where it touches, and back.
// One iteration is what a frame of the drag costs: the piece moved and the
// check the tool makes after it (the overlaps of the grabbed piece, the build
// zone's bounds, the weld sites the piece would make, their previews). The
// time is per frame, against the 16.7 ms of a frame at 60 per second. The
// physics world is off, as in the build phase.

#include "BenchData.h"
#include "builder/CoShipBuilder.h"
#include "builder/ShipWelds.h"
#include "builder/tools/CoBuilderToolGrab.h"
#include "engine/Display.h"
#include "flow/campaign/GameFrame.h"
#include "fs/FileSystem.h"
#include "fs/MountImplFopen.h"
#include "object/CoPlacement.h"
#include "object/Env.h"
#include "object/GameObject.h"
#include "physics/WoPhysical.h"
#include "swf/Swf.h"
#include "swf/SwfImport.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

namespace {

const int kDragColumns = 15;
const int kDragRows = 10;
const float kDragSide = 40.0f;

const char* const kDragZoneXml =
    "<go name=\"zone\"><placement><transform><translate>960, 540</translate></transform></placement>"
    "<shapeSource><shape><convexPoly><vertices><entry>-700, -500</entry><entry>700, -500</entry>"
    "<entry>700, 500</entry><entry>-700, 500</entry></vertices></convexPoly></shape></shapeSource>"
    "<buildZone/></go>";

// Moves the object and every placed descendant by `shift`, as the tool
// carries what it holds.
void shiftSubtree(GameObject* object, const Vec2& shift) {
    if (auto* placement = object->find<CoPlacement>())
        placement->setTransform(Mat3::translation(shift) * placement->getStoredTransform());
    for (const StrongPtr<GameObject>& child : object->children()) shiftSubtree(child.get(), shift);
}

void BM_GrabDragCheck150(benchmark::State& state) {
    const std::string& scratch = benchScratchFolder();
    mountSampleObjects();
    fs::mount("/assets/fonts", new fs::MountImplFopen("/usr/share/fonts/truetype/dejavu"));
    mountSampleSwfArt();
    writeBenchBuilderLevel(scratch + "/grabDragBench", kDragZoneXml, "", kDragColumns, kDragRows, kDragSide);
    fs::mount("/objects/grabDragBench", new fs::MountImplFopen(scratch + "/grabDragBench"));
    resetSwfRegistriesForTests();
    importSwfAssets();
    Env* env = createLevelEnv("/grabDragBench/level", {{"/playerShip", "/grabDragBench/playerShip"}}, {});
    WoPhysical::of(*env)->m_enabled = false;
    g_viewportPos = Vec2(0, 0);
    g_viewportSize = Vec2(1920, 1080);
    g_windowSize = Vec2(1920, 1080);
    for (int i = 0; i < 3; ++i) env->think(1.0f / 60.0f);
    CoShipBuilder* builder = CoShipBuilder::find(env);
    GameObject* ship = env->findGo("/activeLevel/ship");
    CoBuilderToolGrab* tool = builder && builder->m_tool ? builder->m_tool->find<CoBuilderToolGrab>() : nullptr;
    GameObject* corner = ship ? ship->findChild("p" + std::to_string(kDragColumns - 1)) : nullptr;
    if (!tool || !corner) {
        state.SkipWithError("no grab tool, or no corner piece");
    } else {
        rebuildShipWelds(ship);
        builder->setSelected(corner);
        tool->grabNew(false, false);
        // Half a side into the neighbour (overlapping), then half a side out
        // (loose), then back: a frame's step of 2 pixels.
        const float reach = kDragSide / 2;
        float offset = 0, step = 2;
        int invalidFrames = 0, previews = 0, frames = 0;
        for (auto _ : state) {
            if (std::fabs(offset + step) > reach) step = -step;
            offset += step;
            shiftSubtree(corner, Vec2(step, 0));
            tool->updateValidity();
            invalidFrames += tool->m_invalid ? 1 : 0;
            previews += int(tool->m_previews.size());
            ++frames;
        }
        state.counters["invalidShare"] = frames ? double(invalidFrames) / frames : 0;
        state.counters["previewsPerFrame"] = frames ? double(previews) / frames : 0;
        state.counters["frameBudgetMs"] = 1000.0 / 60.0;
        tool->dropBad();
    }
    endCurrentLevel();
    fs::resetForTests();
}
BENCHMARK(BM_GrabDragCheck150)->Unit(benchmark::kMicrosecond);

}  // namespace
