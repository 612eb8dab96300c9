#pragma once
// The target flag's art, "markers/targetFlag" of data/assets/swf/markers.swf:
// a brass pole standing up from its foot on the origin, 2400 twips tall,
// with a cloth pennant on its top half that leaves room for the flag's
// number. Drawn in twips for 0.05 pixels per twip.

#include "MovieBuilder.h"

namespace sampleart {

/// Defines the flag's shapes and its sprite, exported as the builder's root
/// and "markers/targetFlag".
void defineTargetFlag(MovieBuilder& b);

}  // namespace sampleart
