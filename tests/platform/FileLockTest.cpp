#include "platform/Paths.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>

// One holder at a time, across processes and within one; the lock goes with
// its holder however it ends, so a killed game never leaves a stale lock.
TEST(HoldFileLock, OneHolderAtATimeUntilTheHolderEnds) {
    const std::string folder = makeTempFolder();
    const std::string path = folder + "/instance.lock";
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t holder = fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        const char taken = platform::holdFileLock(path) == 0 ? 'y' : 'n';
        if (write(ready[1], &taken, 1) != 1) std::_Exit(2);
        pause();  // until killed
        std::_Exit(0);
    }
    char taken = 0;
    ASSERT_EQ(read(ready[0], &taken, 1), 1);
    EXPECT_EQ(taken, 'y');
    EXPECT_EQ(platform::holdFileLock(path), EWOULDBLOCK) << "held by the other process";

    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
    EXPECT_EQ(platform::holdFileLock(path), 0) << "free once its holder was killed";
    EXPECT_EQ(platform::holdFileLock(path), EWOULDBLOCK) << "a second attempt of the holding process fails too";

    EXPECT_EQ(platform::holdFileLock(folder + "/missing/instance.lock"), ENOENT) << "other failures say why";
    close(ready[0]);
    close(ready[1]);
    std::filesystem::remove_all(folder);
}
