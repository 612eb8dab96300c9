#include "flow/GameFrame.h"

#include "object/Env.h"
#include "object/GameObject.h"

StrongPtr<Env> g_currentEnv;
StrongPtr<GameObject> g_fastForwardHolder;

void gameFrame() {
    // Until levels load, play an empty world so the loop always has one.
    if (!g_currentEnv) g_currentEnv = new Env();
}

bool fastForwardRequested() { return isLiveObject(g_fastForwardHolder.get()); }
