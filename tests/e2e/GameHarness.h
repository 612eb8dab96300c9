#pragma once
// Runs the real game binary on the current X display for end-to-end tests:
// the process with its own data home and log, and a fixture that finds its
// window, reads its pixels and closes it as a player would.

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

extern char** environ;

namespace e2e {

using Clock = std::chrono::steady_clock;

inline std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void writeFile(const std::string& path, const std::string& text) {
    std::ofstream out(path);
    out << text;
}

// The game running in its own data home, with its standard output in a file.
class GameProcess {
public:
    explicit GameProcess(const std::string& dataHome) : m_dataHome(dataHome), m_logPath(dataHome + "/game.log") {}
    /// Runs the game as if no display existed.
    void withoutDisplay() { m_noDisplay = true; }
    /// Opens the level at this path on the first frame instead of the player's
    /// own next level (the game's test switch "TARNWING_TEST_LEVEL").
    void openLevel(const std::string& path) { m_level = path; }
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
                var.rfind("TARNWING_NO_DIALOGS=", 0) == 0 || var.rfind("TARNWING_NO_CONSOLE=", 0) == 0 ||
                var.rfind("TARNWING_TEST_LEVEL=", 0) == 0 || (m_noDisplay && var.rfind("DISPLAY=", 0) == 0)) {
                continue;
            }
            env.push_back(var);
        }
        // An error box would wait for an answer nobody gives.
        env.push_back("TARNWING_NO_DIALOGS=1");
        // The log is read from standard output: a console listener that
        // another program left on the machine must not take it.
        env.push_back("TARNWING_NO_CONSOLE=1");
        env.push_back("XDG_DATA_HOME=" + m_dataHome);
        env.push_back(std::string("VELMOR_DIR=") + TARNWING_SOURCE_DIR);
        if (!m_level.empty()) env.push_back("TARNWING_TEST_LEVEL=" + m_level);
        std::vector<char*> envp;
        for (std::string& var : env) envp.push_back(&var[0]);
        envp.push_back(nullptr);

        std::string binary = std::string(TARNWING_BINARY_DIR) + "/tarnwing";
        char* argv[] = {&binary[0], nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, m_logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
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
    std::string m_level;
};

class GameWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_display = XOpenDisplay(nullptr);
        ASSERT_NE(m_display, nullptr) << "needs an X display; run the tests under xvfb-run";
        // Other programs' windows may vanish between listing them and reading
        // their properties; Xlib's default handler would end the test run.
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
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
                                   &after, &data) == Success &&
                data && items == 1) {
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

}  // namespace e2e
