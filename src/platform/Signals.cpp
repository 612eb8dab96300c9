/*
 * Sets two signals to SIG_IGN, which programs spawned afterwards inherit.
 */
#include "platform/Signals.h"

#include <csignal>

void ignoreWriteSignals() {
    struct sigaction action {};
    action.sa_handler = SIG_IGN;
    sigemptyset(&action.sa_mask);
    sigaction(SIGPIPE, &action, nullptr);
    sigaction(SIGXFSZ, &action, nullptr);
}
