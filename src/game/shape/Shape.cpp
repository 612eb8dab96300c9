/*
 * Supplies the inverted starting box; with nothing added, minima exceed maxima.
 */
#include "shape/Shape.h"

#include <algorithm>
#include <cfloat>

ShapeBox ShapeBox::empty() { return {FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX}; }
