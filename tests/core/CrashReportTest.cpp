/*
 * Crashes child processes on purpose and inspects the report each one leaves behind. The child
 * installs the handler, names a folder, logs some lines and faults; the parent checks which signal
 * killed it, then reads the report file from the folder both share. With no folder set, the report
 * is looked for on the child's standard error instead.
 */
#include "core/CrashReport.h"
#include "core/ErrorHistory.h"
#include "core/Log.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A fresh folder for the reports of one test.
class CrashReportTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The child must see this test's folder, so fork without re-running
        // the test; no other thread is alive between tests.
        GTEST_FLAG_SET(death_test_style, "fast");
        // mkdtemp() replaces the X characters in place, so this must be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/tarnwing-crash-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_folder = pattern;
    }
    void TearDown() override {
        // rmdir() removes only an empty folder, so the reports have to go first.
        for (const std::string& name : reportNames()) unlink((m_folder + "/" + name).c_str());
        rmdir(m_folder.c_str());
    }
    std::vector<std::string> reportNames() const {
        std::vector<std::string> names;
        if (DIR* dir = opendir(m_folder.c_str())) {
            while (dirent* entry = readdir(dir))
                if (std::string(entry->d_name).rfind("crash-", 0) == 0) names.push_back(entry->d_name);
            closedir(dir);
        }
        return names;
    }
    // Returns the text of the single report. A count other than one fails the test but does not
    // stop it, hence the separate check before names[0].
    std::string onlyReport() const {
        const std::vector<std::string> names = reportNames();
        EXPECT_EQ(names.size(), 1u);
        if (names.empty()) return "";
        std::ifstream in(m_folder + "/" + names[0]);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::string m_folder;
};

// Address 16 is in the first page, which Linux normally leaves unmapped, so the write raises
// SIGSEGV. The volatile variable makes the compiler load the address at run time.
void segfault() {
    // A real fault at a non-null address, so no sanitizer check fires first.
    volatile uintptr_t address = 16;
    *reinterpret_cast<volatile int*>(address) = 1;
}

}  // namespace

TEST_F(CrashReportTest, FatalSignalsWriteReportThenDieOfTheSignal) {
    struct Case {
        int sig;
        const char* name;
        void (*fault)();
    };
    const Case cases[] = {
        {SIGSEGV, "SIGSEGV", segfault},
        {SIGABRT, "SIGABRT", [] { std::abort(); }},
        {SIGILL, "SIGILL", [] { __builtin_trap(); }},
        {SIGFPE, "SIGFPE", [] { raise(SIGFPE); }},
        {SIGBUS, "SIGBUS", [] { raise(SIGBUS); }},
    };
    for (const Case& c : cases) {
        // KilledBySignal needs the process to die of the signal itself; a handler that ended with
        // a plain exit would fail here.
        EXPECT_EXIT(
            {
                errorHistory().clear();  // forked from this process: drop earlier tests' lines
                installCrashHandler();
                setCrashReportFolder(m_folder + "/");
                logLine("error", "template /templs/ship missing");
                logLine("fs", "not an error line");
                logLine("error", "second error");
                c.fault();
            },
            ::testing::KilledBySignal(c.sig), "crash report written to");
        const std::string report = onlyReport();
        EXPECT_NE(report.find("signal: " + std::to_string(c.sig) + " (" + c.name + ")\n"), std::string::npos) << report;
        // Only lines on the "error" channel belong in the history, oldest first and without their
        // channel name. The "fs" line logged between them would break this match.
        EXPECT_NE(report.find("error history:\ntemplate /templs/ship missing\nsecond error\n\nbacktrace:\n"),
                  std::string::npos)
            << report;
        // At least a few frames follow the header.
        const std::string frames = report.substr(report.find("backtrace:\n") + 11);
        EXPECT_GE(std::count(frames.begin(), frames.end(), '\n'), 3) << report;
        // Gives the next case an empty folder; otherwise onlyReport() would count two files on the
        // second round.
        TearDown();
        SetUp();
    }
}

TEST_F(CrashReportTest, NoErrorLinesGiveAnEmptyComment) {
    EXPECT_EXIT(
        {
            errorHistory().clear();
            installCrashHandler();
            setCrashReportFolder(m_folder);
            segfault();
        },
        ::testing::KilledBySignal(SIGSEGV), "");
    // The folder was passed without the trailing slash used in the signal test. The report must
    // land inside it either way, or onlyReport() finds nothing.
    EXPECT_NE(onlyReport().find("error history:\n\nbacktrace:\n"), std::string::npos);
}

// The other tests here set the folder only in their children, so this process has none to hand on
// when it forks.
TEST_F(CrashReportTest, WithoutFolderTheReportGoesToStandardError) {
    EXPECT_EXIT(
        {
            errorHistory().clear();
            installCrashHandler();
            logLine("error", "lost texture");
            std::abort();
        },
        ::testing::KilledBySignal(SIGABRT), "signal: 6 \\(SIGABRT\\)(.|\n)*lost texture(.|\n)*backtrace:");
    EXPECT_TRUE(reportNames().empty());
}
