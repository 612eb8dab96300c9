#include "flow/GameFrame.h"

#include "flow/GameWorld.h"
#include "object/Env.h"
#include "object/GameObject.h"

StrongPtr<GameObject> g_fastForwardHolder;

void gameFrame() {
    // Until levels load, play the start level so the loop always has a world.
    if (!g_currentEnv) g_currentEnv = buildGameWorld();
}

bool fastForwardRequested() { return isLiveObject(g_fastForwardHolder.get()); }
