// Start-up: the wall time from exec to the first picture on the screen, of the
// game (started with "TARNWING_FIRST_PICTURE_ONLY", so it ends after its first
// presented frame) against the floor, a program that only opens the same
// window and presents one cleared frame. Each iteration runs the floor, then
// the game; the counters give the medians and their ratio. "warm": the data
// tree's files in the page cache, as on a second start; "cold": every file of
// the data tree dropped from the page cache before each start of the game.
// Needs an X display.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <ftw.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

using StartupClock = std::chrono::steady_clock;

const char kFirstPictureLine[] = "[startup] first picture";
// A start that takes longer than this has hung.
const int kStartupTimeoutMs = 60000;

struct StartRun {
    double seconds = -1;  ///< spawn to the "first picture" line; negative when it never came
    int exitStatus = -1;
    std::string output;  ///< standard output and error, for the report of a failed run
};

// The environment of this process without the variables the runs set, plus `set`.
std::vector<std::string> runEnvironment(const std::vector<std::string>& set) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string var = *e;
        const bool overridden = std::any_of(set.begin(), set.end(), [&](const std::string& s) {
            return var.compare(0, s.find('=') + 1, s, 0, s.find('=') + 1) == 0;
        });
        if (!overridden) env.push_back(var);
    }
    env.insert(env.end(), set.begin(), set.end());
    return env;
}

// Runs the program and times it to its "first picture" line, then lets it end.
StartRun runToFirstPicture(const std::string& binary, std::vector<std::string> env) {
    StartRun run;
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return run;
    std::vector<char*> envp;
    for (std::string& var : env) envp.push_back(&var[0]);
    envp.push_back(nullptr);
    std::string program = binary;
    char* argv[] = {&program[0], nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDERR_FILENO);

    const StartupClock::time_point start = StartupClock::now();
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        run.output = "could not start " + binary;
        return run;
    }
    // Read to the end: the line may come in pieces, and a full pipe would stop the run.
    char buffer[4096];
    for (;;) {
        pollfd p{out[0], POLLIN, 0};
        if (poll(&p, 1, kStartupTimeoutMs) <= 0) {
            kill(pid, SIGKILL);
            run.output += "\n(timed out)";
            break;
        }
        const ssize_t n = read(out[0], buffer, sizeof buffer);
        if (n <= 0) break;
        run.output.append(buffer, size_t(n));
        if (run.seconds < 0 && run.output.find(kFirstPictureLine) != std::string::npos) {
            run.seconds = std::chrono::duration<double>(StartupClock::now() - start).count();
        }
    }
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

int dropFromPageCache(const char* path, const struct stat*, int type, struct FTW*) {
    if (type != FTW_F) return 0;
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    // Written pages must reach the disk before the cache lets them go.
    fdatasync(fd);
    posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    close(fd);
    return 0;
}

// Every file of the game's data tree out of the page cache: the next start
// reads them from the disk.
void dropDataTreeFromPageCache() {
    const std::string data = std::string(TARNWING_SOURCE_DIR) + "/data";
    nftw(data.c_str(), dropFromPageCache, 32, FTW_PHYS);
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

bool failed(benchmark::State& state, const char* who, const StartRun& run) {
    if (run.seconds >= 0 && run.exitStatus == 0) return false;
    const std::string why = std::string(who) + " did not reach its first picture (status " +
                            std::to_string(run.exitStatus) + "): " + run.output.substr(0, 2000);
    state.SkipWithError(why.c_str());
    return true;
}

void BM_FirstPicture(benchmark::State& state, bool cold) {
    // A data home of its own: the first start writes the settings, and that
    // start is the warm-up, untimed.
    std::string home = (std::filesystem::temp_directory_path() / "tarnwing-startup-XXXXXX").string();
    if (!mkdtemp(&home[0])) {
        state.SkipWithError("no temporary data home");
        return;
    }
    const std::vector<std::string> gameEnv = runEnvironment({
        "XDG_DATA_HOME=" + home,
        std::string("VELMOR_DIR=") + TARNWING_SOURCE_DIR,
        "TARNWING_NO_DIALOGS=1",
        "TARNWING_NO_CONSOLE=1",
        "TARNWING_TEST_LEVEL=",
        "TARNWING_FIRST_PICTURE_ONLY=1",
    });
    const std::vector<std::string> windowEnv = runEnvironment({});
    const bool warmedUp = !failed(state, "the game", runToFirstPicture(TARNWING_GAME_BINARY, gameEnv)) &&
                          !failed(state, "the empty window", runToFirstPicture(STARTUP_WINDOW_BINARY, windowEnv));
    std::vector<double> game, window;
    if (warmedUp) {
        for (auto _ : state) {
            const StartRun floor = runToFirstPicture(STARTUP_WINDOW_BINARY, windowEnv);
            if (failed(state, "the empty window", floor)) break;
            if (cold) dropDataTreeFromPageCache();
            const StartRun run = runToFirstPicture(TARNWING_GAME_BINARY, gameEnv);
            if (failed(state, "the game", run)) break;
            state.SetIterationTime(run.seconds);
            game.push_back(run.seconds);
            window.push_back(floor.seconds);
        }
    }
    std::filesystem::remove_all(home);
    if (game.empty()) return;
    state.counters["game_ms"] = median(game) * 1e3;
    state.counters["window_ms"] = median(window) * 1e3;
    state.counters["ratio"] = median(game) / median(window);
}

// Five starts give a median; the test command's brief run of every benchmark
// (TARNWING_BENCH_BRIEF set) needs one, to see that a start still succeeds.
int timedStarts() { return std::getenv("TARNWING_BENCH_BRIEF") ? 1 : 5; }

}  // namespace

BENCHMARK_CAPTURE(BM_FirstPicture, warm, false)
    ->Iterations(timedStarts())
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FirstPicture, cold, true)
    ->Iterations(timedStarts())
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
