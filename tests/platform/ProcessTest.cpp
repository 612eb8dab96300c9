/*
 * Starts real programs through runProcess and judges them by the returned flag, the error text and
 * the files they leave behind. The tests that create files work in a fresh temporary folder and
 * remove it as their last step. The descriptor test lets the child look at itself through /proc,
 * so it needs a system that has it.
 */
#include "platform/Process.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

TEST(RunProcess, ResultIsTrueExactlyForExitStatusZero) {
    struct Case {
        std::vector<std::string> arguments;
        bool expected;
    };
    // A nonzero exit, death by a signal, a program that cannot be found and an empty argument list
    // all count as failure.
    const Case cases[] = {
        {{"true"}, true},
        {{"false"}, false},
        {{"/bin/sh", "-c", "exit 3"}, false},
        {{"/bin/sh", "-c", "kill -9 $$"}, false},
        {{"/no/such/program"}, false},
        {{"no-such-program-on-path-xyz"}, false},
        {{}, false},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(runProcess(c.arguments, "", &error), c.expected) << (c.arguments.empty() ? "" : c.arguments[0]);
        // Every failure must leave an error text, and success must leave none.
        EXPECT_EQ(error.empty(), c.expected) << error;
    }
}

TEST(RunProcess, ArgumentsReachTheProgramUnparsed) {
    std::filesystem::path dir = makeTempFolder();
    // With a shell in between, the ";" would run a second command and the quotes would vanish.
    const std::string name = "a;touch pwned 'b' $(x)";
    ASSERT_TRUE(runProcess({"touch", name}, dir.string()));
    EXPECT_TRUE(std::filesystem::exists(dir / name));
    EXPECT_FALSE(std::filesystem::exists(dir / "pwned"));
    std::filesystem::remove_all(dir);
}

TEST(RunProcess, RunsInTheGivenWorkingDirectory) {
    std::filesystem::path dir = makeTempFolder();
    ASSERT_TRUE(runProcess({"touch", "made-here"}, dir.string()));
    EXPECT_TRUE(std::filesystem::exists(dir / "made-here"));
    EXPECT_FALSE(runProcess({"true"}, (dir / "missing").string()));
    std::filesystem::remove_all(dir);
}

TEST(RunProcess, TheChildSeesNoDescriptorOfOursBeyondTheStandardThree) {
    int fd = open("/dev/null", O_RDONLY);  // deliberately without O_CLOEXEC
    // Numbers 0 to 2 are the standard streams, which the child keeps, so the check needs a higher
    // one.
    ASSERT_GE(fd, 3);
    std::string check = "test ! -e /proc/self/fd/" + std::to_string(fd);
    EXPECT_TRUE(runProcess({"/bin/sh", "-c", check}, ""));
    EXPECT_TRUE(runProcess({"/bin/sh", "-c", "test -e /proc/self/fd/1"}, "")) << "the check itself works";
    close(fd);
}
