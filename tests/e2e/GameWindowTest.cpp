// Starts the real game binary on the current X display and checks what a
// player would see first: the window, its size, drawn frames (the start
// screen, the intro, the level select and the first level's cutscene on the
// way to the first level), and a clean exit when the window is closed.

#include "GameHarness.h"

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace e2e;

// The "startup" lines of a log, in order.
std::vector<std::string> startupLines(const std::string& log) {
    std::vector<std::string> lines;
    std::istringstream in(log);
    std::string line;
    const std::string prefix = "[startup] ";
    while (std::getline(in, line)) {
        if (line.rfind(prefix, 0) == 0) lines.push_back(line.substr(prefix.size()));
    }
    return lines;
}

// The 100th frame logs the frame statistics and then the render counters.
// The frame wait caps the rate at 1000 / 16 frames per second. Waits for them
// until `end`, checks the rate, and gives the log and where "[fps] " is in it.
void expectFrameStatistics(GameProcess& game, Clock::time_point end, std::string& log, size_t& fps) {
    while (game.log().find("[render] ") == std::string::npos && Clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    log = game.log();
    fps = log.find("[fps] ");
    ASSERT_NE(fps, std::string::npos) << log;
    double rate = std::atof(log.c_str() + fps + 6);
    EXPECT_GT(rate, 0.0);
    EXPECT_LE(rate, 62.6);
    EXPECT_NE(log.find("frametime:", fps), std::string::npos) << log;
}

TEST_F(GameWindowTest, FirstRunOpensDrawsAndClosesCleanly) {
    GameProcess game(m_dataHome);
    Window w = startGame(game, "");
    ASSERT_NE(w, 0u) << "no game window; log:\n" << game.log();
    EXPECT_EQ(clientSize(w), std::make_pair(1280, 720));

    // The settings start-up asks for are written before the window opens, in
    // the order they are asked for.
    std::string settings = readFile(configPath());
    size_t last = 0;
    for (const char* entry : {"<maxFrameRate>60</maxFrameRate>", "<mouseControl>true</mouseControl>", "<y>720</y>",
                              "<x>1280</x>", "<fullScreen>false</fullScreen>"}) {
        size_t at = settings.find(entry);
        ASSERT_NE(at, std::string::npos) << entry << " missing from\n" << settings;
        EXPECT_GT(at, last) << entry << " out of order in\n" << settings;
        last = at;
    }

    auto near = [](const int c[3], int r, int g, int b, int tolerance) {
        return std::abs(c[0] - r) <= tolerance && std::abs(c[1] - g) <= tolerance && std::abs(c[2] - b) <= tolerance;
    };
    auto waitForColor = [&](int x, int y, int r, int g, int b, int tolerance, double seconds, int out[3]) {
        for (auto end = Clock::now() + std::chrono::duration<double>(seconds); Clock::now() < end;) {
            if (readPixel(w, x, y, out) && near(out, r, g, b, tolerance)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    };
    // Waits for the text in the log after `from`, and gives where it is.
    auto waitForLog = [&](const std::string& text, size_t from, double seconds) {
        for (auto end = Clock::now() + std::chrono::duration<double>(seconds); Clock::now() < end;) {
            const size_t at = game.log().find(text, from);
            if (at != std::string::npos) return at;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return std::string::npos;
    };
    // The figures of the first whole counting window (100 frames) after `from`.
    auto renderFiguresAfter = [&](size_t from, int& polys, int& calls, int& dynCalls) {
        const size_t first = waitForLog("[render] ", from, 40);
        if (first == std::string::npos) return false;
        const size_t second = waitForLog("[render] ", first + 1, 40);
        return second != std::string::npos &&
               std::sscanf(game.log().c_str() + second, "[render] polys: %d calls: %d dyn calls: %d", &polys, &calls,
                           &dynCalls) == 3;
    };
    auto xdotool = [](const std::string& args) { return std::system(("xdotool " + args).c_str()) == 0; };
    // Keys go to the window under the pointer.
    auto pressKey = [&](const char* key) {
        return xdotool("mousemove --sync --window " + std::to_string(w) + " 640 700") &&
               xdotool(std::string("keydown ") + key) &&
               (std::this_thread::sleep_for(std::chrono::milliseconds(150)), true) &&
               xdotool(std::string("keyup ") + key);
    };

    // A player starts on the start screen: the evening sky (its sun, logical
    // (480, 735), is at (320, 490) in the window) under the title.
    int rgb[3] = {0, 0, 0};
    EXPECT_TRUE(waitForColor(320, 490, 255, 220, 150, 12, 10, rgb))
        << "the start screen's sun is " << rgb[0] << "," << rgb[1] << "," << rgb[2];
    auto end = Clock::now() + std::chrono::seconds(20);
    std::string log;
    size_t fps = 0;
    ASSERT_NO_FATAL_FAILURE(expectFrameStatistics(game, end, log, fps));
    // The title's gold letters, centred on logical (960, 380) and below.
    int gold = 0;
    for (int y = 250; y <= 340; y += 2) {
        for (int x = 400; x <= 880; x += 2) {
            int c[3] = {0, 0, 0};
            if (readPixel(w, x, y, c) && near(c, 255, 217, 102, 16)) ++gold;
        }
    }
    EXPECT_GT(gold, 300) << "the title is not shown";
    // The sky (a texture of its own) and the glyphs of the two texts (a
    // texture per font): some 60 triangles in two or three calls.
    int polys = 0, calls = 0, dynCalls = 0;
    ASSERT_TRUE(renderFiguresAfter(fps, polys, calls, dynCalls)) << game.log();
    EXPECT_GE(polys, 50);
    EXPECT_LE(polys, 70);
    EXPECT_GE(dynCalls, 2);
    EXPECT_LE(dynCalls, 3);
    EXPECT_EQ(dynCalls, calls);

    // Return leads a new player to the intro cutscene, whose skip leads on
    // to the level select.
    ASSERT_TRUE(pressKey("Return"));
    size_t intro = waitForLog("[tlog] level /levels/cutscenes/base", 0, 10);
    ASSERT_NE(intro, std::string::npos) << game.log();
    const size_t introShown = waitForLog("[cutscene] FADE_IN | SWAP_IMAGE complete", intro, 10);
    ASSERT_NE(introShown, std::string::npos) << game.log();
    // On a loaded machine the level select can take many seconds to load
    // after the skip; the key is given again only while no level has begun
    // to load, so that a second Escape never reaches the level select.
    size_t levelSelect = std::string::npos;
    for (int attempt = 0; attempt < 3 && levelSelect == std::string::npos; ++attempt) {
        ASSERT_TRUE(pressKey("Escape"));
        if (waitForLog("[tlog] level ", introShown, 45) != std::string::npos)
            levelSelect = waitForLog("[levelSelect] level select: last unlocked 0, 0 stars", intro, 10);
    }
    ASSERT_NE(levelSelect, std::string::npos) << game.log();
    // The level select: its wheel's gold track at the top (logical (960, 120)),
    // the first level's world picture in the open lens (its palms at logical
    // (900, 360)) and the first paper under the wheel (logical (780, 930)).
    EXPECT_TRUE(waitForColor(640, 80, 247, 217, 118, 16, 5, rgb))
        << "the gold track is " << rgb[0] << "," << rgb[1] << "," << rgb[2];
    EXPECT_TRUE(waitForColor(600, 240, 40, 120, 44, 16, 5, rgb))
        << "the lens shows " << rgb[0] << "," << rgb[1] << "," << rgb[2];
    EXPECT_TRUE(waitForColor(520, 620, 224, 212, 184, 16, 5, rgb))
        << "the paper is " << rgb[0] << "," << rgb[1] << "," << rgb[2];
    // The sky, the SWF art of the wheel, gears, tiles, papers and glyphs, the
    // world pictures (bitmaps) and the labels, in a few calls.
    ASSERT_TRUE(renderFiguresAfter(levelSelect, polys, calls, dynCalls)) << game.log();
    // Some 2500 triangles in 18 or 19 calls.
    EXPECT_GE(polys, 2300);
    EXPECT_LE(polys, 2700);
    EXPECT_GE(dynCalls, 14);
    EXPECT_LE(dynCalls, 24);
    EXPECT_EQ(dynCalls, calls);

    // Go (logical (1420, 780)) starts the first level with its cutscene: its
    // picture fades in from the black cover, and its text types itself out in
    // the text box. The sun of the picture "skyline" (logical (660, 532), the
    // picture at 2.5 times its size around (960, 420)) is at (440, 355) in the window.
    // On a loaded machine a click can come before the select takes input:
    // it is given again, only while no level has begun to load. A level is
    // logged once it has loaded, which the instrumented build on a busy
    // machine can take many seconds to reach: given again too soon, the
    // click would land in the cutscene and hurry its text on.
    size_t cutscene = std::string::npos;
    for (int attempt = 0; attempt < 3 && cutscene == std::string::npos; ++attempt) {
        ASSERT_TRUE(xdotool("mousemove --sync --window " + std::to_string(w) + " 947 520"));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ASSERT_TRUE(xdotool("mousedown 1"));
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        ASSERT_TRUE(xdotool("mouseup 1"));
        const size_t loading = waitForLog("[tlog] level ", levelSelect, 45);
        if (loading != std::string::npos) cutscene = waitForLog("[tlog] level /levels/cutscenes/base", levelSelect, 10);
    }
    ASSERT_NE(cutscene, std::string::npos) << game.log();
    // The pointer leaves the picture.
    ASSERT_TRUE(xdotool("mousemove --sync --window " + std::to_string(w) + " 5 5"));
    EXPECT_TRUE(waitForColor(440, 355, 255, 220, 150, 12, 10, rgb))
        << "the picture's sun is " << rgb[0] << "," << rgb[1] << "," << rgb[2];
    // The text types: the bright pixels of the label's line (from logical
    // (310, 835), in the window (207, 557)) grow in number.
    auto textPixels = [&] {
        int count = 0;
        for (int y = 552; y <= 592; y += 2) {
            for (int x = 200; x <= 700; x += 2) {
                int c[3] = {0, 0, 0};
                if (readPixel(w, x, y, c) && c[0] > 180 && c[1] > 170 && c[2] > 120) ++count;
            }
        }
        return count;
    };
    int firstText = 0;
    bool typed = false;
    for (auto end = Clock::now() + std::chrono::seconds(15); !typed && Clock::now() < end;) {
        const int count = textPixels();
        if (firstText == 0) firstText = count;
        typed = firstText > 0 && count > firstText;
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    EXPECT_TRUE(typed) << "the cutscene's text does not type itself out (" << firstText << " pixels)";

    // A cutscene has no particles.
    log = game.log();
    const size_t cutsceneFps = waitForLog("[fps] ", cutscene, 10);
    ASSERT_NE(cutsceneFps, std::string::npos) << log;
    log = game.log();
    EXPECT_NE(log.find("particles:0x0", cutsceneFps), std::string::npos) << log;
    // The cutscene draws its picture (a texture of its own), the label's glyphs,
    // and the cover and the text box's panel (SWF art, which joins the call of
    // the art before it on its texture) in a few indexed calls a frame. The
    // counters are per-frame averages over 100 frames: read the first whole
    // window after the switch.
    ASSERT_TRUE(renderFiguresAfter(cutscene, polys, calls, dynCalls)) << game.log();
    // Some 30 triangles without the text, some 130 with it typed (it types during the window).
    EXPECT_GE(polys, 60);
    EXPECT_LE(polys, 200);
    EXPECT_GE(dynCalls, 1);
    EXPECT_LE(dynCalls, 6);
    EXPECT_EQ(dynCalls, calls);

    // ... and it shows: the balloon of the airship (logical (1185, 357)), the
    // text box's rim (logical (265, 910)) and its dark panel (logical (960, 910)).
    int balloon[3] = {0, 0, 0};
    ASSERT_TRUE(readPixel(w, 790, 238, balloon));
    EXPECT_TRUE(near(balloon, 240, 228, 200, 12))
        << "the balloon is " << balloon[0] << "," << balloon[1] << "," << balloon[2];
    int rim[3] = {0, 0, 0};
    ASSERT_TRUE(readPixel(w, 177, 640, rim));
    EXPECT_TRUE(near(rim, 200, 190, 150, 20)) << "the box's rim is " << rim[0] << "," << rim[1] << "," << rim[2];
    int panel[3] = {0, 0, 0};
    ASSERT_TRUE(readPixel(w, 900, 640, panel));
    EXPECT_TRUE(near(panel, 26, 32, 62, 16)) << "the box's panel is " << panel[0] << "," << panel[1] << "," << panel[2];

    // Skipped, the cutscene leads on to the level itself.
    ASSERT_TRUE(pressKey("Escape"));
    EXPECT_NE(waitForLog("[tlog] level /levels/spLevels/production/1_jungle/01_laserBoss/level", cutscene, 15),
              std::string::npos)
        << game.log();
    EXPECT_EQ(game.log().find("[error] "), std::string::npos) << game.log();

    closeAndExpectCleanExit(game, w);

    std::vector<std::string> lines = startupLines(game.log());
    std::vector<std::string> expected = {"begin", "time", "input", "display", "registerWndClass", "createWindow"};
    ASSERT_GE(lines.size(), expected.size() + 1) << game.log();
    size_t next = 0;
    for (const std::string& line : lines) {
        if (next < expected.size() && line == expected[next]) ++next;
    }
    EXPECT_EQ(next, expected.size()) << game.log();
    // The main shader is built last, once the context and the extensions are ready.
    auto at = [&lines](const std::string& text) {
        return size_t(std::find(lines.begin(), lines.end(), text) - lines.begin());
    };
    size_t maxTexture = lines.size();
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].rfind("max texture size ", 0) == 0) maxTexture = i;
    }
    ASSERT_LT(maxTexture, lines.size()) << game.log();
    // A start after another loads the program the first kept in the program cache.
    const size_t fromCache = at("shader program /assets/shaders/main from the program cache");
    if (fromCache < lines.size()) {
        EXPECT_GT(fromCache, maxTexture) << game.log();
        EXPECT_EQ(at("shader compile /assets/shaders/main.vert 1"), lines.size()) << game.log();
        return;
    }
    EXPECT_GT(at("shader compile /assets/shaders/main.vert 1"), maxTexture) << game.log();
    EXPECT_GT(at("shader compile /assets/shaders/main.frag 1"), at("shader compile /assets/shaders/main.vert 1"));
    EXPECT_LT(at("shader compile /assets/shaders/main.frag 1"), lines.size()) << game.log();
}

// The sample level, opened through the tests' first-level switch: its ships,
// art and effects draw, in the figures measured for them.
TEST_F(GameWindowTest, TheSampleLevelDrawsItsShipsArtAndEffects) {
    GameProcess game(m_dataHome);
    game.openLevel("/levels/demo");
    // A player who has been here before: the level opens without its first
    // visit's dialogue, and the intro's flight ends where the view starts.
    std::system(("mkdir -p '" + m_dataHome + "/tarnwing/save/objects/playerData'").c_str());
    writeFile(m_dataHome + "/tarnwing/save/objects/playerData/objects.xml",
              "<gos><go name=\"playerData\"><playerData><startedLevels><entry>laserBoss</entry></startedLevels>"
              "</playerData></go></gos>");
    Window w = startGame(game, "");
    ASSERT_NE(w, 0u) << "no game window; log:\n" << game.log();
    EXPECT_EQ(clientSize(w), std::make_pair(1280, 720));

    int rgb[3] = {0, 0, 0};
    EXPECT_TRUE(waitForGrey(w, 640, 360, rgb, 10)) << "centre pixel is " << rgb[0] << "," << rgb[1] << "," << rgb[2];

    auto end = Clock::now() + std::chrono::seconds(20);
    std::string log;
    size_t fps = 0;
    ASSERT_NO_FATAL_FAILURE(expectFrameStatistics(game, end, log, fps));
    // The chimney smoke: one emitter update and a few dozen particle slots a frame.
    size_t particles = log.find("particles:1x", fps);
    ASSERT_NE(particles, std::string::npos) << log;
    EXPECT_GT(std::atoi(log.c_str() + particles + 12), 10) << log;
    // The sample level stands in its build phase, its ships still and the
    // builder's interface over it, its crew already aboard. It draws its
    // propeller (its own texture), the ground's fill, its texts' glyphs, the
    // smoke, the ground tiles of the quay and of the wall at the ground's end
    // (SWF art replaced by a bitmap), and its objects of SWF art (the
    // windmill; on the quay the flywheel, three hull plates, the cannon with
    // its barrel and two wheels, and the sailor; on the ship and the hulk
    // their plates, wheels and balloon plate, the gun's barrel, the gunner's
    // chair and the gunner) through the same batch, in a few indexed calls a
    // frame: SWF art that follows other art on its texture joins that call,
    // and no object draws from a buffer of its own; and the builder's Go
    // button (some 25 triangles; the pointer is elsewhere, so no cursor is
    // drawn, and no piece is hovered, so the builder shows no tooltip) and
    // its left bar: the panel, tabs, gun tray, buttons and the resource
    // meter's dial and digits (the demo's builder has no ship to build on,
    // so no slices or bulbs; some 1150 triangles).
    // The counters are per-frame averages over 100 frames, and the first
    // window holds only 99 drawn frames: read the third.
    size_t renderLine = log.find("[render] ", fps);
    for (int window = 2; window <= 3; ++window) {
        while (log.find("[render] ", renderLine + 1) == std::string::npos &&
               Clock::now() < end + std::chrono::seconds(10)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            log = game.log();
        }
        renderLine = log.find("[render] ", renderLine + 1);
        ASSERT_NE(renderLine, std::string::npos) << log;
    }
    int polys = 0, calls = 0, dynCalls = 0;
    ASSERT_EQ(
        std::sscanf(log.c_str() + renderLine, "[render] polys: %d calls: %d dyn calls: %d", &polys, &calls, &dynCalls),
        3);
    // Some 530 triangles without the ship's art, some 1690 with it, the hulk
    // and the Go button, some 2830 with the left bar (the smoke's vary a
    // little).
    EXPECT_GE(polys, 2740);
    EXPECT_LE(polys, 2920);
    EXPECT_GE(dynCalls, 14);
    EXPECT_LE(dynCalls, 24);
    EXPECT_EQ(dynCalls, calls);
    EXPECT_EQ(log.find("[error] "), std::string::npos) << log;

    // ... and it shows. The intro's flight ends over the build zone, the view
    // at scale 0.5 as low as the camera goes (its bottom at world y 200), so a
    // world unit is a third of a window pixel and world (960, -880) is the
    // window's centre. The propeller at world (1440, -580), twice its 64
    // pixels, is in the window at (800, 460); its hub is opaque, the world
    // around it is not.
    int hub[3] = {0, 0, 0};
    ASSERT_TRUE(readPixel(w, 800, 460, hub));
    EXPECT_FALSE(std::abs(hub[0] - 77) <= 3 && std::abs(hub[1] - 77) <= 3 && std::abs(hub[2] - 77) <= 3)
        << "the propeller's hub shows the clear colour " << hub[0] << "," << hub[1] << "," << hub[2];
    EXPECT_TRUE(waitForGrey(w, 800 + 30, 460 + 30, rgb, 1)) << "beside the propeller is not the clear colour";
    // The ship shows: its core plate in its colour, somewhere along the ground
    // (it stands where it starts, at world x 960, until its battle); at this
    // scale the plate's boss is a few pixels across.
    bool coreShows = false;
    for (int y = 650; y <= 680 && !coreShows; y += 2) {
        for (int x = 400; x <= 880 && !coreShows; x += 2) {
            int c[3] = {0, 0, 0};
            coreShows = readPixel(w, x, y, c) && std::abs(c[0] - 216) <= 12 && std::abs(c[1] - 165) <= 12 &&
                        std::abs(c[2] - 38) <= 12;
        }
    }
    EXPECT_TRUE(coreShows) << "the ship's core plate is nowhere to be seen";
    // Along the ship's row (away from the quay at the left, whose sailor and
    // cannon share colours with it, and which ends at window x 430): a
    // wheel's red spokes at its wheels' height, world y 104, and the gunner's
    // blue coat on his seat above the gun mount, some 30 world units higher
    // than the mount's top.
    const struct {
        const char* what;
        int rgb[3];
        int tolerance;
        int y0, y1;
    } shipArt[] = {
        {"a wheel's spokes", {176, 48, 40}, 16, 680, 695},
        {"the gunner's coat", {52, 84, 160}, 14, 625, 645},
    };
    for (const auto& art : shipArt) {
        // One read of the whole band: the art is a few pixels across, so every pixel is looked at.
        XImage* band = XGetImage(m_display, w, 470, art.y0, 490, unsigned(art.y1 - art.y0 + 1), AllPlanes, ZPixmap);
        ASSERT_NE(band, nullptr) << art.what;
        bool shows = false;
        for (int y = 0; y <= art.y1 - art.y0 && !shows; ++y) {
            for (int x = 0; x < 490 && !shows; ++x) {
                const unsigned long p = XGetPixel(band, x, y);
                const unsigned long masks[3] = {band->red_mask, band->green_mask, band->blue_mask};
                shows = true;
                for (int i = 0; i < 3; ++i) {
                    unsigned long m = masks[i];
                    int shift = 0;
                    for (; m && !(m & 1); m >>= 1) ++shift;
                    const int c = int(((p & masks[i]) >> shift) * 255 / (m ? m : 1));
                    shows = shows && std::abs(c - art.rgb[i]) <= art.tolerance;
                }
            }
        }
        XDestroyImage(band);
        EXPECT_TRUE(shows) << art.what << " is nowhere to be seen";
    }
    // The quay at world (100..340, 80..120): its tiles' grass along the
    // top, and the planks of the middle hull plate resting on them, centred
    // at world (210, 60).
    int grass[3] = {0, 0, 0};
    ASSERT_TRUE(readPixel(w, 390, 681, grass));
    EXPECT_TRUE(std::abs(grass[0] - 92) <= 12 && std::abs(grass[1] - 164) <= 12 && std::abs(grass[2] - 58) <= 12)
        << "the quay's grass is " << grass[0] << "," << grass[1] << "," << grass[2];
    int planks[3] = {0, 0, 0};
    ASSERT_TRUE(readPixel(w, 390, 673, planks));
    EXPECT_TRUE(std::abs(planks[0] - 166) <= 20 && std::abs(planks[1] - 116) <= 20 && std::abs(planks[2] - 65) <= 20)
        << "the hull plate's planks are " << planks[0] << "," << planks[1] << "," << planks[2];
    // The blades turn: some pixel of the sprite changes within a second.
    std::vector<int> first, later;
    auto sample = [&](std::vector<int>& out) {
        out.clear();
        for (int dy = -20; dy <= 20; dy += 5) {
            for (int dx = -20; dx <= 20; dx += 5) {
                int c[3] = {0, 0, 0};
                readPixel(w, 800 + dx, 460 + dy, c);
                out.insert(out.end(), c, c + 3);
            }
        }
    };
    sample(first);
    bool turned = false;
    for (auto end = Clock::now() + std::chrono::seconds(2); !turned && Clock::now() < end;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        sample(later);
        turned = later != first;
    }
    EXPECT_TRUE(turned) << "the propeller does not turn";

    closeAndExpectCleanExit(game, w);
}

TEST_F(GameWindowTest, WithoutADisplayStartUpFailsWithAReason) {
    GameProcess game(m_dataHome);
    game.withoutDisplay();
    ASSERT_TRUE(game.start());
    int status = game.waitExit(20);
    EXPECT_NE(status, 0) << game.log();
    EXPECT_NE(status, -1) << "still running; log:\n" << game.log();
    EXPECT_NE(game.log().find("[engError] Register window class failed: "), std::string::npos) << game.log();
}

TEST_F(GameWindowTest, SmallStoredSizesOpenTheSmallestWindow) {
    GameProcess game(m_dataHome);
    Window w = startGame(game, "<settings><screenSize><x>600</x><y>400</y></screenSize></settings>");
    ASSERT_NE(w, 0u) << game.log();
    EXPECT_EQ(clientSize(w), std::make_pair(640, 480));
    closeAndExpectCleanExit(game, w);
}

// Window creation failed for sizes past 16384, and the game ended.
TEST_F(GameWindowTest, StoredSizesBeyondTheDisplayOpenAWindowTheDisplayCanShow) {
    for (const char* size : {"20000", "99999999999"}) {
        SCOPED_TRACE(size);
        GameProcess game(m_dataHome);
        Window w = startGame(
            game, std::string("<settings><screenSize><x>") + size + "</x><y>" + size + "</y></screenSize></settings>");
        ASSERT_NE(w, 0u) << game.log();
        Screen* screen = DefaultScreenOfDisplay(m_display);
        const std::pair<int, int> client = clientSize(w);
        EXPECT_LE(client.first, WidthOfScreen(screen));
        EXPECT_LE(client.second, HeightOfScreen(screen));
        EXPECT_NE(game.log().find("larger than the display can show"), std::string::npos) << game.log();
        closeAndExpectCleanExit(game, w);
    }
}

TEST_F(GameWindowTest, BadSettingsStillStartWithDefaults) {
    struct Case {
        const char* name;
        const char* settings;
        const char* logLine;  // expected in the log, or null
    } cases[] = {
        {"not XML", "this is not <xml", nullptr},
        {"zero frame rate", "<settings><maxFrameRate>0</maxFrameRate></settings>",
         "[startup] maxFrameRate 0 is below 1; running at 60"},
        {"negative frame rate", "<settings><maxFrameRate>-3</maxFrameRate></settings>",
         "[startup] maxFrameRate -3 is below 1; running at 60"},
        {"words for numbers",
         "<settings><maxFrameRate>fast</maxFrameRate><screenSize><x>wide</x></screenSize></settings>",
         "[startup] maxFrameRate 0 is below 1; running at 60"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::system(("rm -rf '" + m_dataHome + "/tarnwing'").c_str());
        GameProcess game(m_dataHome);
        Window w = startGame(game, c.settings);
        ASSERT_NE(w, 0u) << game.log();
        int rgb[3] = {0, 0, 0};
        // A drawn frame: the start screen's sun, logical (480, 735), in the
        // letterboxed game area of whatever size the window has.
        const std::pair<int, int> client = clientSize(w);
        const double scale = std::min(client.first / 1920.0, client.second / 1080.0);
        const int x = int((client.first - 1920 * scale) / 2 + 480 * scale);
        const int y = int((client.second - 1080 * scale) / 2 + 735 * scale);
        auto sunShows = [&] {
            return readPixel(w, x, y, rgb) && std::abs(rgb[0] - 255) <= 12 && std::abs(rgb[1] - 220) <= 12 &&
                   std::abs(rgb[2] - 150) <= 12;
        };
        bool shows = false;
        for (auto end = Clock::now() + std::chrono::seconds(10); !shows && Clock::now() < end;) {
            shows = sunShows();
            if (!shows) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        EXPECT_TRUE(shows) << "the start screen's sun at " << x << "," << y << " is " << rgb[0] << "," << rgb[1] << ","
                           << rgb[2];
        if (c.logLine) {
            EXPECT_NE(game.log().find(c.logLine), std::string::npos) << game.log();
        }
        closeAndExpectCleanExit(game, w);
    }
}

TEST_F(GameWindowTest, FullScreenCoversThePrimaryScreen) {
    GameProcess game(m_dataHome);
    Window w = startGame(game, "<settings><fullScreen>true</fullScreen></settings>");
    ASSERT_NE(w, 0u) << game.log();
    Screen* screen = DefaultScreenOfDisplay(m_display);
    EXPECT_EQ(clientSize(w), std::make_pair(WidthOfScreen(screen), HeightOfScreen(screen)));
    closeAndExpectCleanExit(game, w);
    // Full screen leaves the stored windowed size alone.
    std::string settings = readFile(configPath());
    EXPECT_NE(settings.find("<x>1280</x>"), std::string::npos) << settings;
}

TEST_F(GameWindowTest, ResizedWindowSizeIsStored) {
    GameProcess game(m_dataHome);
    Window w = startGame(game, "");
    ASSERT_NE(w, 0u) << game.log();
    XResizeWindow(m_display, w, 1000, 600);
    XFlush(m_display);
    auto end = Clock::now() + std::chrono::seconds(10);
    while (readFile(configPath()).find("<x>1000</x>") == std::string::npos && Clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    closeAndExpectCleanExit(game, w);
    std::string settings = readFile(configPath());
    EXPECT_NE(settings.find("<x>1000</x>"), std::string::npos) << settings;
    EXPECT_NE(settings.find("<y>600</y>"), std::string::npos) << settings;
}

}  // namespace
