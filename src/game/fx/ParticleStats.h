#pragma once
/// Work counters of the particle code, reported and zeroed by the frame
/// statistics every 100 frames. Main thread only.

/// One per update of a particle emitter.
extern int g_emitterUpdates;
/// One per particle slot (live or free) that a particle system's update visits.
extern int g_particleUpdates;
