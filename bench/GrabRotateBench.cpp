// Speed of turning pieces in the ship builder: a player ship of 40 sample
// plates (8 x 5, welded where they meet, inside a build zone) is turned as
// one welded group by the grab tool, the pointer going round the pivot. One
// iteration is what a frame of the turn costs: the rotation step (every piece
// and each of its placed descendants moved rigidly about the pivot, and the
// markers following) and the placement check after it (the overlaps of the
// 40 grabbed pieces, the build zone's bounds, the weld sites of the whole
// ship). The time is per frame, against the 16.7 ms of a frame at 60 per
// second. The physics world is off, as in the build phase.

#include "BenchData.h"
#include "builder/CoShipBuilder.h"
#include "builder/ShipWelds.h"
#include "builder/tools/CoBuilderToolGrab.h"
#include "engine/Display.h"
#include "engine/Input.h"
#include "flow/campaign/GameFrame.h"
#include "fs/FileSystem.h"
#include "fs/MountImplFopen.h"
#include "object/CoPlacement.h"
#include "object/Env.h"
#include "object/GameObject.h"
#include "physics/WoPhysical.h"
#include "platform/Pointer.h"
#include "swf/Swf.h"
#include "swf/SwfImport.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

namespace {

const int kColumns = 8;
const int kRows = 5;
const float kSide = 40.0f;

// The build zone around the ship.
const char* const kZoneXml =
    "<go name=\"zone\"><placement><transform><translate>960, 540</translate></transform></placement>"
    "<shapeSource><shape><convexPoly><vertices><entry>-500, -500</entry><entry>500, -500</entry>"
    "<entry>500, 500</entry><entry>-500, 500</entry></vertices></convexPoly></shape></shapeSource>"
    "<buildZone/></go>";

// The pointer at the game point (client pixels are game units here).
void pointAt(const Vec2& p) {
    platform::setPointerClientPosForTest(std::make_pair(int(std::lround(p.x())), int(std::lround(p.y()))));
    updateInput();
}

void BM_GrabRotateGroup40(benchmark::State& state) {
    const std::string& scratch = benchScratchFolder();
    mountSampleObjects();
    fs::mount("/assets/fonts", new fs::MountImplFopen("/usr/share/fonts/truetype/dejavu"));
    mountSampleSwfArt();
    writeBenchBuilderLevel(scratch + "/grabRotateBench", kZoneXml, "", kColumns, kRows, kSide);
    fs::mount("/objects/grabRotateBench", new fs::MountImplFopen(scratch + "/grabRotateBench"));
    resetSwfRegistriesForTests();
    importSwfAssets();
    Env* env = createLevelEnv("/grabRotateBench/level", {{"/playerShip", "/grabRotateBench/playerShip"}}, {});
    WoPhysical::of(*env)->m_enabled = false;
    g_viewportPos = Vec2(0, 0);
    g_viewportSize = Vec2(1920, 1080);
    g_windowSize = Vec2(1920, 1080);
    const Vec2 centre(960, 540);
    pointAt(centre);
    for (int i = 0; i < 3; ++i) env->think(1.0f / 60.0f);
    CoShipBuilder* builder = CoShipBuilder::find(env);
    GameObject* ship = env->findGo("/activeLevel/ship");
    CoBuilderToolGrab* tool = builder && builder->m_tool ? builder->m_tool->find<CoBuilderToolGrab>() : nullptr;
    GameObject* middle = ship ? ship->findChild("p" + std::to_string(2 * kColumns + kColumns / 2)) : nullptr;
    if (!tool || !middle) {
        state.SkipWithError("no grab tool, or no piece in the middle");
    } else {
        rebuildShipWelds(ship);
        builder->setSelected(middle);
        pointAt(positionOf(middle));
        tool->startRotate(true, false);
        const Vec2 pivot = tool->m_pivot;
        // Armed: the pointer has left the pivot.
        pointAt(pivot + Vec2(100, 0));
        tool->rotateStep();
        int frame = 0;
        for (auto _ : state) {
            const float angle = 0.05f * float(frame++ % 60);
            pointAt(pivot + Vec2(100 * std::cos(angle), 100 * std::sin(angle)));
            tool->rotateStep();
            tool->updateValidity();
            benchmark::DoNotOptimize(tool->m_invalid);
        }
        state.counters["grabbed"] = double(tool->m_grabbed.size());
        state.counters["frameBudgetMs"] = 1000.0 / 60.0;
        tool->dropBad();
    }
    endCurrentLevel();
    platform::setPointerClientPosForTest(std::nullopt);
    fs::resetForTests();
}
BENCHMARK(BM_GrabRotateGroup40)->Unit(benchmark::kMicrosecond);

}  // namespace
