#pragma once
/// What the game flow hands the frame loop: the environment being played, the
/// fast-forward request, and the per-frame hook. Main thread only.

#include "core/RefCounted.h"

class Env;
class GameObject;

/// Set by the battle's fast-forward button to the object holding it while it
/// is held; cleared on release.
extern StrongPtr<GameObject> g_fastForwardHolder;

/// The game's per-frame hook, run after the frame wait and before the event
/// pump. Makes sure there is a current environment.
void gameFrame();

/// Whether the game asks for fast-forward (five sub-steps per frame): the
/// holder is set and its object is not dead.
bool fastForwardRequested();
