#include "flow/GameFrame.h"

#include "object/Env.h"

StrongPtr<Env> g_currentEnv;

void gameFrame() {
    // Until levels load, play an empty world so the loop always has one.
    if (!g_currentEnv) g_currentEnv = new Env();
}

bool fastForwardRequested() { return false; }
