// Starts the real game binary on the current X display and checks what a
// player would see first: the window, its size, a drawn frame, and a clean
// exit when the window is closed.

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeFile(const std::string& path, const std::string& text) {
    std::ofstream out(path);
    out << text;
}

// The game running in its own data home, with its standard output in a file.
class GameProcess {
public:
    explicit GameProcess(const std::string& dataHome) : m_dataHome(dataHome), m_logPath(dataHome + "/game.log") {}
    /// Runs the game as if no display existed.
    void withoutDisplay() { m_noDisplay = true; }
    ~GameProcess() {
        if (m_pid > 0 && !m_exited) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }

    bool start() {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            std::string var = *e;
            if (var.rfind("XDG_DATA_HOME=", 0) == 0 || var.rfind("VELMOR_DIR=", 0) == 0 ||
                var.rfind("TARNWING_NO_DIALOGS=", 0) == 0 || (m_noDisplay && var.rfind("DISPLAY=", 0) == 0)) {
                continue;
            }
            env.push_back(var);
        }
        // An error box would wait for an answer nobody gives.
        env.push_back("TARNWING_NO_DIALOGS=1");
        env.push_back("XDG_DATA_HOME=" + m_dataHome);
        env.push_back(std::string("VELMOR_DIR=") + TARNWING_SOURCE_DIR);
        std::vector<char*> envp;
        for (std::string& var : env) envp.push_back(&var[0]);
        envp.push_back(nullptr);

        std::string binary = std::string(TARNWING_BINARY_DIR) + "/tarnwing";
        char* argv[] = {&binary[0], nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, m_logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        int rc = posix_spawn(&m_pid, binary.c_str(), &actions, nullptr, argv, envp.data());
        posix_spawn_file_actions_destroy(&actions);
        return rc == 0;
    }

    pid_t pid() const { return m_pid; }
    bool running() {
        if (m_exited) return false;
        int status = 0;
        if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_exited = true;
            m_status = status;
        }
        return !m_exited;
    }
    /// The exit status, or -1 when the process did not end in time.
    int waitExit(double seconds) {
        auto end = Clock::now() + std::chrono::duration<double>(seconds);
        while (running() && Clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (!m_exited) return -1;
        return WIFEXITED(m_status) ? WEXITSTATUS(m_status) : 128 + WTERMSIG(m_status);
    }
    std::string log() const { return readFile(m_logPath); }

private:
    std::string m_dataHome;
    std::string m_logPath;
    pid_t m_pid = -1;
    bool m_exited = false;
    int m_status = 0;
    bool m_noDisplay = false;
};

class GameWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_display = XOpenDisplay(nullptr);
        ASSERT_NE(m_display, nullptr) << "needs an X display; run the tests under xvfb-run";
        char dir[] = "/tmp/tarnwing-e2e-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        m_dataHome = dir;
    }
    void TearDown() override {
        if (m_display) XCloseDisplay(m_display);
        if (!m_dataHome.empty()) std::system(("rm -rf '" + m_dataHome + "'").c_str());
    }

    std::string configPath() const { return m_dataHome + "/tarnwing/save/config/config.xml"; }

    /// Starts the game on a settings file with that text ("" for none) and
    /// waits for its window.
    Window startGame(GameProcess& game, const std::string& settings) {
        if (!settings.empty()) {
            std::system(("mkdir -p '" + m_dataHome + "/tarnwing/save/config'").c_str());
            writeFile(configPath(), settings);
        }
        if (!game.start()) return 0;
        return waitForWindow(game, 20);
    }

    /// The window's client size.
    std::pair<int, int> clientSize(Window w) {
        XWindowAttributes attrs;
        if (!XGetWindowAttributes(m_display, w, &attrs)) return {0, 0};
        return {attrs.width, attrs.height};
    }

    /// Closes the window and expects a clean exit.
    void closeAndExpectCleanExit(GameProcess& game, Window w) {
        requestClose(w);
        EXPECT_EQ(game.waitExit(10), 0) << game.log();
    }

    // The viewable top-level window of that process named "Tarnwing", or 0.
    Window findGameWindow(pid_t pid) {
        Atom pidAtom = XInternAtom(m_display, "_NET_WM_PID", True);
        Window root = DefaultRootWindow(m_display), parent = 0, *children = nullptr;
        unsigned count = 0;
        Window found = 0;
        if (!XQueryTree(m_display, root, &root, &parent, &children, &count)) return 0;
        for (unsigned i = 0; i < count && !found; ++i) {
            char* name = nullptr;
            if (!XFetchName(m_display, children[i], &name) || !name) continue;
            bool named = std::string(name) == "Tarnwing";
            XFree(name);
            if (!named || pidAtom == None) continue;
            Atom type;
            int format;
            unsigned long items, after;
            unsigned char* data = nullptr;
            if (XGetWindowProperty(m_display, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items,
                                   &after, &data) == Success && data && items == 1) {
                long windowPid = *reinterpret_cast<long*>(data);
                XWindowAttributes attrs;
                if (windowPid == pid && XGetWindowAttributes(m_display, children[i], &attrs) &&
                    attrs.map_state == IsViewable) {
                    found = children[i];
                }
            }
            if (data) XFree(data);
        }
        if (children) XFree(children);
        return found;
    }

    Window waitForWindow(GameProcess& game, double seconds) {
        auto end = Clock::now() + std::chrono::duration<double>(seconds);
        while (Clock::now() < end && game.running()) {
            if (Window w = findGameWindow(game.pid())) return w;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return 0;
    }

    // Red, green and blue of one pixel of the window.
    bool readPixel(Window w, int x, int y, int rgb[3]) {
        XImage* image = XGetImage(m_display, w, x, y, 1, 1, AllPlanes, ZPixmap);
        if (!image) return false;
        unsigned long p = XGetPixel(image, 0, 0);
        unsigned long masks[3] = {image->red_mask, image->green_mask, image->blue_mask};
        for (int i = 0; i < 3; ++i) {
            unsigned long m = masks[i];
            int shift = 0;
            while (m && !(m & 1)) {
                m >>= 1;
                ++shift;
            }
            rgb[i] = int(((p & masks[i]) >> shift) * 255 / (m ? m : 1));
        }
        XDestroyImage(image);
        return true;
    }

    // Waits until the pixel shows the clear colour (the first frame clears
    // before the colour is set), and returns the last colour seen.
    bool waitForGrey(Window w, int x, int y, int rgb[3], double seconds) {
        auto end = Clock::now() + std::chrono::duration<double>(seconds);
        while (Clock::now() < end) {
            if (readPixel(w, x, y, rgb) && std::abs(rgb[0] - 77) <= 1 && std::abs(rgb[1] - 77) <= 1 &&
                std::abs(rgb[2] - 77) <= 1) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    // What the close button sends.
    void requestClose(Window w) {
        XEvent e = {};
        e.xclient.type = ClientMessage;
        e.xclient.window = w;
        e.xclient.message_type = XInternAtom(m_display, "WM_PROTOCOLS", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = long(XInternAtom(m_display, "WM_DELETE_WINDOW", False));
        e.xclient.data.l[1] = CurrentTime;
        XSendEvent(m_display, w, False, NoEventMask, &e);
        XFlush(m_display);
    }

    Display* m_display = nullptr;
    std::string m_dataHome;
};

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

    int rgb[3] = {0, 0, 0};
    EXPECT_TRUE(waitForGrey(w, 640, 360, rgb, 10))
        << "centre pixel is " << rgb[0] << "," << rgb[1] << "," << rgb[2];

    // The 100th frame logs the frame statistics and then the render counters.
    // The frame wait caps the rate at 1000 / 16 frames per second.
    auto end = Clock::now() + std::chrono::seconds(20);
    while (game.log().find("[render] ") == std::string::npos && Clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    std::string log = game.log();
    size_t fps = log.find("[fps] ");
    ASSERT_NE(fps, std::string::npos) << log;
    double rate = std::atof(log.c_str() + fps + 6);
    EXPECT_GT(rate, 0.0);
    EXPECT_LE(rate, 62.6);
    EXPECT_NE(log.find("frametime:", fps), std::string::npos) << log;
    EXPECT_NE(log.find("particles:0x0", fps), std::string::npos) << log;
    EXPECT_NE(log.find("[render] polys: 0 calls: 0 dyn calls: 0", fps), std::string::npos) << log;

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
    EXPECT_GT(at("shader compile /assets/shaders/main.vert 1"), maxTexture) << game.log();
    EXPECT_GT(at("shader compile /assets/shaders/main.frag 1"), at("shader compile /assets/shaders/main.vert 1"));
    EXPECT_LT(at("shader compile /assets/shaders/main.frag 1"), lines.size()) << game.log();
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
        {"words for numbers", "<settings><maxFrameRate>fast</maxFrameRate><screenSize><x>wide</x></screenSize></settings>",
         "[startup] maxFrameRate 0 is below 1; running at 60"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::system(("rm -rf '" + m_dataHome + "/tarnwing'").c_str());
        GameProcess game(m_dataHome);
        Window w = startGame(game, c.settings);
        ASSERT_NE(w, 0u) << game.log();
        int rgb[3] = {0, 0, 0};
        EXPECT_TRUE(waitForGrey(w, 10, 10, rgb, 10));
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
