#pragma once
/// Sound service entry points used by the frame loop. Main thread only.

/// Per-frame sound update with the fixed frame period in seconds.
void updateSound(float dt);
