// The game as a player meets it: the real executable on the sample data, a
// fresh data home, and nothing but X input. A new save goes from the start
// screen through the intro and level 1-1 (its build phase, the gun its tutorial
// asks for added to the ship, the battle won) back to the level select; the progress and the
// edited ship survive a restart, which opens level 1-2 with its unlocks.
//
// Every place clicked is read from the sample data and mapped through the
// letterboxed 16:9 game area of the window; keys are the default bindings
// (Return is "buildSelect", Escape "cutsceneSkip", back-quote the held
// fast-forward). The test reads what the game writes anyway: its log, the
// files of the data home, and the window's pixels.

#include "GameHarness.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace e2e;

const std::string kData = std::string(TARNWING_SOURCE_DIR) + "/data";
const char* const kLevel11Dir = "/objects/levels/spLevels/production/1_jungle/01_laserBoss";
const char* const kLevel11Path = "/levels/spLevels/production/1_jungle/01_laserBoss/level";
const char* const kLevel12Path = "/levels/spLevels/production/1_jungle/02_mirvMan/level";
// The level key of 1-1: the name of its production folder after the number.
const char* const kLevel11Key = "laserBoss";
const char* const kCutsceneLevel = "[tlog] level /levels/cutscenes/base";

struct Point {
    double x = 0, y = 0;
};

// --- The sample data ---------------------------------------------------------

std::vector<double> numbers(const char* text) {
    std::vector<double> out;
    std::string s = text ? text : "";
    std::replace(s.begin(), s.end(), ',', ' ');
    std::istringstream in(s);
    for (double v; in >> v;) out.push_back(v);
    return out;
}

const TiXmlElement* child(const TiXmlElement* e, const char* name) { return e ? e->FirstChildElement(name) : nullptr; }

// The go element of that name directly under e.
const TiXmlElement* goNamed(const TiXmlElement* e, const std::string& name) {
    for (const TiXmlElement* go = child(e, "go"); go; go = go->NextSiblingElement("go")) {
        const char* n = go->Attribute("name");
        if (n && name == n) return go;
    }
    return nullptr;
}

// The translation a go element gives itself: its placement's transform or child offset.
Point offsetOf(const TiXmlElement* go) {
    const TiXmlElement* placement = child(go, "placement");
    for (const char* kind : {"transform", "childOffset"}) {
        const TiXmlElement* t = child(child(placement, kind), "translate");
        const std::vector<double> v = numbers(t ? t->GetText() : nullptr);
        if (v.size() == 2) return {v[0], v[1]};
    }
    return {};
}

// An objects.xml of the sample data, by its path under data/.
class DataFile {
public:
    explicit DataFile(const std::string& path) : m_path(kData + path) { m_ok = m_doc.LoadFile(m_path.c_str()); }
    bool ok() const { return m_ok; }
    const std::string& path() const { return m_path; }
    /// The go element at that path of names from the root, or null.
    const TiXmlElement* find(const std::vector<std::string>& names) const {
        const TiXmlElement* e = m_doc.RootElement();
        for (const std::string& name : names) e = goNamed(e, name);
        return e;
    }
    /// The sum of the offsets along the path: where an interface object
    /// stands in the 1920 by 1080 game area when its root stands at the origin.
    bool position(const std::vector<std::string>& names, Point& out) const {
        const TiXmlElement* e = m_doc.RootElement();
        Point sum;
        for (const std::string& name : names) {
            e = goNamed(e, name);
            if (!e) return false;
            const Point p = offsetOf(e);
            sum.x += p.x;
            sum.y += p.y;
        }
        out = sum;
        return true;
    }

private:
    std::string m_path;
    TiXmlDocument m_doc;
    bool m_ok = false;
};

// One level's entry in the campaign's level list.
struct LevelInfo {
    std::string displayName;
    int maxGuns = 0;
    int newPieces = 0;
};

LevelInfo levelInfo(const std::string& name) {
    DataFile infos("/objects/templs/levelInfos/objects.xml");
    const TiXmlElement* info = child(infos.find({name}), "levelInfo");
    LevelInfo out;
    if (!info) return out;
    const TiXmlElement* display = child(info, "displayName");
    out.displayName = display && display->GetText() ? display->GetText() : "";
    const TiXmlElement* guns = child(info, "maxGuns");
    out.maxGuns = guns && guns->GetText() ? std::atoi(guns->GetText()) : 0;
    const TiXmlElement* pieces = child(info, "newPieces");
    std::istringstream in(pieces && pieces->GetText() ? pieces->GetText() : "");
    for (std::string key; in >> key;) ++out.newPieces;
    return out;
}

// A piece of a ship file: its name, template and offset from the ship.
struct ShipPart {
    std::string name, templs;
    Point at;
    std::vector<std::string> welded;  // for a weld: the paths of the pieces it joins
};

std::vector<ShipPart> shipParts(const TiXmlElement* ship) {
    std::vector<ShipPart> out;
    for (const TiXmlElement* go = child(ship, "go"); go; go = go->NextSiblingElement("go")) {
        ShipPart part;
        part.name = go->Attribute("name") ? go->Attribute("name") : "";
        part.templs = go->Attribute("templs") ? go->Attribute("templs") : "";
        part.at = offsetOf(go);
        const TiXmlElement* pieces = child(child(go, "weld"), "pieces");
        for (const TiXmlElement* e = child(pieces, "entry"); e; e = e->NextSiblingElement("entry"))
            part.welded.push_back(e->GetText() ? e->GetText() : "");
        out.push_back(part);
    }
    return out;
}

bool isPlate(const ShipPart& part) {
    return part.templs.rfind("/ship/", 0) == 0 && part.templs != "/ship/weld" && part.templs != "/ship/motor";
}

// --- The window --------------------------------------------------------------

class CampaignEndToEnd : public GameWindowTest {
protected:
    void SetUp() override {
        GameWindowTest::SetUp();
        char dir[] = "/tmp/tarnwing-campaign-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        m_shots = dir;
    }
    void TearDown() override {
        release();
        // Ended before its data home goes.
        m_game.reset();
        if (HasFailure()) {
            std::printf("screenshots kept in %s\n", m_shots.c_str());
        } else {
            std::system(("rm -rf '" + m_shots + "'").c_str());
        }
        GameWindowTest::TearDown();
    }

    // The last lines of the running game's log, for a failure's message.
    std::string tail() const {
        const std::string log = m_game ? m_game->log() : std::string();
        size_t at = log.size();
        for (int lines = 0; lines < 60 && at > 0; ++lines) at = log.rfind('\n', at - 1);
        return "\n--- the log's last lines ---\n" + log.substr(at == std::string::npos ? 0 : at);
    }

    // Where the text next appears in the log at or after `from`, waiting at
    // most that long; npos when it does not.
    size_t waitForLog(const std::string& text, size_t from, double seconds) {
        for (auto end = Clock::now() + std::chrono::duration<double>(seconds);;) {
            const size_t at = m_game->log().find(text, from);
            if (at != std::string::npos || Clock::now() >= end || !m_game->running()) return at;
            pause(50);
        }
    }
    static void pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
    static bool xdotool(const std::string& args) {
        // Bounded: a stuck display must fail the run, not hang it.
        return std::system(("timeout 10 xdotool " + args + " >/dev/null 2>&1").c_str()) == 0;
    }

    // The window point of a point of the 1920 by 1080 game area.
    Point toWindow(Point logical) {
        const std::pair<int, int> size = clientSize(m_window);
        const double scale = std::min(size.first / 1920.0, size.second / 1080.0);
        return {(size.first - 1920 * scale) / 2 + logical.x * scale,
                (size.second - 1080 * scale) / 2 + logical.y * scale};
    }
    // Puts the pointer over that point of the game area (the window on top:
    // keys go to the window under the pointer).
    bool pointAt(Point logical) {
        XRaiseWindow(m_display, m_window);
        XFlush(m_display);
        const Point p = toWindow(logical);
        return xdotool("mousemove --window " + std::to_string(m_window) + " " + std::to_string(int(std::lround(p.x))) +
                       " " + std::to_string(int(std::lround(p.y))));
    }
    bool press(const char* key) {
        if (!pointAt(m_keyPoint) || !xdotool(std::string("keydown ") + key)) return false;
        pause(150);
        return xdotool(std::string("keyup ") + key);
    }
    bool click(Point logical) {
        if (!pointAt(logical)) return false;
        pause(300);
        if (!xdotool("mousedown 1")) return false;
        m_buttonHeld = true;
        pause(150);
        m_buttonHeld = !xdotool("mouseup 1");
        return !m_buttonHeld;
    }
    // Lets go of what a failed step may hold down: the X server would keep it
    // down for whatever runs next on the display.
    void release() {
        if (m_keyHeld) xdotool(std::string("keyup ") + m_keyHeld);
        if (m_buttonHeld) xdotool("mouseup 1");
        m_keyHeld = nullptr;
        m_buttonHeld = false;
    }

    // Saves the window's picture as <n>-<name>.ppm among the screenshots and
    // waits until it shows more than the clear colour.
    bool screenshot(const std::string& name) {
        char file[32];
        std::snprintf(file, sizeof file, "%02d-", ++m_shotCount);
        const std::string path = m_shots + "/" + file + name + ".ppm";
        for (auto end = Clock::now() + std::chrono::seconds(10);;) {
            const int drawn = savePicture(path);
            // Drawn: more than a sliver of it is art (a level seen from afar is mostly sky).
            const std::pair<int, int> size = clientSize(m_window);
            m_lastClearShare = 1.0 - double(drawn) / std::max(1, size.first * size.second);
            if (drawn > size.first * size.second / 200) return true;
            if (Clock::now() >= end) return false;
            pause(200);
        }
    }
    // A screenshot of a level: its backdrop and ground leave at most a tenth
    // of the picture to the clear colour, wherever the camera looks.
    void levelScreenshot(const std::string& name) {
        EXPECT_TRUE(screenshot(name)) << tail();
        EXPECT_LE(m_lastClearShare, 0.1) << name << ": " << int(m_lastClearShare * 100)
                                         << "% of the picture is the clear colour";
    }
    // Writes the window's pixels and counts those that are not the clear colour.
    int savePicture(const std::string& path) {
        const std::pair<int, int> size = clientSize(m_window);
        XImage* image =
            XGetImage(m_display, m_window, 0, 0, unsigned(size.first), unsigned(size.second), AllPlanes, ZPixmap);
        if (!image) return 0;
        int drawn = 0;
        std::string pixels;
        pixels.reserve(size_t(size.first) * size_t(size.second) * 3);
        const unsigned long masks[3] = {image->red_mask, image->green_mask, image->blue_mask};
        int shifts[3] = {0, 0, 0};
        unsigned long maxima[3] = {1, 1, 1};
        for (int i = 0; i < 3; ++i) {
            unsigned long m = masks[i];
            for (; m && !(m & 1); m >>= 1) ++shifts[i];
            maxima[i] = m ? m : 1;
        }
        for (int y = 0; y < size.second; ++y) {
            for (int x = 0; x < size.first; ++x) {
                const unsigned long p = XGetPixel(image, x, y);
                int c[3];
                for (int i = 0; i < 3; ++i) c[i] = int(((p & masks[i]) >> shifts[i]) * 255 / maxima[i]);
                if (std::abs(c[0] - 77) > 3 || std::abs(c[1] - 77) > 3 || std::abs(c[2] - 77) > 3) ++drawn;
                pixels.append({char(c[0]), char(c[1]), char(c[2])});
            }
        }
        XDestroyImage(image);
        writeFile(path, "P6\n" + std::to_string(size.first) + " " + std::to_string(size.second) + "\n255\n" + pixels);
        return drawn;
    }

    // Starts the game in the data home and waits for its window and start screen.
    void startGame() {
        m_game.reset(new GameProcess(m_dataHome));
        ASSERT_TRUE(m_game->start());
        m_window = waitForWindow(*m_game, 20);
        ASSERT_NE(m_window, 0u) << "no game window" << tail();
        ASSERT_NE(waitForLog("[tlog] level /levels/startScreen", 0, 20), std::string::npos) << tail();
        ASSERT_TRUE(screenshot("startScreen")) << "the start screen shows nothing" << tail();
    }

    // The level select's line (the menu's state) after `from`.
    size_t waitForLevelSelect(const std::string& state, size_t from) {
        return waitForLog("[levelSelect] level select: " + state, from, 30);
    }

    // The dialogue that starts after `from`: its blocks as the "script" lines
    // list them, each shown in turn ("text will = ...") and advanced with a
    // press once it has typed itself out. The last press ends the scene;
    // when `endsIn` is given, the log line the scene's end leads to, a last
    // press that came while a slow frame rate still typed the text (and so
    // only hurried it) is followed by another.
    void advanceDialogue(size_t from, const std::string& screen, const char* endsIn = nullptr) {
        const size_t first = waitForLog("[director] text will = ", from, 30);
        ASSERT_NE(first, std::string::npos) << "no dialogue" << tail();
        std::vector<std::string> blocks;
        {
            const std::string log = m_game->log().substr(from, first - from);
            std::istringstream in(log);
            for (std::string line; std::getline(in, line);) {
                if (line.rfind("[script] ", 0) != 0 || line.rfind("[script] loading", 0) == 0) continue;
                // "[script] <speaker> <first line of the text>"
                const size_t space = line.find(' ', 9);
                if (space != std::string::npos) blocks.push_back(line.substr(space + 1));
            }
        }
        ASSERT_FALSE(blocks.empty()) << "the dialogue lists no blocks" << tail();
        size_t at = first;
        for (size_t i = 0; i < blocks.size(); ++i) {
            SCOPED_TRACE("dialogue block " + std::to_string(i + 1) + ": " + blocks[i]);
            EXPECT_EQ(m_game->log().compare(at + 23, blocks[i].size(), blocks[i]), 0)
                << "blocks out of order" << tail();
            if (i == 0) {
                EXPECT_TRUE(screenshot(screen)) << "the dialogue shows nothing" << tail();
            }
            // Some 80 letters a second: the longest block types out in a second.
            pause(3000);
            ASSERT_TRUE(press("Return"));
            if (i + 1 == blocks.size()) {
                for (int tries = 0; endsIn && tries < 3 && waitForLog(endsIn, at + 1, 5) == std::string::npos; ++tries)
                    ASSERT_TRUE(press("Return"));
                break;
            }
            size_t next = waitForLog("[director] text will = ", at + 1, 5);
            // A press while the text still types only hurries it on.
            if (next == std::string::npos) {
                ASSERT_TRUE(press("Return"));
                next = waitForLog("[director] text will = ", at + 1, 10);
            }
            ASSERT_NE(next, std::string::npos) << "the dialogue does not move on" << tail();
            at = next;
        }
    }

    // Presses Return over the world; in the build phase the grab tool takes
    // the press and names what it found there ("[btg] target").
    bool pressReachesBuilder() {
        const size_t before = m_game->log().size();
        return press("Return") && waitForLog("[btg] target ", before, 3) != std::string::npos;
    }

    std::unique_ptr<GameProcess> m_game;
    Window m_window = 0;
    std::string m_shots;
    int m_shotCount = 0;
    double m_lastClearShare = 1.0;  ///< of the last screenshot's pixels
    const char* m_keyHeld = nullptr;
    bool m_buttonHeld = false;
    // Where the pointer rests for key presses: high on the right of the game
    // area, over the world in the build phase (whose view opens close on the
    // ship, below it) and in the battle, away from every widget; the middle
    // is where the tutorials' boxes and their tails stand.
    Point m_keyPoint{1500, 300};
};

TEST_F(CampaignEndToEnd, ANewSavePlaysLevel11AndItsProgressSurvivesARestart) {
    // What the sample data says of the screens met.
    DataFile levelSelect("/objects/levels/levelSelectMenu/objects.xml");
    DataFile builder("/objects/templs/builder/objects.xml");
    DataFile builderHud("/objects/templs/ui/builderHud/objects.xml");
    DataFile victoryMenu("/objects/templs/pauseMenus/victory/objects.xml");
    DataFile level(std::string(kLevel11Dir) + "/level/objects.xml");
    DataFile seedShip(std::string(kLevel11Dir) + "/playerShip/objects.xml");
    for (const DataFile* file : {&levelSelect, &builder, &builderHud, &victoryMenu, &level, &seedShip})
        ASSERT_TRUE(file->ok()) << file->path();
    Point levelSelectGo, builderGo, tabGun, gunEntry, menuAt;
    ASSERT_TRUE(levelSelect.position({"menu", "buttons", "buttonGo"}, levelSelectGo));
    ASSERT_TRUE(builder.position({"shipBuilder", "hud", "go"}, builderGo));
    // The left bar stands at the builder's origin.
    ASSERT_TRUE(builderHud.position({"leftBar", "tabGun"}, tabGun));
    ASSERT_TRUE(builderHud.position({"leftBar", "pieceTrayGun", "gunMount"}, gunEntry));
    ASSERT_TRUE(victoryMenu.position({"menu"}, menuAt));
    const LevelInfo info11 = levelInfo("1-1"), info12 = levelInfo("1-2");
    ASSERT_FALSE(info11.displayName.empty());

    // The build zone, which the new plate must stay inside.
    const TiXmlElement* zone = level.find({"buildZone"});
    const TiXmlElement* vertices = child(child(child(child(zone, "shapeSource"), "shape"), "convexPoly"), "vertices");
    ASSERT_NE(vertices, nullptr) << level.path();
    double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
    for (const TiXmlElement* e = child(vertices, "entry"); e; e = e->NextSiblingElement("entry")) {
        const std::vector<double> v = numbers(e->GetText());
        ASSERT_EQ(v.size(), 2u);
        minX = std::min(minX, v[0]);
        maxX = std::max(maxX, v[0]);
        minY = std::min(minY, v[1]);
        maxY = std::max(maxY, v[1]);
    }
    const Point zoneAt = offsetOf(zone);

    // Where the new gun goes (a gun piece is a plate of its own): on the
    // ship's grid, 40 units beside a plate of the default ship (a plate's
    // builder areas are a cross of bars reaching 23 from its centre, 8 wide,
    // round a core 15 from it: side by side, plates weld from 38 to 46 apart,
    // and a plate 40 below welds too), where no other plate's core lies
    // within 31 on both axes, inside the build zone; of those places the
    // highest, so that the gun fires over its own hull.
    const Point shipAt = offsetOf(level.find({"playerShip"}));
    const std::vector<ShipPart> seedParts = shipParts(seedShip.find({"ship"}));
    std::string neighbour;
    Point target;
    for (const ShipPart& part : seedParts) {
        if (!isPlate(part)) continue;
        for (double dx : {-40.0, 40.0}) {
            const Point c{part.at.x + dx, part.at.y};
            bool clear = true;
            for (const ShipPart& other : seedParts) {
                if (&other == &part || !isPlate(other)) continue;
                const double ox = std::fabs(other.at.x - c.x), oy = std::fabs(other.at.y - c.y);
                clear = clear && (ox >= 31 || oy >= 31);
            }
            const double wx = shipAt.x + c.x, wy = shipAt.y + c.y;
            clear = clear && wx - 23 > zoneAt.x + minX && wx + 23 < zoneAt.x + maxX && wy - 23 > zoneAt.y + minY &&
                    wy + 23 < zoneAt.y + maxY;
            if (clear && (neighbour.empty() || c.y < target.y)) {
                neighbour = part.name;
                target = c;
            }
        }
    }
    ASSERT_FALSE(neighbour.empty()) << "the default ship has no plate with room beside it";

    // --- A new save ---
    ASSERT_NO_FATAL_FAILURE(startGame());
    EXPECT_EQ(clientSize(m_window), std::make_pair(1280, 720));
    ASSERT_TRUE(press("Return"));
    // A new player sees the intro, and skips it.
    const size_t intro = waitForLog(kCutsceneLevel, 0, 15);
    ASSERT_NE(intro, std::string::npos) << "no intro cutscene" << tail();
    ASSERT_NE(waitForLog("[cutscene] FADE_IN | SWAP_IMAGE complete", intro, 15), std::string::npos) << tail();
    EXPECT_TRUE(screenshot("intro")) << tail();
    ASSERT_TRUE(press("Escape"));
    // Only 1-1 may be chosen, and no star is won yet.
    size_t at = waitForLevelSelect("last unlocked 0, 0 stars", intro);
    ASSERT_NE(at, std::string::npos) << tail();
    EXPECT_TRUE(screenshot("levelSelect")) << tail();

    // Go: 1-1's cutscene, skipped.
    ASSERT_TRUE(click(levelSelectGo));
    const size_t cutscene = waitForLog(kCutsceneLevel, at, 15);
    ASSERT_NE(cutscene, std::string::npos) << "no cutscene for 1-1" << tail();
    ASSERT_NE(waitForLog("[cutscene] FADE_IN | SWAP_IMAGE complete", cutscene, 15), std::string::npos) << tail();
    EXPECT_TRUE(screenshot("cutscene11")) << tail();
    ASSERT_TRUE(press("Escape"));

    // The fly-over, cut short by a fresh press once it is under way.
    const size_t level11 = waitForLog(std::string("[tlog] level ") + kLevel11Path, cutscene, 20);
    ASSERT_NE(level11, std::string::npos) << tail();
    pause(700);
    levelScreenshot("flyOver11");
    ASSERT_TRUE(press("Return"));
    ASSERT_NO_FATAL_FAILURE(advanceDialogue(level11, "dialogue11"));

    // No unlock message takes the next press: the builder does.
    EXPECT_TRUE(pressReachesBuilder()) << "1-1 does not go from its dialogue straight to the build phase" << tail();
    // The build phase brings the view onto the player's ship and names the
    // view it settles on; the camera raises a view that would show below
    // world y 200 (its floor). World y grows downwards, as on the screen.
    const std::string viewLine = "[director] build view ";
    const size_t view = waitForLog(viewLine, level11, 5);
    ASSERT_NE(view, std::string::npos) << "the build phase names no view" << tail();
    Point viewCentre;
    double viewScale = 0;
    ASSERT_EQ(std::sscanf(m_game->log().c_str() + view + viewLine.size(), "%lf %lf scale %lf", &viewCentre.x,
                          &viewCentre.y, &viewScale),
              3)
        << tail();
    ASSERT_GT(viewScale, 0) << tail();
    viewCentre.y = std::min(viewCentre.y, 200 - 540 / viewScale);
    const Point dropAt{960 + (shipAt.x + target.x - viewCentre.x) * viewScale,
                       540 + (shipAt.y + target.y - viewCentre.y) * viewScale};
    pause(1500);
    levelScreenshot("build11");

    // The pea gun from the gun tray, dropped beside the ship's plate: the
    // level's tutorial asks for it, as the default ship has no gun.
    const std::string shipFile =
        m_dataHome + "/tarnwing/save/objects/playerShips/levelShip_" + kLevel11Key + "/objects.xml";
    ASSERT_TRUE(click(tabGun));
    pause(300);
    ASSERT_TRUE(pointAt(gunEntry));
    pause(300);
    ASSERT_TRUE(xdotool("mousedown 1"));
    m_buttonHeld = true;
    for (int step = 1; step <= 8; ++step) {
        pause(80);
        ASSERT_TRUE(pointAt(
            {gunEntry.x + (dropAt.x - gunEntry.x) * step / 8, gunEntry.y + (dropAt.y - gunEntry.y) * step / 8}));
    }
    pause(500);
    ASSERT_TRUE(xdotool("mouseup 1"));
    m_buttonHeld = false;
    // The saved ship holds the new gun where it was dropped, and a weld of
    // it to its neighbour: the drop was a good one.
    std::string added;
    auto addedGunSaved = [&](std::string& why) {
        TiXmlDocument saved;
        if (!saved.LoadFile(shipFile.c_str())) {
            why = "no saved ship " + shipFile;
            return false;
        }
        const std::vector<ShipPart> parts = shipParts(goNamed(saved.RootElement(), "ship"));
        std::set<std::string> seedNames;
        for (const ShipPart& part : seedParts) seedNames.insert(part.name);
        for (const ShipPart& part : parts) {
            if (part.templs != "/ship/peaGunLv0" || seedNames.count(part.name)) continue;
            if (std::fabs(part.at.x - target.x) > 4 || std::fabs(part.at.y - target.y) > 4) {
                why = part.name + " lies at " + std::to_string(part.at.x) + ", " + std::to_string(part.at.y);
                return false;
            }
            for (const ShipPart& weld : parts) {
                const std::vector<std::string>& w = weld.welded;
                if (std::count(w.begin(), w.end(), "parent." + part.name) &&
                    std::count(w.begin(), w.end(), "parent." + neighbour)) {
                    added = part.name;
                    return true;
                }
            }
            why = part.name + " is not welded to " + neighbour;
            return false;
        }
        why = "no new pea gun";
        return false;
    };
    std::string why;
    bool saved = false;
    for (auto end = Clock::now() + std::chrono::seconds(10); !saved && Clock::now() < end; pause(200))
        saved = addedGunSaved(why);
    ASSERT_TRUE(saved) << why << "\n" << readFile(shipFile) << tail();
    levelScreenshot("built11");

    // Go, and the battle fast-forwarded to the killing blow.
    at = m_game->log().size();
    ASSERT_TRUE(click(builderGo));
    const size_t battle = waitForLog("[levelogic] startBattle", at, 20);
    ASSERT_NE(battle, std::string::npos) << "Go does not start the battle" << tail();
    levelScreenshot("battle11");
    ASSERT_TRUE(pointAt(m_keyPoint));
    ASSERT_TRUE(xdotool("keydown grave"));
    m_keyHeld = "grave";
    const size_t blow = waitForLog("[levelogic] end", battle, 150);
    release();
    ASSERT_NE(blow, std::string::npos) << "no killing blow" << tail();
    const std::string scorePrefix = "[levelLogic] " + info11.displayName + " score tier ";
    const size_t score = waitForLog(scorePrefix, blow, 20);
    ASSERT_NE(score, std::string::npos) << "1-1 is not won" << tail();
    int tier = -1, material = -1, guns = -1;
    ASSERT_EQ(std::sscanf(m_game->log().c_str() + score + scorePrefix.size(), "%d (%d %d)", &tier, &material, &guns), 3)
        << tail();
    EXPECT_GE(tier, 0);
    EXPECT_LE(tier, 2);
    // The menu's parts come in one after another, its Go button last.
    pause(3000);
    EXPECT_TRUE(screenshot("victory11")) << tail();

    // The victory menu's Go: 1-1's closing dialogue, then the level select
    // with 1-2 open and the stars of the medal won.
    DataFile battleEnd("/swfTempls/ui/battleEnd/objects.xml");
    Point victoryGo;
    ASSERT_TRUE(battleEnd.ok() && battleEnd.position({"victory", "buttonGo"}, victoryGo)) << battleEnd.path();
    victoryGo = {menuAt.x + victoryGo.x, menuAt.y + victoryGo.y};
    bool clicked = false;
    for (int tries = 0; tries < 4 && !clicked; ++tries) {
        ASSERT_TRUE(click(victoryGo));
        clicked = waitForLog("[director] text will = ", score, 5) != std::string::npos;
    }
    ASSERT_TRUE(clicked) << "the victory menu's Go does not go on" << tail();
    ASSERT_NO_FATAL_FAILURE(advanceDialogue(score, "dialogue11end", "[tlog] level "));
    const std::string progress = "last unlocked 1, " + std::to_string(tier + 1) + " stars";
    at = waitForLevelSelect(progress, score);
    ASSERT_NE(at, std::string::npos) << tail();
    EXPECT_TRUE(screenshot("levelSelectWon")) << tail();

    // The player data lists 1-1 as beaten, with the material and guns it took.
    TiXmlDocument playerData;
    const std::string playerDataFile = m_dataHome + "/tarnwing/save/objects/playerData/objects.xml";
    ASSERT_TRUE(playerData.LoadFile(playerDataFile.c_str())) << playerDataFile;
    const TiXmlElement* data = child(goNamed(playerData.RootElement(), "playerData"), "playerData");
    std::vector<std::string> beaten;
    for (const TiXmlElement* e = child(child(data, "beatLevels"), "entry"); e; e = e->NextSiblingElement("entry"))
        beaten.push_back(e->GetText() ? e->GetText() : "");
    EXPECT_EQ(beaten, std::vector<std::string>{kLevel11Key}) << readFile(playerDataFile);
    for (const auto& used : {std::make_pair("usedMaterial", material), std::make_pair("usedGun", guns)}) {
        const TiXmlElement* entry = child(child(data, used.first), "entry");
        const TiXmlElement* key = child(entry, "key");
        const TiXmlElement* val = child(entry, "val");
        ASSERT_TRUE(key && val && key->GetText() && val->GetText()) << used.first << "\n" << readFile(playerDataFile);
        EXPECT_EQ(std::string(key->GetText()), kLevel11Key) << used.first;
        EXPECT_EQ(std::atoi(val->GetText()), used.second) << used.first;
    }
    EXPECT_EQ(m_game->log().find("[error]"), std::string::npos) << tail();
    EXPECT_EQ(m_game->log().find("[engError]"), std::string::npos) << tail();

    // Closed as a player closes it.
    requestClose(m_window);
    ASSERT_EQ(m_game->waitExit(20), 0) << tail();
    // Every win was a real one: the settings the game wrote keep the cheats off.
    EXPECT_NE(readFile(configPath()).find("<cheats>false</cheats>"), std::string::npos) << readFile(configPath());

    // --- The same save again ---
    ASSERT_NO_FATAL_FAILURE(startGame());
    ASSERT_TRUE(press("Return"));
    at = waitForLevelSelect(progress, 0);
    ASSERT_NE(at, std::string::npos) << tail();
    EXPECT_EQ(m_game->log().find(kCutsceneLevel), std::string::npos) << "the intro plays again" << tail();
    EXPECT_TRUE(screenshot("levelSelectAgain")) << tail();

    // Go opens 1-2, the level the menu moved on to (through its cutscene
    // when it has one).
    ASSERT_TRUE(click(levelSelectGo));
    size_t level12 = std::string::npos;
    for (auto end = Clock::now() + std::chrono::seconds(30); level12 == std::string::npos && Clock::now() < end;) {
        level12 = waitForLog(std::string("[tlog] level ") + kLevel12Path, at, 1);
        if (level12 == std::string::npos && m_game->log().find("[cutscene] FADE_IN", at) != std::string::npos &&
            m_game->log().find("[cutscene] endCutscene", at) == std::string::npos) {
            ASSERT_TRUE(press("Escape"));
        }
    }
    ASSERT_NE(level12, std::string::npos) << "Go does not open 1-2" << tail();
    pause(700);
    ASSERT_TRUE(press("Return"));
    ASSERT_NO_FATAL_FAILURE(advanceDialogue(level12, "dialogue12"));

    // Its unlocks, one message a press: the new pieces, and a gun slot when
    // it allows more guns than 1-1. Each press is the message's, not the builder's.
    const int unlocks = info12.newPieces + (info12.maxGuns > info11.maxGuns ? 1 : 0);
    ASSERT_GT(unlocks, 0) << "1-2 unlocks nothing";
    for (int i = 0; i < unlocks; ++i) {
        SCOPED_TRACE("unlock message " + std::to_string(i + 1));
        pause(1000);
        if (i == 0) {
            EXPECT_TRUE(screenshot("unlocks12")) << tail();
        }
        EXPECT_FALSE(pressReachesBuilder()) << "fewer unlock messages than 1-2 unlocks" << tail();
    }
    pause(1000);
    EXPECT_TRUE(pressReachesBuilder()) << "more unlock messages than 1-2 unlocks" << tail();
    levelScreenshot("build12");

    // The saved 1-1 ship still holds the gun added to it.
    ASSERT_TRUE(addedGunSaved(why)) << why << "\n" << readFile(shipFile);
    EXPECT_EQ(m_game->log().find("[error]"), std::string::npos) << tail();
    EXPECT_EQ(m_game->log().find("[engError]"), std::string::npos) << tail();

    requestClose(m_window);
    EXPECT_EQ(m_game->waitExit(20), 0) << tail();
}

}  // namespace
