#include "engine/ConsoleLogImpl.h"
#include "platform/MessageBox.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Unit tests exercise the fallbacks after an error, so every error box is
    // answered Retry; a test that needs Cancel sets it itself.
    setBoxAnswerForTest(BoxAnswer::Retry);
    // Log lines print to standard output, as when no console listener runs,
    // where tests can capture them.
    setLogImpl(StrongPtr<LogImpl>(new ConsoleLogImpl));
    return RUN_ALL_TESTS();
}
