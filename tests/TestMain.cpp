#include "app/ComponentRegistration.h"
#include "app/GameServices.h"
#include "core/Log.h"
#include "flow/campaign/CoPlayerData.h"
#include "object/UnsavedFiles.h"
#include "platform/MessageBox.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

// Prints each line to standard output at once, in the game's form, where
// tests can capture it. (The game's own sink writes from a thread of its own.)
struct StdoutSink : LogImpl {
    void write(const char* channel, const char* text) override {
        std::printf("[%s] %s\n", channel, text);
        std::fflush(stdout);
    }
};

// What a run keeps between levels that a test must not hand to the next one:
// each test starts on save folders of its own.
struct ForgetRunState : ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override {
        forgetUnsavedProgressForTests();
        forgetUnsavedFilesForTests();
    }
};

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new ForgetRunState);
    registerAllComponents();
    // Tests run without the services that act on the whole run (no SWF art is
    // imported or replaced, no font rasterised again); a test that needs one
    // installs it for its scope.
    installServices(gameServicesForTests());
    setLogImpl(StrongPtr<LogImpl>(new StdoutSink));
    // Unit tests exercise the fallbacks after an error, so every error box is
    // answered Retry; a test that needs Cancel sets it itself.
    setBoxAnswerForTest(BoxAnswer::Retry);
    return RUN_ALL_TESTS();
}
