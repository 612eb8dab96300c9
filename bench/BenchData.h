#pragma once
// The sample data for benchmarks that load levels: "/objects" from the
// repository, and a scratch folder for all that the game writes as it runs
// (generated templates, caches, the player's progress), so a benchmark never
// writes into the source tree. And the level that the ship battle benchmarks
// build their ships in, so that their figures stay comparable.

#include "core/Matrix.h"
#include "object/Env.h"
#include "object/GameObject.h"
#include "object/TemplDir.h"

#include <chrono>
#include <string>
#include <vector>

/// A folder of its own under the system's temporary folder, made on first use
/// with the sub-folders the game writes to, and removed at exit.
const std::string& benchScratchFolder();

/// Mounts "/objects" from the repository's data, with "/save" in the scratch
/// folder and "/objects/save" reaching it, as start-up maps the save folder.
void mountSampleObjects();

/// The sample SWF art: "/assets/swf" from the repository, with the
/// "/objects/swf" templates made from it and its "/swfCache" in the scratch
/// folder (once `importSwfAssets` has run).
void mountSampleSwfArt();

/// The sample data as the running game sees it: "/objects" and "/assets" from
/// the repository, its sprites compiled and its "/swf/..." templates made
/// into the scratch folder (as start-up makes them), and the system fonts.
/// The log keeps only errors, written to the standard error stream.
void mountSampleGameData();

/// The piece at (column, row) of the benchmarks' ships of 15 x 10 sample
/// pieces, row 0 at the bottom: stone in the three lowest rows, wood in the
/// next three, steel above, and the core in the middle of the fourth row.
const char* benchShipPlateFor(int column, int row);
/// The same with a gun mount on every fourth column of the top row, from
/// the second on.
const char* benchGunShipPieceFor(int column, int row);

/// Calls `link(a, b)` with the indices of each cell of a grid and of its
/// right and its lower neighbour (the cells held row by row), in the order
/// the benchmarks weld their grids.
template <class Link>
void forGridNeighbours(int columns, int rows, Link link) {
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const size_t at = size_t(r * columns + c);
            if (c + 1 < columns) link(at, at + 1);
            if (r + 1 < rows) link(at, size_t((r + 1) * columns + c));
        }
    }
}

/// The level the ship battle benchmarks build their ships in: an environment
/// over the sample templates ("/objects/", mounted by the caller) whose
/// physics settings make every collision bit physical. It holds what it
/// makes and destroys all its objects when it goes. Pixels, seconds.
struct BenchBattle {
    /// A ship of the battles: 15 x 10 pieces of 40 x 40, row 0 at the bottom.
    static constexpr int kColumns = 15;
    static constexpr int kRows = 10;
    static constexpr float kSide = 40.0f;
    /// One step: a frame at 60 per second.
    static constexpr float kDt = 1.0f / 60.0f;

    StrongPtr<TemplDir> templates{new TemplDir};
    StrongPtr<Env> env;
    std::vector<StrongPtr<GameObject>> others;  ///< what the battle made besides the pieces, held
    std::vector<StrongPtr<GameObject>> pieces;  ///< every ship's pieces, in the order made

    /// The environment and its physics settings, started.
    BenchBattle();
    ~BenchBattle();

    /// An unstarted object in the environment's root directory with only a
    /// placement at `at`; not held.
    StrongPtr<GameObject> object(const Vec2& at);
    /// The level logic and the debris manager, as a level has them; started.
    void addLevelLogic();
    /// The battle under way from the start: a started director whose battle
    /// has begun, itself held inactive so that it never thinks.
    void addBegunBattle();
    /// Static ground 40 high from -halfWidth to +halfWidth, its top at y 0;
    /// started.
    void addGround(float halfWidth);
    /// The pieces of a ship standing on the ground with its middle column at
    /// x, each made from `templFor(column, row)` under `ship` and started,
    /// then each welded (the sample weld) to its right and lower neighbour in
    /// the grid.
    void addShipPieces(GameObject* ship, float x, const char* (*templFor)(int column, int row));
    /// One step: the thinkers, the worlds, the clock.
    void step();
};

/// The name of the piece at (column, row) in a ship of `benchShipXml`.
std::string benchPieceName(int column, int row);

/// A ship of the battles (`BenchBattle`'s grid) as level XML: "<go name=...>"
/// at (x, 900) with a ship, a gun manager, then `components`, its team, then
/// `children`; its pieces made from `templFor(column, row)` and, after every
/// piece (a weld joins pieces that have started), the sample welds joining
/// each to its right and upper neighbour.
std::string benchShipXml(const std::string& name, int team, float x, const char* (*templFor)(int column, int row),
                         const std::string& components = "", const std::string& children = "");

/// The objects of a level made like the campaign's: a director, physics
/// settings whose bullets pass through what they find, the level logic and
/// debris manager, then `gos`.
std::string benchLevelXml(const std::string& gos);
/// Ground for `benchShipXml`'s ships: 3600 wide around x 1300, its top at y 900.
std::string benchGroundXml();

/// A level made like the campaign's, written as "<name>/level" into the
/// scratch folder and loaded over the sample data and its SWF art (and the
/// system fonts with `withFonts`), as start-up loads them. When it goes it
/// destroys its objects, ends the level and unmounts all.
struct BenchLevel {
    StrongPtr<Env> env;

    BenchLevel(const std::string& name, const std::string& objectsXml, bool withFonts = false);
    ~BenchLevel();

    /// Steps through the director's opening states, a build phase ended as
    /// Go would end it; whether the battle has begun.
    bool beginBattle();
    /// Counts into `shots` every shot of the level's guns from now on;
    /// gives how many guns there are.
    int countShots(int& shots);
    /// The pieces of the ships "left" and "right" alive and connected.
    int piecesConnected();
    /// One step: the thinkers, the worlds, the clock.
    void step();
};

/// A ship builder level written into `folder`: "level/objects.xml" holds
/// `gos` (a build zone, say), then the player's ship "ship" at (960, 540) of
/// team 0 with `shipComponents` and `columns` x `rows` sample plates of
/// `side` centred on it in rows of wood, stone and steel, named "p<index>"
/// row by row, then the ship builder; "playerShip/objects.xml" the ship
/// template the builder saves to.
void writeBenchBuilderLevel(const std::string& folder, const std::string& gos, const std::string& shipComponents,
                            int columns, int rows, float side);

class b2World;

/// The physics floor of a battle: the bodies, fixtures and joints of a world
/// copied into a bare Box2D world with the same settings but none of the
/// game's hooks, so that stepping it alone costs only what the engine costs.
/// The copy keeps the original's order of bodies, fixtures and joints, its
/// velocities, mass data, motor settings, which bodies sleep and how long
/// each has rested, and its contacts (those of sleeping bodies too); the
/// warm-starting impulses of contacts and joints are not copied (they build
/// up again in the first step).
struct BenchPhysicsFloor {
    explicit BenchPhysicsFloor(b2World& from);
    ~BenchPhysicsFloor();
    BenchPhysicsFloor(const BenchPhysicsFloor&) = delete;
    BenchPhysicsFloor& operator=(const BenchPhysicsFloor&) = delete;

    /// Steps the bare world `steps` times as the game steps its own (a
    /// frame's step, the game's solver iterations); the wall time per step
    /// in milliseconds.
    double timeSteps(int steps);

    b2World* world;
    int joints = 0;         ///< joints copied
    int jointsSkipped = 0;  ///< joints of kinds the game never makes, left out
    /// Touching contacts of the original between bodies that are not awake
    /// (so unchanged since it last updated them) that the copy does not touch;
    /// 0 when the copy is faithful.
    int restingContactsLost = 0;
};

/// The physics floor of a battle as it goes: at the start of every window of
/// `window` steps the live world is copied (`BenchPhysicsFloor`) and the copy
/// stepped that many steps alone, so the floor sees the bodies the battle
/// woke and the shots in flight, not only the world as the battle began. The
/// copy first takes one untimed step, so that its contacts and joints are
/// warm-started as the live world's are. The window is short because nothing
/// wakes the copy: in a battle the game wakes ships all the time (hits,
/// recoil, turning guns), and a copy left alone for 60 steps slept its ships
/// through half of what the live world kept awake; within 10 steps the copy's
/// awake bodies, contacts and joints match the live world's.
class BenchLiveFloor {
public:
    explicit BenchLiveFloor(b2World& live, int window = 10);

    /// Call before each frame of `steps` steps of the battle, outside its
    /// timing: when a window starts in it, copies the live world and times the
    /// copy through the window.
    void beforeSteps(int steps);
    /// The mean wall time of the copies' steps in milliseconds.
    double msPerStep() const;
    /// Call after each step of the battle: adds the time the live world's
    /// own `b2World::Step` took (Box2D's profile of it, the game's step
    /// listeners inside it included).
    void afterStep();
    /// The mean of those times in milliseconds: what the copies should come
    /// near when they are faithful.
    double liveMsPerStep() const;
    /// The windows timed so far.
    int windows() const { return m_windows; }
    /// `BenchPhysicsFloor::restingContactsLost` summed over the copies.
    int restingContactsLost() const { return m_restingContactsLost; }

private:
    b2World& m_live;
    int m_window;
    int m_stepsSeen = 0;
    int m_nextWindowAt = 0;
    int m_windows = 0;
    double m_totalMs = 0;
    int m_restingContactsLost = 0;
    int m_liveSteps = 0;
    double m_liveMs = 0;
};

/// Wall time summed over the parts of a run that are timed, in milliseconds.
class BenchStopwatch {
public:
    void start() { m_since = std::chrono::steady_clock::now(); }
    void stop() {
        m_totalMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - m_since).count();
    }
    double totalMs() const { return m_totalMs; }

private:
    std::chrono::steady_clock::time_point m_since;
    double m_totalMs = 0;
};
