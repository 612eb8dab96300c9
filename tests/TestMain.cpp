#include "app/ComponentRegistration.h"
#include "core/ConsoleLogImpl.h"
#include "platform/MessageBox.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    registerAllComponents();
    // As in a run without a console listener, log lines print to standard
    // output, where tests can capture them.
    setLogImpl(StrongPtr<LogImpl>(new ConsoleLogImpl));
    // Unit tests exercise the fallbacks after an error, so every error box is
    // answered Retry; a test that needs Cancel sets it itself.
    setBoxAnswerForTest(BoxAnswer::Retry);
    return RUN_ALL_TESTS();
}
