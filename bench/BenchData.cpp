/*
 * Prepares the files, ships and levels the ship benchmarks run on, and times bare Box2D beside
 * them. The mount functions read from the source tree and send what is generated to one scratch
 * folder per process, so they have to run before templates are opened or a level is created. Ships
 * come in two forms on the same grid of cells: live objects put into a BenchBattle, or XML text
 * that BenchLevel writes to disk and loads back. BenchPhysicsFloor rebuilds a running b2World by
 * copying bodies, then joints, then contacts and sleep, and BenchLiveFloor makes such copies at
 * intervals and sums their times.
 */
#include "BenchData.h"

#include "app/Startup.h"
#include "core/Log.h"
#include "engine/Config.h"
#include "flow/campaign/CoLevelLogic.h"
#include "flow/campaign/GameFrame.h"
#include "flow/director/CoDirector.h"
#include "fs/FileSystem.h"
#include "fs/MountImplFopen.h"
#include "object/CoPlacement.h"
#include "object/EnvDir.h"
#include "object/GoTempl.h"
#include "physics/BitCollection.h"
#include "physics/CoBody.h"
#include "physics/CoDebrisManager.h"
#include "physics/CoWoPhysicalSettings.h"
#include "physics/WoPhysical.h"
#include "render/SpriteBuild.h"
#include "shape/CoShapeSource.h"
#include "shape/ShapeConvexPoly.h"
#include "ship/CoPiece.h"
#include "ship/CoWeld.h"
#include "ship/contracts/BattlePhase.h"
#include "swf/Swf.h"
#include "swf/SwfImport.h"
#include "weapons/CoGun.h"

#include <box2d/box2d.h>

#include <stdlib.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <stdexcept>

// The folder is made by the initializer of a function-local static, so every caller in the process
// shares one folder and the returned reference stays valid until exit.
const std::string& benchScratchFolder() {
    static const std::string folder = [] {
        std::string pattern = std::filesystem::temp_directory_path().string() + "/tarnwing-bench-XXXXXX";
        // mkdtemp creates the directory and writes its unique name over the X characters in place,
        // so from here on pattern is the real path. If it fails, the exception leaves the static
        // uninitialized and the next call tries again.
        if (!mkdtemp(&pattern[0])) throw std::runtime_error("mkdtemp failed");
        for (const char* sub : {"swfTempls", "swfCache", "sprites", "swfSprites", "spritePack", "save/objects"})
            std::filesystem::create_directories(std::filesystem::path(pattern) / sub);
        return pattern;
    }();
    // Registered once the name is made, so the removal runs before the name is
    // destroyed at exit (registered while it was being made, it ran after and
    // read a destroyed string, leaving the folder behind).
    static const bool removedAtExit = std::atexit([] {
                                          // The overload taking an error code is used because an
                                          // exception leaving an atexit handler would end the
                                          // process through std::terminate; a failed removal is
                                          // ignored.
                                          std::error_code ignored;
                                          std::filesystem::remove_all(folder, ignored);
                                      }) == 0;
    (void)removedAtExit;
    return folder;
}

void mountSampleObjects() {
    fs::mount("/objects", new fs::MountImplFopen(TARNWING_SOURCE_DIR "/data/objects"));
    fs::mount("/save", new fs::MountImplFopen(benchScratchFolder() + "/save"));
    // Gives the save folder's objects a second path under "/objects", so that what is saved in the
    // scratch folder can be found like any other template.
    fs::alias("/objects/save", "/save/objects");
}

// Only mounts folders; the templates appear under "/objects/swf" once importSwfAssets has run, so
// callers mount first and import after.
void mountSampleSwfArt() {
    fs::mount("/assets/swf", new fs::MountImplFopen(TARNWING_SOURCE_DIR "/data/assets/swf"));
    fs::mount("/objects/swf", new fs::MountImplFopen(benchScratchFolder() + "/swfTempls"));
    fs::mount("/swfCache", new fs::MountImplFopen(benchScratchFolder() + "/swfCache"));
}

namespace {

// Drops the log but for errors, which go to the standard error stream: a
// fatal one ends the run, and its reason must show.
class ErrorsToStderr : public LogImpl {
    void write(const char* channel, const char* text) override {
        // The channel names are compared whole, so a message on any other channel, warnings
        // included, is dropped.
        if (std::strcmp(channel, "error") == 0 || std::strcmp(channel, "engError") == 0)
            std::fprintf(stderr, "[%s] %s\n", channel, text);
    }
};

}  // namespace

// The sample data as the running game sees it: "/objects" and "/assets" from
// the repository, its sprites compiled from their sources and the "/swf/..."
// templates made from its SWF art (both into the scratch folder, as the game
// makes them at start-up), and the system fonts its labels use.
void mountSampleGameData() {
    // Without a sink, log lines (one per level built) are kept until one
    // exists, and would count as growth.
    setLogImpl(StrongPtr<LogImpl>(new ErrorsToStderr));
    // The mounts and the SWF registries belong to the process, so both are cleared before
    // mounting; otherwise what an earlier benchmark mounted or imported would still be there.
    fs::resetForTests();
    resetSwfRegistriesForTests();
    mountSampleObjects();
    fs::mount("/assets", new fs::MountImplFopen(TARNWING_SOURCE_DIR "/data/assets"));
    fs::mount("/assetsSrc", new fs::MountImplFopen(TARNWING_SOURCE_DIR "/data/assetsSrc"));
    // These two folders lie under "/assets" but are mounted from the scratch folder, so that
    // compiled sprites are not written into the repository's data.
    for (const char* compiled : {"sprites", "swfSprites"})
        fs::mount(std::string("/assets/") + compiled, new fs::MountImplFopen(benchScratchFolder() + "/" + compiled));
    fs::mount("/spritePack", new fs::MountImplFopen(benchScratchFolder() + "/spritePack"));
    // The static makes the sprites compile once per process. Later calls only mount the folders
    // again, which is enough because the scratch folder keeps the results until exit.
    static const bool spritesBuilt = buildSprites([](const std::string&) {});
    (void)spritesBuilt;
    mountFonts();
    fs::mount("/objects/swf", new fs::MountImplFopen(benchScratchFolder() + "/swfTempls"));
    fs::mount("/swfCache", new fs::MountImplFopen(benchScratchFolder() + "/swfCache"));
    // Comes last because it reads the SWF art through "/assets" and writes through the
    // "/objects/swf" and "/swfCache" mounts made above.
    importSwfAssets();
}

const char* benchShipPlateFor(int column, int row) {
    // The core is tested first because its row would otherwise give wood: with 15 columns the
    // middle is 15 / 2 = 7, so the core is at column 7, row 3.
    if (row == 3 && column == BenchBattle::kColumns / 2) return "/ship/core";
    if (row < 3) return "/ship/stonePlate";
    if (row < 6) return "/ship/woodPlate";
    return "/ship/steelPlate";
}

const char* benchGunShipPieceFor(int column, int row) {
    // On the top row, 9, the remainder is 1 at columns 1, 5, 9 and 13, which gives four gun mounts
    // per ship; every other cell falls through to the plates.
    if (row == BenchBattle::kRows - 1 && column % 4 == 1) return "/ship/gunMount";
    return benchShipPlateFor(column, row);
}

// The caller must have mounted "/objects" already, since the templates are opened here. The
// settings object is the first one started, so it is in place before any body is added.
BenchBattle::BenchBattle() {
    templates->open("/objects/");
    env = new Env(templates.get());
    others.push_back(object(Vec2(0, 0)));
    auto* settings = new CoWoPhysicalSettings;
    settings->m_physicalBits = ~0u;
    others.back()->setComponent(CoWoPhysicalSettings::typeName(), settings);
    others.back()->start();
}

// Runs before the members are released, so the objects are destroyed while the vectors still hold
// them and the environment and templates still exist.
BenchBattle::~BenchBattle() { env->destroyAllObjects(); }

// The object is returned unstarted so that the caller can add its components first and then call
// start, as the other methods here do.
StrongPtr<GameObject> BenchBattle::object(const Vec2& at) {
    StrongPtr<GameObject> o(new GameObject);
    o->m_envDir = env->m_rootDir.get();
    auto* placement = new CoPlacement;
    placement->setTransform(Mat3::translation(at));
    o->setComponent(CoPlacement::typeName(), placement);
    return o;
}

void BenchBattle::addLevelLogic() {
    others.push_back(object(Vec2(0, 0)));
    others.back()->setComponent(CoLevelLogic::typeName(), new CoLevelLogic);
    others.back()->setComponent(CoDebrisManager::typeName(), new CoDebrisManager);
    others.back()->start();
}

void BenchBattle::addBegunBattle() {
    others.push_back(object(Vec2(0, 0)));
    auto* director = new CoDirector;
    others.back()->setComponent(CoDirector::typeName(), director);
    others.back()->start();
    others.back()->setActive(false);
    // The flags are set by hand, after the start, because an inactive director does not go through
    // its opening states to set them itself.
    director->m_battleIntroStarted = true;
    director->m_battleStarted = true;
}

void BenchBattle::addGround(float halfWidth) {
    // The y axis points down: the centre at 20 with a half height of 20 makes the box reach from y
    // 0, its top, to y 40. Ships therefore stand at negative y.
    StrongPtr<GameObject> ground = object(Vec2(0, 20));
    StrongPtr<ShapeConvexPoly> box(new ShapeConvexPoly);
    box->setVertices({{-halfWidth, -20}, {halfWidth, -20}, {halfWidth, 20}, {-halfWidth, 20}});
    box->rebuild();
    auto* source = new CoShapeSource;
    source->setShape(StrongPtr<Shape>(box.get()));
    // A density of zero gives the shape no mass.
    source->setDensity(0);
    ground->setComponent(CoShapeSource::typeName(), source);
    auto* body = new CoBody;
    body->m_collideBelong = CollisionBits::bitOf("groundPhysical");
    body->m_collideWith = ~0u;
    ground->setComponent(CoBody::typeName(), body);
    ground->start();
    others.push_back(ground);
}

// Works in two passes, pieces first and welds second, because a weld needs both of its pieces
// placed and started. The ship's own object must exist before the call, as it becomes the parent
// of everything made here.
void BenchBattle::addShipPieces(GameObject* ship, float x, const char* (*templFor)(int column, int row)) {
    // Raw pointers, row by row, so that cell (c, r) has index r * kColumns + c, the numbering
    // forGridNeighbours uses. The pieces vector cannot serve for this, because it also holds the
    // pieces of ships added earlier.
    std::vector<GameObject*> grid;
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            StrongPtr<GameObject> piece = env->findTempl(templFor(c, r))->create(ship, false);
            // Placed between create and start, so the piece starts where it belongs. For x = -800,
            // column 0 lies at -800 + 40 * (0 - 7) = -1080 and column 14 at -520; row 0 has its
            // centre at y -20, so its lower edge rests on the ground at 0.
            piece->co<CoPlacement>()->setTransform(
                Mat3::translation(Vec2(x + kSide * (float(c) - kColumns / 2), -kSide * 0.5f - kSide * float(r))));
            piece->start();
            grid.push_back(piece.get());
            pieces.push_back(piece);
        }
    }
    auto weld = [this, ship](GameObject* a, GameObject* b) {
        StrongPtr<GameObject> w = env->findTempl("/ship/weld")->create(ship, false);
        // The weld sits halfway between the two centres, which for neighbouring cells is the
        // middle of their shared edge.
        w->co<CoPlacement>()->setTransform(Mat3::translation((positionOf(a) + positionOf(b)) * 0.5f));
        w->co<CoWeld>()->m_pieces = {a, b};
        w->start();
    };
    // A 15 x 10 grid gives 14 * 10 links along the rows and 15 * 9 between them, 275 welds per
    // ship.
    forGridNeighbours(kColumns, kRows, [&](size_t a, size_t b) { weld(grid[a], grid[b]); });
}

// The clock moves last, so the thinkers and the physics of one step both see the time at which the
// step began.
void BenchBattle::step() {
    env->think(kDt);
    env->stepWorlds(kDt);
    env->m_time += kDt;
}

// The row comes first: the piece at column 3, row 9 is "p9_3". The welds of benchShipXml refer to
// pieces by this name, so both must use this function.
std::string benchPieceName(int column, int row) { return "p" + std::to_string(row) + "_" + std::to_string(column); }

namespace {

std::string childOffsetXml(float x, float y) {
    return "<placement><childOffset><translate>" + std::to_string(x) + ", " + std::to_string(y) +
           "</translate></childOffset></placement>";
}

}  // namespace

// The components and children are pasted in as they are, so they have to be well-formed XML
// already. The ship stands at y 900, which is where the ground of benchGroundXml has its top.
std::string benchShipXml(const std::string& name, int team, float x, const char* (*templFor)(int column, int row),
                         const std::string& components, const std::string& children) {
    const int columns = BenchBattle::kColumns;
    const int rows = BenchBattle::kRows;
    std::string s = "<go name=\"" + name + "\"><placement><transform><translate>" + std::to_string(x) +
                    ", 900</translate></transform></placement><ship/><gunManager/>" + components +
                    "<teamOwned><teamId>" + std::to_string(team) + "</teamId></teamOwned>" + children;
    // The same layout as BenchBattle::addShipPieces but relative to the ship, so the two ways of
    // building give the same grid; the 40 and 20 here are kSide and half of it and must change
    // with it.
    auto at = [](int column, int row, float& px, float& py) {
        px = 40.0f * float(column - columns / 2);
        py = -20.0f - 40.0f * float(row);
    };
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            float px, py;
            at(c, r, px, py);
            s += "<go name=\"" + benchPieceName(c, r) + "\" templs=\"" + templFor(c, r) + "\">" +
                 childOffsetXml(px, py) + "</go>";
        }
    }
    // Numbers the welds across the whole ship, so that each gets a name of its own, "w0" to
    // "w274".
    int welds = 0;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            float px, py;
            at(c, r, px, py);
            // Each cell links only towards higher columns and rows, so no pair is welded twice.
            // Cell (0, 0) makes w0 with p0_1 at (-260, -20) and w1 with p1_0 at (-280, -40).
            const int ends[2][2] = {{c + 1, r}, {c, r + 1}};
            for (const auto& e : ends) {
                if (e[0] >= columns || e[1] >= rows) continue;
                float qx, qy;
                at(e[0], e[1], qx, qy);
                // The pieces are siblings of the weld under the ship, so their paths go up through
                // "parent." and then down by name.
                s += "<go name=\"w" + std::to_string(welds++) + "\" templs=\"/ship/weld\">" +
                     childOffsetXml((px + qx) / 2, (py + qy) / 2) + "<weld><pieces><entry>parent." +
                     benchPieceName(c, r) + "</entry><entry>parent." + benchPieceName(e[0], e[1]) +
                     "</entry></pieces></weld></go>";
            }
        }
    }
    return s + "</go>";
}

// The given objects come last, after the director, the physics settings and the level logic they
// are to run under. The settings take all collision bits and then remove the one for bullets.
std::string benchLevelXml(const std::string& gos) {
    return "<gos><go name=\"director\"><director/></go>"
           "<go name=\"physicsSettings\"><woPhysicalSettings><physicalBits><entry>*</entry>"
           "<remove>bulletPhysical</remove></physicalBits></woPhysicalSettings></go>"
           "<go name=\"logic\"><levelLogic/><debrisManager/></go>" +
           gos + "</gos>";
}

// Centred at x 1300 with a half width of 1800, it covers x from -500 to 3100; a ship placed beyond
// that has no ground under it.
std::string benchGroundXml() {
    return "<go name=\"ground\"><placement><transform><translate>1300, 920</translate></transform></placement>"
           "<shapeSource><shape><convexPoly><vertices><entry>-1800, -20</entry><entry>1800, -20</entry>"
           "<entry>1800, 20</entry><entry>-1800, 20</entry></vertices></convexPoly></shape>"
           "<density>0</density></shapeSource><body><friction>0.8</friction>"
           "<collideBelong><entry>groundPhysical</entry></collideBelong><collideWith><entry>shipPhysical</entry>"
           "<entry>debrisPhysical</entry><entry>bulletPhysical</entry></collideWith></body></go>";
}

// Building a level clears the mounts and SWF registries of the whole process, and so does
// destroying one, so only one BenchLevel can be in use at a time.
BenchLevel::BenchLevel(const std::string& name, const std::string& objectsXml, bool withFonts) {
    fs::resetForTests();
    const std::string& scratch = benchScratchFolder();
    const std::string levelDir = scratch + "/" + name + "/level";
    std::filesystem::create_directories(levelDir);
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before createLevelEnv reads it.
    std::ofstream(levelDir + "/objects.xml") << objectsXml;
    mountSampleObjects();
    // Mounted below "/objects", so that the level just written is found among the sample templates
    // under the path "/<name>/level" given to createLevelEnv.
    fs::mount("/objects/" + name, new fs::MountImplFopen(scratch + "/" + name));
    mountSampleSwfArt();
    if (withFonts) mountFonts();
    resetSwfRegistriesForTests();
    importSwfAssets();
    env = createLevelEnv("/" + name + "/level", {}, {});
}

BenchLevel::~BenchLevel() {
    // Taken down in the reverse of the setup: the objects go while the environment, the level and
    // the mounts still exist, and the mounts go last.
    env->destroyAllObjects();
    env.reset();
    endCurrentLevel();
    resetSwfRegistriesForTests();
    fs::resetForTests();
}

// Ten steps let the director start. If it has not reached the intro by then, it is put there, and
// up to 600 further steps, ten seconds of game time, are allowed for the battle to begin. A false
// result means it did not, and the caller's figures would not be of a battle.
bool BenchLevel::beginBattle() {
    for (int i = 0; i < 10; ++i) step();
    if (!isBattleIntroStarted(env.get())) directorSetState(env.get(), "battleIntro");
    for (int i = 0; i < 600 && !isBattleStarted(env.get()); ++i) step();
    return isBattleStarted(env.get());
}

void BenchLevel::step() {
    env->think(BenchBattle::kDt);
    env->stepWorlds(BenchBattle::kDt);
    env->m_time += BenchBattle::kDt;
}

// The plates are only placed, not welded, and there is no core unless the caller supplies one in
// the components.
void writeBenchBuilderLevel(const std::string& folder, const std::string& gos, const std::string& shipComponents,
                            int columns, int rows, float side) {
    std::filesystem::create_directories(folder + "/level");
    std::filesystem::create_directories(folder + "/playerShip");
    const char* kinds[] = {"/ship/woodPlate", "/ship/stonePlate", "/ship/steelPlate"};
    std::string xml = "<gos>" + gos +
                      "<go name=\"ship\"><placement><transform><translate>960, 540</translate></transform>"
                      "</placement><ship/><teamOwned><teamId>0</teamId></teamOwned>" +
                      shipComponents;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            // Dividing as a float keeps the half cell of an even count: 4 columns of side 40 lie
            // at -60, -20, 20 and 60, and 3 columns at -40, 0 and 40.
            const float x = (float(column) - float(columns - 1) / 2) * side;
            const float y = (float(row) - float(rows - 1) / 2) * side;
            xml += "<go name=\"p" + std::to_string(row * columns + column) + "\" templs=\"" + kinds[row % 3] +
                   "\"><placement><childOffset><translate>" + std::to_string(x) + ", " + std::to_string(y) +
                   "</translate></childOffset></placement></go>";
        }
    }
    xml += "</go><go name=\"shipBuilder\" templs=\"/templs/builder/shipBuilder\"/></gos>";
    std::ofstream(folder + "/level/objects.xml") << xml;
    std::ofstream(folder + "/playerShip/objects.xml")
        << "<gos><go name=\"ship\" instance=\"false\"><placement/><ship/></go></gos>";
}

// The subscriptions keep a reference to the caller's counter, so it must outlive the guns' firing.
// Guns made after this call are not counted.
int BenchLevel::countShots(int& shots) {
    for (const StrongPtr<GameObject>& gun : env->objectsWithComponent(CoGun::typeName()))
        gun->co<CoGun>()->m_fireEvent->subscribe(gun.get(), [&shots] { ++shots; });
    return int(env->objectsWithComponent(CoGun::typeName()).size());
}

int BenchLevel::piecesConnected() {
    int pieces = 0;
    for (const char* ship : {"/activeLevel/left", "/activeLevel/right"}) {
        // Both ships must exist under these names, as the result of findGo is used without a
        // check. Children without a CoPiece, such as welds, are passed over before co is called on
        // them.
        for (const StrongPtr<GameObject>& child : env->findGo(ship)->children())
            pieces += child->find<CoPiece>() && !child->isDead() && child->co<CoPiece>()->m_connected ? 1 : 0;
    }
    return pieces;
}

namespace {

// What every kind of joint copies alike: its anchors, its bodies in the copy
// and whether they collide.
template <class Def, class Joint>
b2Joint* createFloorJoint(b2World& to, Def& d, const Joint& joint, b2Body* a, b2Body* b) {
    // The anchors are taken in each body's own coordinates, so they hold for the copied bodies
    // without conversion. Both bodies must belong to the world the joint is created in.
    d.localAnchorA = joint.GetLocalAnchorA();
    d.localAnchorB = joint.GetLocalAnchorB();
    d.bodyA = a;
    d.bodyB = b;
    d.collideConnected = joint.GetCollideConnected();
    return to.CreateJoint(&d);
}

// Fills each definition from the joint's own values instead of calling Initialize, which would
// take the bodies' present angles as the rest pose and so lose the strain in a bent weld. Gives
// null for a kind of joint not listed, which the caller counts as skipped.
b2Joint* copyFloorJoint(b2World& to, const b2Joint& joint, b2Body* a, b2Body* b) {
    switch (joint.GetType()) {
    case e_weldJoint: {
        const auto& j = static_cast<const b2WeldJoint&>(joint);
        b2WeldJointDef d;
        d.referenceAngle = j.GetReferenceAngle();
        d.stiffness = j.GetStiffness();
        d.damping = j.GetDamping();
        return createFloorJoint(to, d, j, a, b);
    }
    case e_revoluteJoint: {
        const auto& j = static_cast<const b2RevoluteJoint&>(joint);
        b2RevoluteJointDef d;
        d.referenceAngle = j.GetReferenceAngle();
        d.enableLimit = j.IsLimitEnabled();
        d.lowerAngle = j.GetLowerLimit();
        d.upperAngle = j.GetUpperLimit();
        d.enableMotor = j.IsMotorEnabled();
        d.motorSpeed = j.GetMotorSpeed();
        d.maxMotorTorque = j.GetMaxMotorTorque();
        b2Joint* copy = createFloorJoint(to, d, j, a, b);
        // This setting is applied to the finished joint, after the definition's fields have been
        // used to create it.
        static_cast<b2RevoluteJoint*>(copy)->SetMotorNoBrake(j.IsMotorNoBrake());
        return copy;
    }
    case e_prismaticJoint: {
        const auto& j = static_cast<const b2PrismaticJoint&>(joint);
        b2PrismaticJointDef d;
        d.localAxisA = j.GetLocalAxisA();
        d.referenceAngle = j.GetReferenceAngle();
        d.enableLimit = j.IsLimitEnabled();
        d.lowerTranslation = j.GetLowerLimit();
        d.upperTranslation = j.GetUpperLimit();
        d.enableMotor = j.IsMotorEnabled();
        d.motorSpeed = j.GetMotorSpeed();
        d.maxMotorForce = j.GetMaxMotorForce();
        return createFloorJoint(to, d, j, a, b);
    }
    case e_distanceJoint: {
        const auto& j = static_cast<const b2DistanceJoint&>(joint);
        b2DistanceJointDef d;
        d.length = j.GetLength();
        d.minLength = j.GetMinLength();
        d.maxLength = j.GetMaxLength();
        d.stiffness = j.GetStiffness();
        d.damping = j.GetDamping();
        return createFloorJoint(to, d, j, a, b);
    }
    default: return nullptr;
    }
}

}  // namespace

namespace {

// Box2D lists bodies, fixtures and joints newest first and puts each new one
// at the front: walking a list from its end makes the copy's lists in the
// same order, so the islands and the solver see them in the same order too.
template <class T, class Next>
std::vector<T*> oldestFirst(T* first, Next next) {
    std::vector<T*> items;
    for (T* item = first; item; item = next(item)) items.push_back(item);
    return std::vector<T*>(items.rbegin(), items.rend());
}

// A contact by its two fixtures and their children, whichever is first.
using FloorContactKey = std::pair<std::pair<const b2Fixture*, int>, std::pair<const b2Fixture*, int>>;
// Ordering the two ends makes (a, b) and (b, a) the same key, since two worlds may list the
// fixtures of one contact in either order. Both fixtures must come from the same world for keys to
// be comparable.
FloorContactKey floorContactKey(const b2Fixture* a, int childA, const b2Fixture* b, int childB) {
    auto first = std::make_pair(a, childA);
    auto second = std::make_pair(b, childB);
    return first < second ? FloorContactKey(first, second) : FloorContactKey(second, first);
}

b2Body* copyFloorBody(b2World& to, const b2Body& body) {
    b2BodyDef bd;
    bd.type = body.GetType();
    bd.position = body.GetPosition();
    bd.angle = body.GetAngle();
    bd.linearVelocity = body.GetLinearVelocity();
    bd.angularVelocity = body.GetAngularVelocity();
    bd.linearDamping = body.GetLinearDamping();
    bd.angularDamping = body.GetAngularDamping();
    bd.allowSleep = body.IsSleepingAllowed();
    // Awake until its contacts are built; put back to sleep after.
    bd.awake = true;
    bd.fixedRotation = body.IsFixedRotation();
    bd.bullet = body.IsBullet();
    bd.enabled = body.IsEnabled();
    bd.gravityScale = body.GetGravityScale();
    b2Body* copy = to.CreateBody(&bd);
    copy->SetGravityEnabled(body.IsGravityEnabled());
    for (const b2Fixture* f : oldestFirst(body.GetFixtureList(), [](const b2Fixture* x) { return x->GetNext(); })) {
        b2FixtureDef fd;
        // CreateFixture clones the shape, so the copy does not depend on the original's shape
        // after this.
        fd.shape = f->GetShape();
        fd.friction = f->GetFriction();
        fd.restitution = f->GetRestitution();
        fd.restitutionThreshold = f->GetRestitutionThreshold();
        fd.density = f->GetDensity();
        fd.isSensor = f->IsSensor();
        fd.filter = f->GetFilterData();
        copy->CreateFixture(&fd);
    }
    // The game sets mass data of its own (unit mass, no rotation); the
    // type was set by the definition.
    if (body.GetType() == b2_dynamicBody) {
        // Has to follow the fixtures, because creating a fixture with a density makes Box2D
        // compute the mass again and would overwrite these values.
        b2MassData md;
        body.GetMassData(&md);
        copy->SetMassData(&md);
    }
    return copy;
}

}  // namespace

BenchPhysicsFloor::BenchPhysicsFloor(b2World& from) : world(new b2World(from.GetGravity())) {
    // The settings and filter bits are taken over before any body exists, so the first contacts
    // are already found under the original's rules.
    world->SetAllowSleeping(from.GetAllowSleeping());
    world->SetWarmStarting(from.GetWarmStarting());
    world->SetContinuousPhysics(from.GetContinuousPhysics());
    world->SetSubStepping(from.GetSubStepping());
    world->SetPhysicalBits(from.GetPhysicalBits());
    world->SetFilterGroupExcludeBits(from.GetFilterGroupExcludeBits());
    world->SetFilterGroupExcludeBits2(from.GetFilterGroupExcludeBits2());
    world->SetFilterGroupIncludeBits(from.GetFilterGroupIncludeBits());

    std::map<const b2Body*, b2Body*> copies;
    const std::vector<b2Body*> bodies = oldestFirst(from.GetBodyList(), [](b2Body* b) { return b->GetNext(); });
    std::map<const b2Fixture*, const b2Fixture*> fixtures;
    for (const b2Body* body : bodies) {
        copies[body] = copyFloorBody(*world, *body);
        const b2Fixture* f = body->GetFixtureList();
        // Both fixture lists have the same order, so walking them side by side pairs each original
        // with its copy. The pairs are needed below to compare contacts.
        for (const b2Fixture* c = copies[body]->GetFixtureList(); f && c; f = f->GetNext(), c = c->GetNext())
            fixtures[f] = c;
    }
    // Joints need every body copied first. They come before the step below so that pairs whose
    // joint forbids collision are already filtered when contacts are built.
    for (b2Joint* joint : oldestFirst(from.GetJointList(), [](b2Joint* j) { return j->GetNext(); })) {
        if (copyFloorJoint(*world, *joint, copies[joint->GetBodyA()], copies[joint->GetBodyB()]))
            ++joints;
        else
            ++jointsSkipped;
    }
    // Contacts are updated only where a body is awake: a step of no time with
    // every body awake builds them as the original has them (a sleeping ship
    // keeps touching the ground), then each body takes back its sleep and
    // the rest it has taken towards it.
    world->Step(0.0f, 1, 1);
    for (const b2Body* body : bodies) {
        b2Body* copy = copies[body];
        if (!body->IsAwake()) copy->SetAwake(false);
        // Must come after SetAwake, because putting a body to sleep resets its sleep time to zero.
        copy->SetSleepTime(body->GetSleepTime());
    }
    // Where neither body is awake, nothing has moved since the original last
    // updated the contact: what it touches, the copy must touch.
    std::set<FloorContactKey> touching;
    for (const b2Contact* c = world->GetContactList(); c; c = c->GetNext()) {
        if (c->IsTouching())
            touching.insert(
                floorContactKey(c->GetFixtureA(), c->GetChildIndexA(), c->GetFixtureB(), c->GetChildIndexB()));
    }
    for (const b2Contact* c = from.GetContactList(); c; c = c->GetNext()) {
        if (!c->IsTouching() || c->GetFixtureA()->GetBody()->IsAwake() || c->GetFixtureB()->GetBody()->IsAwake())
            continue;
        // The original's fixtures are translated into the copy's, since the set holds only the
        // copy's. The child indices carry over unchanged because the shapes are clones.
        const FloorContactKey key = floorContactKey(fixtures[c->GetFixtureA()], c->GetChildIndexA(),
                                                    fixtures[c->GetFixtureB()], c->GetChildIndexB());
        restingContactsLost += touching.count(key) ? 0 : 1;
    }
}

// The floor owns its world, and deleting it frees the bodies and joints; this is why the struct
// cannot be copied.
BenchPhysicsFloor::~BenchPhysicsFloor() { delete world; }

// Each call goes on from where the last one left the world, so an earlier call can serve as a
// warm-up. The iteration count is read before the clock starts and serves for both velocity and
// position; without a config the default is used.
double BenchPhysicsFloor::timeSteps(int steps) {
    const int iterations =
        g_config ? checkedPhysicsSteps(g_config->getInt("physicsSteps", kDefaultPhysicsSteps)) : kDefaultPhysicsSteps;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < steps; ++i) world->Step(BenchBattle::kDt, iterations, iterations);
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    return steps > 0 ? took.count() / steps : 0.0;
}

// A window of zero or less becomes 1, so that the window count always advances and the mean never
// divides by zero.
BenchLiveFloor::BenchLiveFloor(b2World& live, int window) : m_live(live), m_window(window > 0 ? window : 1) {}

void BenchLiveFloor::beforeSteps(int steps) {
    m_stepsSeen += steps;
    // A window opens once the steps announced pass its start. With single steps and a window of
    // 10, copies are made at steps 1, 11, 21 and so on; with 5 per frame, at every second frame.
    // One call opens at most one window, so a frame should not have more steps than a window.
    if (m_stepsSeen <= m_nextWindowAt) return;
    m_nextWindowAt += m_window;
    BenchPhysicsFloor copy(m_live);
    m_restingContactsLost += copy.restingContactsLost;
    copy.timeSteps(1);
    // timeSteps gives a mean, so it is multiplied back into a total: 2 ms over 10 steps adds 20
    // ms. msPerStep later divides by all the steps timed.
    m_totalMs += copy.timeSteps(m_window) * m_window;
    ++m_windows;
}

void BenchLiveFloor::afterStep() {
    // The profile holds only the latest step, so this has to be called once after each one: a
    // missed call loses a step's time and a second call adds the same time again.
    m_liveMs += double(m_live.GetProfile().step);
    ++m_liveSteps;
}

double BenchLiveFloor::liveMsPerStep() const { return m_liveSteps > 0 ? m_liveMs / m_liveSteps : 0.0; }

double BenchLiveFloor::msPerStep() const { return m_windows > 0 ? m_totalMs / (double(m_windows) * m_window) : 0.0; }
