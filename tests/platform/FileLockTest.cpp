#include "platform/Paths.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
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

// A lock file that is a link neither makes nor locks the file it leads to.
TEST(HoldFileLock, ALinkIsNotFollowed) {
    const std::string folder = makeTempFolder();
    const std::string path = folder + "/instance.lock";
    struct Case {
        const char* target;
        bool exists;
    };
    for (const Case& c : {Case{"elsewhere.lock", false}, Case{"existing.lock", true}}) {
        SCOPED_TRACE(c.target);
        const std::string target = folder + "/" + c.target;
        if (c.exists) close(open(target.c_str(), O_RDWR | O_CREAT, 0644));
        std::filesystem::remove(path);
        std::filesystem::create_symlink(target, path);
        EXPECT_EQ(platform::holdFileLock(path), ELOOP);
        EXPECT_EQ(std::filesystem::exists(target), c.exists);
        if (c.exists) {
            EXPECT_EQ(platform::holdFileLock(target), 0) << "not locked through the link";
        }
    }
    std::filesystem::remove_all(folder);
}

// A lock file this user may not write (left by a run as root, or made
// read-only) is locked through a read-only open, which holds off a second
// holder as well. The holder gives up root, to whom no file is read-only;
// only where no open at all is possible does the lock fail.
TEST(HoldFileLock, AFileThatCannotBeWrittenIsLockedReadOnly) {
    const std::string folder = makeTempFolder();
    chmod(folder.c_str(), 0755);  // reachable when the holder runs as another user
    const std::string path = folder + "/instance.lock";
    close(open(path.c_str(), O_RDWR | O_CREAT, 0444));
    chmod(path.c_str(), 0444);
    std::filesystem::create_directories(folder + "/closed");
    chmod((folder + "/closed").c_str(), 0555);
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t holder = fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        if (geteuid() == 0 && (setresgid(65534, 65534, 65534) != 0 || setresuid(65534, 65534, 65534) != 0))
            std::_Exit(5);
        char result[2];
        result[0] = platform::holdFileLock(path) == 0 ? 'y' : 'n';
        result[1] = platform::holdFileLock(folder + "/closed/instance.lock") == EACCES ? 'y' : 'n';
        if (write(ready[1], result, 2) != 2) std::_Exit(2);
        pause();  // until killed
        std::_Exit(0);
    }
    char result[2] = {0, 0};
    ASSERT_EQ(read(ready[0], result, 2), 2);
    EXPECT_EQ(result[0], 'y') << "locked through a read-only open";
    EXPECT_EQ(result[1], 'y') << "no file to open and none can be made";
    EXPECT_EQ(platform::holdFileLock(path), EWOULDBLOCK) << "held by the read-only holder";
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
    EXPECT_EQ(platform::holdFileLock(path), 0);
    close(ready[0]);
    close(ready[1]);
    std::filesystem::remove_all(folder);
}
