#include "render/SpriteBuild.h"

// Sprites are not built yet: nothing is compiled, so the packs that are there
// are all there is and must stay.
bool buildSprites() { return false; }
