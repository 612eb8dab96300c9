#include "engine/Sound.h"

// No sound output yet: there is nothing to advance per frame.
void updateSound(float) {}
