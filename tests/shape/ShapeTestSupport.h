#pragma once
// Outlines the shape and builder tests build their cases from.

#include "core/Matrix.h"

#include <vector>

namespace shapetest {

/// The axis-aligned rectangle from (x0, y0) to (x1, y1), counter-clockwise in y-up.
inline std::vector<Vec2> rect(float x0, float y0, float x1, float y1) {
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

}  // namespace shapetest
