#include "render/SpriteBuild.h"

// Sprites are not built yet: there is nothing to compile and nothing to keep.
void buildSprites() {}
