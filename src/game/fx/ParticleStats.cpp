/*
 * Holds the single definition of the particle work counters, starting at zero.
 */
#include "fx/ParticleStats.h"

int g_emitterUpdates = 0;
int g_particleUpdates = 0;
